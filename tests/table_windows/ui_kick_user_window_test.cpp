// The seat card: what it shows of the seat, when the kick button shows, and what a kick sends.
#include "board/board_keys.h"
#include "table_windows/ui_kick_user_window.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/resources/builtin_resources.h"
#include "engine/runtime/argument.h"
#include "board/board_controller.h"
#include "table_windows/table_window_fixture.h"

namespace qemo::test {
namespace {

// Opens the seat card on a fixed set of seats and checks its labels, its kick button and the
// message a kick leaves in the store. Show prepares the room and the seats first and then passes
// the seat index as window data, from which the card finds its player. The seats differ on
// purpose: an owner with info, an empty seat, a player with an empty info list and one with no
// info at all.
constexpr const char* kSeats = R"([{"uid": 9, "nickname": "Ann", "isOwner": true, "info": ["上海", "x"]},
  {"uid": 0}, {"uid": 5, "nickname": "Bo", "info": []}, {"uid": 7, "nickname": "Cy"}])";

class UIKickUserWindowTest : public TableWindowTest {
 protected:
  UIKickUserWindow* Show(int roomType, int seat, bool replay = false) {
    Room(roomType, replay);
    Seats(kSeats);
    UIKickUserWindow* w = Open<UIKickUserWindow>("KickUserWindow");
    EXPECT_NE(w, nullptr);
    if (w) w->SetWindowData(engine::Argument(JsonValue(seat)));
    return w;
  }
};

TEST_F(UIKickUserWindowTest, TheCardShowsTheSeat) {
  struct Case {
    int seat;
    const char *uid, *nickname, *position;
    bool owner;
  };
  // The position is the first entry of the seat's info. An empty list and a missing one both give
  // an empty text.
  const Case cases[] = {{0, "9", "Ann", "上海", true}, {2, "5", "Bo", "", false}, {3, "7", "Cy", "", false}};
  for (const Case& c : cases) {
    UIKickUserWindow* w = Show(1, c.seat);
    EXPECT_EQ(w->UID->Text(), c.uid);
    EXPECT_EQ(w->Nickname->Text(), c.nickname);
    EXPECT_EQ(w->Position->Text(), c.position) << c.seat;
    EXPECT_EQ(Shown(w->RoomOwner.Get()), c.owner) << c.seat;
  }
}

TEST_F(UIKickUserWindowTest, TheKickButtonShowsOnlyInAPrivateRoomOutsideReplays) {
  struct Case {
    int room;
    bool replay, button;
  };
  // Room type 1 outside a replay is the only combination that shows the button; a replay hides it
  // even there.
  const Case cases[] = {{1, false, true}, {1, true, false}, {2, false, false}, {3, false, false}, {2, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(Show(c.room, 2, c.replay)->Button.Get()), c.button) << c.room << " " << c.replay;
  }
}

TEST_F(UIKickUserWindowTest, AKickNamesTheSeatAndNothingGoesForALeftPlayer) {
  UIKickUserWindow* w = Show(1, 2);
  // Recording starts after the card is open, so the journal holds only what the clicks cause.
  Record(BoardKeys::KICK);
  w->OnClickKick();
  EXPECT_EQ(Journal(), R"(board.kick {"index":2})");
  EXPECT_TRUE(Shown(w));  // the card stays open
  // The card checks the seat in the store at the time of the click. Once the uid is 0 the same
  // click sends nothing, and since Journal empties itself on reading, the empty text covers this
  // click alone.
  Store::Root()->Set("board.players[2].uid", 0);
  w->OnClickKick();
  EXPECT_EQ(Journal(), "");
}

TEST_F(UIKickUserWindowTest, ATemplateWithoutInfoLabelOrOwnerMarkShowsTheRest) {
  auto tree = engine::BuiltinResources::FindWindow("KickUserWindow");
  ASSERT_TRUE(tree.has_value());
  // The third component of the template's root is the one holding the card's fields. Removing
  // through the object pointer edits the tree itself, which is then registered under a name of its
  // own.
  JsonObjectPtr logic = (*tree->Object()->Get("components").Array())[2].Object();
  logic->Get("fields").Object()->Remove("Position");
  logic->Get("fields").Object()->Remove("RoomOwner");
  engine::BuiltinResources::Add(engine::ResourceKind::Window, "KickUserWindowLean", *tree);
  Room(1);
  Seats(kSeats);
  UIKickUserWindow* w = Open<UIKickUserWindow>("KickUserWindowLean");
  ASSERT_NE(w, nullptr);
  w->SetWindowData(engine::Argument(JsonValue(0)));
  EXPECT_EQ(w->Nickname->Text(), "Ann");
  EXPECT_EQ(w->UID->Text(), "9");
  EXPECT_TRUE(Shown(w->Button.Get()));
}

TEST_F(UIKickUserWindowTest, WindowDataThatIsNoIndexIsRefused) {
  UIKickUserWindow* w = Show(1, 2);
  w->SetWindowData(engine::Argument(JsonValue("x")));
  // The refused data leaves the earlier index in place, so the card still stands for seat 2, and
  // the refusal is logged as one error.
  EXPECT_EQ(w->Index(), 2);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no seat index"), 1u);
}

}  // namespace
}  // namespace qemo::test
