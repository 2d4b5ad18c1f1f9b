// Picking tiles of the own hand on the 3D table through the pointer: taps raise and
// discard, a sweep selects a range, a drag past the out line shows a floating copy and
// discards on release above it; the listener stays idle in four cases.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/board_keys.h"
#include "engine/input/input.h"
#include "mahjong/table/director_fixture.h"
#include "ui/windows/controller/ui_window.h"

namespace qemo::mahjong::test {
namespace {

using engine::AudioMixer;
using engine::Input;

// Adds two records to the director's scene: `swept` holds the last selection the listener
// reported, `discards` the JSON of each discard request that reached the store. Tests drive the
// pointer and compare these texts with the tiles' own state from Raised().
class SelectTest : public DirectorTest {
 protected:
  // The board is written before the scene is built and the connection is set up before the first
  // frames, since the listener ignores the pointer while not connected.
  void SetUp() override {
    SetBoard(true);
    ASSERT_NO_FATAL_FAILURE(BuildScene());
    NetworkController::Instance()->SetState(NetworkState::Connected);
    for (int i = 0; i < 3; ++i) runtime.Step(0.05);  // the board answers; the hand is rebuilt
    AimAtHand();
    Store::Root()->Register(&plain, BoardKeys::DISCARD, [this](Store*, ObserverCallbackEventArgs& e) {
      discards.push_back(WriteJson(e.Context.Json()));
    }, 1);
    selecting = SelectObjectListener::OnSelecting().Subscribe(
        [this](const SelectObjectListener::ObjectList* s, const SelectObjectListener::ObjectList*) {
          swept = Names(s);
        });
    // Emptied last, so that a test counts only the sounds of its own taps.
    AudioMixer::Clear();
  }
  // The event is static and outlives the test, while its handler writes to this fixture: left
  // subscribed, it would run on a destroyed object.
  void TearDown() override { SelectObjectListener::OnSelecting().Unsubscribe(selecting); }
  // Replaces the whole board node, so a test can call it again on a built scene to change only
  // what the own seat may do.
  void SetBoard(bool canDiscard) {
    Store::Root()->Set("board", ParseJson(std::string(R"({"state": 30, "total": 136, "bankerIndex": 0, "remain": 80,
        "players": [{"uid": 9, "canDiscard": )") + (canDiscard ? "true" : "false") + R"(, "cards": [111, 121, 131, 141, 151]},
                    {"uid": 5, "cards": [0, 0]}]})"));
  }
  // A null list reads "none" and an empty one "", so the two can be told apart. Null objects and
  // objects without a MahjongView are skipped.
  static std::string Names(const SelectObjectListener::ObjectList* list) {
    if (!list) return "none";
    std::string text;
    for (const auto& o : *list) {
      if (auto* v = o ? o->GetComponent<MahjongView>() : nullptr) text += (text.empty() ? "" : " ") + v->Data().ToString();
    }
    return text;
  }
  // Goes by each tile's selection flag, in hand order, not by its height; the flag can be read
  // before the movement ends.
  std::string Raised() {
    std::string text;
    for (MahjongView* v : table.view->Player(0)->Mahjongs()) {
      const SelectCard* select = v->gameObject()->GetComponent<SelectCard>();
      // A plain failure, as a fatal assertion can't be used in a function that returns a string;
      // the next line therefore checks for null again.
      if (!select) ADD_FAILURE() << v->Data().ToString() << " has no selection";
      if (select && select->IsSelect()) text += (text.empty() ? "" : " ") + v->Data().ToString();
    }
    return text;
  }
  // The selection of that hand tile, or null (the caller asserts it).
  SelectCard* Select(int32_t id) {
    MahjongView* tile = HandTile(id);
    return tile ? tile->gameObject()->GetComponent<SelectCard>() : nullptr;
  }

  // Only its address matters here: it is the owner under which the discard handler is registered.
  int plain = 0;
  int selecting = 0;
  std::string swept;
  std::vector<std::string> discards;
};

TEST_F(SelectTest, TheOutLineIsSeventeenPercentOfTheScreenAboveTheBottom) {
  EXPECT_EQ(listener->OutLine, 183);
  engine::Screen::SetResolution(1280, 720);
  // 720 x 0.17 = 122.4, expected as 122. The same listener gives the new value, so the line
  // follows a change of resolution.
  EXPECT_EQ(listener->OutLine, 122);
}

TEST_F(SelectTest, ATapRaisesATileLowersTheOtherAndASecondTapDiscardsIt) {
  ASSERT_EQ(Names(nullptr), "none");
  MahjongView* two = HandTile(121);
  ASSERT_NE(two, nullptr);
  Tap(121);
  Run(0.2);
  EXPECT_EQ(Raised(), "二万");
  EXPECT_EQ(SelectCard::SelectCode(), 121);
  EXPECT_NEAR(two->gameObject()->LocalPosition().y, 0.01, 1e-4);
  Tap(131);
  Run(0.2);
  EXPECT_EQ(Raised(), "三万");
  EXPECT_NEAR(two->gameObject()->LocalPosition().y, 0, 1e-4);
  // Two taps, three changes: 二万 up, then 二万 down and 三万 up. The record holds as many sounds.
  EXPECT_EQ(AudioMixer::PlayedNames(), "CardCollision CardCollision CardCollision");
  // A tap beside the hand reports an empty selection: the raised tile stays up.
  Click({5, 5});
  EXPECT_EQ(Raised(), "三万");
  EXPECT_TRUE(discards.empty());
  Tap(131);
  EXPECT_EQ(discards, std::vector<std::string>{R"({"cards":[131]})"});
}

TEST_F(SelectTest, ADiscardTheBoardDoesNotAllowIsDropped) {
  SetBoard(false);
  Tap(121);
  Run(0.2);
  // The tile is already raised, so this second tap would discard it if the board allowed it; the
  // drag then tries the other way to discard.
  Tap(121);
  DragTo(141, 500);
  EXPECT_TRUE(discards.empty());
  SelectCard* four = Select(141);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->FloatingCopy(), nullptr);
}

TEST_F(SelectTest, ASweepSelectsTheTilesBetweenUnlessOnlyOneIsSelected) {
  MahjongView* two = HandTile(121);
  MahjongView* four = HandTile(141);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(four, nullptr);
  // Both points are taken while the tiles lie at rest, so tiles raised in the first pass don't
  // shift the aim of the second.
  const engine::Vector2 from = ScreenOf(two);
  const engine::Vector2 to = ScreenOf(four);
  for (bool onlyOne : {false, true}) {
    SCOPED_TRACE(onlyOne);
    listener->OnlyOneSelect = onlyOne;
    Input::SetMousePosition(from);
    Input::SetMouseButton(0, true);
    runtime.Step(0.05);
    // The pointer jumps from 二万 to 四万 in one frame and never rests on 三万: the range must come from
    // its two ends.
    Input::SetMousePosition(to);
    runtime.Step(0.05);
    EXPECT_EQ(swept, onlyOne ? "四万" : "二万 三万 四万");
    Input::SetMouseButton(0, false);
    runtime.Step(0.05);
    Run(0.2);
  }
}

TEST_F(SelectTest, ADragShowsAFloatingCopyAndDiscardsOnlyWhenReleasedAboveTheLine) {
  MahjongView* four = HandTile(141);
  ASSERT_NE(four, nullptr);
  SelectCard* card = Select(141);
  ASSERT_NE(card, nullptr);
  // A distinct layer, to show that the copy takes it from this field.
  card->ViewLayer = 9;
  int outs = 0;
  const int id = SelectCard::OnOutCard().Subscribe([&](const Card&) { ++outs; });
  const engine::Vector2 at = ScreenOf(four);
  Input::SetMousePosition(at);
  Input::SetMouseButton(0, true);
  runtime.Step(0.05);
  // A press alone makes no copy; it appears once the pointer is past the line, here at a height of
  // 400.
  EXPECT_EQ(card->FloatingCopy(), nullptr);
  Input::SetMousePosition({at.x + 10, 400});
  runtime.Step(0.05);
  engine::GameObject* copy = card->FloatingCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(card->IsOverOutLine());
  EXPECT_EQ(copy->Layer(), 9);
  EXPECT_EQ(copy->Parent(), four->gameObject());
  const engine::Quaternion turned = engine::Quaternion::Euler({0, 0, 90});
  const engine::Quaternion r = copy->LocalRotation();
  // The absolute dot product of two unit quaternions is 1 for the same rotation, whichever sign
  // they carry.
  EXPECT_NEAR(std::abs(turned.x * r.x + turned.y * r.y + turned.z * r.z + turned.w * r.w), 1.0, 1e-4);
  const engine::Vector3 world = pointerCamera->ScreenToWorldPoint({at.x + 10, 400, 0});
  // The copy follows the pointer in x and y, but its depth is the tile's own plus 2.
  ExpectNear(copy->WorldPosition(), {world.x, world.y, four->gameObject()->WorldPosition().z + 2});
  EXPECT_EQ(SelectCard::SelectCode(), 141);

  // Back below the line the copy stays until the release, which counts as a selection.
  Input::SetMousePosition(at);
  runtime.Step(0.05);
  EXPECT_NE(card->FloatingCopy(), nullptr);
  Input::SetMouseButton(0, false);
  runtime.Step(0.05);
  EXPECT_EQ(card->FloatingCopy(), nullptr);
  // The event came once although no discard was requested, so it can't be taken as a sign that a
  // tile left the hand.
  EXPECT_EQ(outs, 1);
  Run(0.2);
  EXPECT_EQ(Raised(), "四万");
  EXPECT_TRUE(discards.empty());

  // Released above the line: discarded, and every tile told to lower.
  DragTo(141, 600);
  // A single entry also proves that the earlier release below the line requested nothing.
  EXPECT_EQ(discards, std::vector<std::string>{R"({"cards":[141]})"});
  Run(0.2);
  EXPECT_EQ(Raised(), "");
  SelectCard::OnOutCard().Unsubscribe(id);
}

TEST_F(SelectTest, NothingIsSelectedWhileTheListenerIsIdle) {
  struct Case {
    const char* name;
    std::function<void()> idle;
    std::function<void()> back;
  };
  // Declared outside the table because one case's two functions share it: the first creates the
  // window, the second removes it.
  engine::GameObject* windowObject = nullptr;
  const Case cases[] = {
      {"a window is open",
       [&] {
         windowObject = runtime.CreateObject("Window");
         UIWindowController::AddWindow(windowObject->AddComponent<UIWindow>());
       },
       [&] {
         // Taken off the controller's list while the component still exists, then destroyed.
         UIWindowController::RemoveWindow(windowObject->GetComponent<UIWindow>());
         runtime.Destroy(windowObject);
       }},
      {"a replay", [] { Store::Root()->Set("board.isReplay", true); },
       [] { Store::Root()->Set("board.isReplay", false); }},
      {"taken over", [] { Store::Root()->Set("board.players[0].status.takenOver", 1); },
       [] { Store::Root()->Set("board.players[0].status.takenOver", 0); }},
      {"not connected", [] { NetworkController::Instance()->SetState(NetworkState::Connecting); },
       [] { NetworkController::Instance()->SetState(NetworkState::Connected); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.idle();
    runtime.Step(0.05);
    Tap(121);
    Run(0.2);
    EXPECT_EQ(Raised(), "");
    c.back();
    runtime.Step(0.05);
    // The same tap now works, which shows that the idle state alone had blocked it.
    Tap(121);
    Run(0.2);
    EXPECT_EQ(Raised(), "二万");
    SelectCard* two = Select(121);
    ASSERT_NE(two, nullptr);
    // Lowered by hand: a tile still raised would fail the next case's check for an empty
    // selection, and its later tap would discard instead of raise.
    two->SetIsSelect(false);
    Run(0.2);
  }
}

}  // namespace
}  // namespace qemo::mahjong::test
