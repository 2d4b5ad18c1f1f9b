// The gold-room list from its built-in template: one cell per configured level with its
// title, box, stake, range and special rule by game, a cell and the quick game matching
// through the board, a second delivery of the window data rebuilding the cells, and the
// confirmation window passing its join on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_rooms.h"
#include "core/operation.h"
#include "engine/runtime/messages.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_golden_coin_room_info.h"
#include "lobby/windows/ui_show_golden_rooms_window.h"
#include "lobby/windows/ui_show_room_info_window.h"

namespace qemo::test {
namespace {

// The scores sit on both sides of the point where amounts change form: 99999 is still written out,
// while 100000 becomes "10万". The maxScore 2147483647 is the largest 32-bit integer and stands for
// no upper limit, so that range reads "20万以上". The ids differ from the levels, which lets a test
// tell which of the two a join sends. hasJoker is missing from the last two entries on purpose of
// the poker test, where a missing flag reads as no joker.
constexpr const char* kLevels = R"({"goldRoomConfigs": [
    {"id": 11, "level": 1, "baseScore": 100, "minScore": 1000, "maxScore": 50000, "bonusCount": 0, "hasJoker": true},
    {"id": 12, "level": 2, "baseScore": 99999, "minScore": 123456, "maxScore": 2000000, "bonusCount": 2},
    {"id": 13, "level": 4, "baseScore": 100000, "minScore": 200000, "maxScore": 2147483647, "bonusCount": 1}]})";

class UIGoldenRoomsTest : public LobbyTest {
 protected:
  // The levels must be in the store before the lobby is entered and the window opened. Call it
  // inside ASSERT_NO_FATAL_FAILURE: a failed ASSERT returns from this helper alone, and the test
  // would go on with `window` still null.
  void Open(const std::string& sceneId) {
    Store::Root()->Set("resource." + sceneId, ParseJson(kLevels));
    ASSERT_NO_FATAL_FAILURE(EnterLobby(sceneId));
    Tap("Lobby Root/Rooms/GoldRooms");
    Frames(4);
    engine::GameObject* object = WindowObject("ShowGoldenRoomsWindow");
    ASSERT_NE(object, nullptr);
    window = object->GetComponent<UIShowGoldenRoomsWindow>();
    ASSERT_NE(window, nullptr);
  }
  // Per cell: "title box stake range bonus mark".
  std::vector<std::string> Cells() const {
    // The parts are joined by single spaces, so an empty bonus text leaves two spaces in a row
    // before the mark, as in "1000-50000  plain".
    std::vector<std::string> cells;
    for (UIGoldenCoinRoomInfo* cell : window->Rooms()) {
      cells.push_back(cell->Title->SpriteName() + " " + cell->BG->SpriteName() + " " + cell->Antes->Text() + " " +
                      cell->Range->Text() + " " + cell->Bonus->Text() + " " +
                      (cell->Mark->ActiveSelf() ? "marked" : "plain"));
    }
    return cells;
  }

  UIShowGoldenRoomsWindow* window = nullptr;
};

TEST_F(UIGoldenRoomsTest, MahjongLevelsShowStakeRangeAndBonusTiles) {
  ASSERT_NO_FATAL_FAILURE(Open("qemo"));
  // Level 4 gets the title and box of level 1. A bonusCount of 0 gives an empty text and no mark,
  // while 2 gives "2马场" and the mark.
  EXPECT_EQ(Cells(), (std::vector<std::string>{
                         "Golden_Title1 Golden_BoxG 100 1000-50000  plain",
                         "Golden_Title2 Golden_BoxC 99999 12.3456万-200万 2马场 marked",
                         "Golden_Title1 Golden_BoxG 10万 20万以上 1马场 marked",
                     }));
  // A tap on a cell joins its level; the quick game joins without one.
  engine::Input::Tap(window->Rooms()[1]->gameObject());
  Frames(1);
  Tap("UI Root/WindowController/ShowGoldenRoomsWindow/QuickGame");
  // The cell at index 1 sends its id 12, not its level 2. The quick game leaves configId out
  // altogether rather than sending a zero.
  EXPECT_EQ(SentOn(BoardRooms::MATCH_GOLD_ROOM_ROUTE),
            (std::vector<std::string>{R"({"game":"qemo","sceneId":"qemo","scene":"Lobby","configId":12})",
                                      R"({"game":"qemo","sceneId":"qemo","scene":"Lobby"})"}));
}

// The same levels under another scene show the joker rule in the bonus label, and bonusCount no
// longer matters: the second level has 2 and is plain.
TEST_F(UIGoldenRoomsTest, PokerLevelsShowTheJokerRule) {
  ASSERT_NO_FATAL_FAILURE(Open("sy"));
  const std::vector<std::string> cells = Cells();
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], "Golden_Title1 Golden_BoxG 100 1000-50000 有鬼牌 marked");
  EXPECT_EQ(cells[1], "Golden_Title2 Golden_BoxC 99999 12.3456万-200万 无鬼牌 plain");
}

TEST_F(UIGoldenRoomsTest, ASecondDeliveryOfTheWindowDataRebuildsTheCells) {
  ASSERT_NO_FATAL_FAILURE(Open("qemo"));
  // Opening the window delivered its data once already. A rebuild that added to the old cells
  // would show six here instead of three.
  engine::SendMessage(window->gameObject(), "SetWindowData", engine::Argument());
  Frames(2);
  EXPECT_EQ(window->Rooms().size(), 3u);
  size_t shownCells = 0;
  // Replaced cells may still hang under the container, destroyed or inactive, so the children are
  // filtered before they are counted.
  for (engine::GameObject* child : window->Container->gameObject()->Children()) {
    if (!child->IsDestroyed() && child->ActiveSelf()) ++shownCells;
  }
  EXPECT_EQ(shownCells, 3u);
  // Without a configuration for the scene the list keeps what it has and says so.
  Store::Root()->Set("resource.qemo", nullptr);
  // The steps of Open are repeated by hand because Open would put the levels back into the store.
  // `window` still points at the window of the earlier run and must not be used from here on.
  NewRun();
  ASSERT_NO_FATAL_FAILURE(EnterLobby("qemo"));
  Tap("Lobby Root/Rooms/GoldRooms");
  Frames(4);
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "resource.qemo is null"), 1u);
}

TEST_F(UIGoldenRoomsTest, EntriesThatAreNoLevelsAreLeftOutWithALogLine) {
  // The number 3 and the null give the two "is no object" warnings. The id 99999999999 does not
  // fit 32 bits, and its entry gives the single "a level is left out" line. The last entry still
  // gets its cell, so a bad one does not stop the list.
  Store::Root()->Set("resource.qemo", ParseJson(R"({"goldRoomConfigs": [3, null,
      {"id": 99999999999, "level": 1}, {"id": 5, "level": 2, "baseScore": 10, "minScore": 1, "maxScore": 2}]})"));
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  Tap("Lobby Root/Rooms/GoldRooms");
  Frames(4);
  engine::GameObject* object = WindowObject("ShowGoldenRoomsWindow");
  ASSERT_NE(object, nullptr);
  window = object->GetComponent<UIShowGoldenRoomsWindow>();
  EXPECT_EQ(Cells(), std::vector<std::string>{"Golden_Title2 Golden_BoxC 10 1-2  plain"});
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "is no object"), 2u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "a level is left out"), 1u);
}

TEST(UIGoldenCoinRoomInfoTest, AmountsAboveNinetyNineThousandAreInTensOfThousands) {
  // From 100000 on the amount is divided by 10000: 123456 gives 12.3456. The last case shows the
  // limit of seven significant digits: 2147483647 / 10000 is 214748.3647 and is shown as 214748.4.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"}, {99999, "99999"}, {100000, "10万"}, {123456, "12.3456万"}, {200000, "20万"}, {2147483647, "214748.4万"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(UIGoldenCoinRoomInfo::AmountText(n), text) << n;
}

TEST_F(UIGoldenRoomsTest, TheRoomInfoWindowPassesItsJoinToTheBoard) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  auto operation = std::make_shared<Operation>();
  // The code and step travel on into the join request as they are, but the type does not appear in
  // it.
  operation->Result = MakeObject({{"type", 1}, {"code", "654321"}, {"step", 1}});
  engine::GameObject* object = OpenWindow("ShowRoomInfoWindow", engine::Argument::Of(operation));
  ASSERT_NE(object, nullptr);
  Tap("UI Root/WindowController/ShowRoomInfoWindow/Submit");
  EXPECT_EQ(SentOn(BoardRooms::JOIN_PRIVATE_ROOM_ROUTE),
            std::vector<std::string>{R"({"game":"qemo","sceneId":"qemo","scene":"Lobby","code":"654321","step":1})"});
}

}  // namespace
}  // namespace qemo::test
