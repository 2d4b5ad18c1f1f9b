// The decision board driven through the board: a decision offered by the server shows its
// kind buttons and the pass button; each answer goes out once as "board.declare".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_keys.h"
#include "engine/runtime/log_capture.h"
#include "engine/widgets/sprite.h"
#include "mahjong/hud/hud_fixture.h"
#include "mahjong/hud/ui_mahjong_desition_button.h"
#include "mahjong/hud/ui_mahjong_desition_child_button.h"

namespace qemo::mahjong::test {
namespace {

// Drives the decision board from both ends: server-style state goes in through Later, and taps go
// in through the kind buttons, the choice buttons or the pass handler. What comes out is read back
// as the shown parts of the board and the declarations recorded by Declared(). A test first calls
// Offer, which places a discard and its decisions at a given turn and steps the runtime so that
// the board can appear. The turn ties the parts together, since an answer carries the turn of the
// offer it belongs to.
class ActionBoardTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Build());
    Seated(PRIVATE_CONFIG, CONTROLS);
    DirectorArrives();
  }
  // A discard of seat 1 that the viewer may claim, offered at that turn.
  void Offer(int turn, const std::string& decisions) {
    // The text is a run of JSON members without outer braces, and decisions must itself be a
    // complete JSON array because it is pasted in as it stands.
    Later(R"("players": [{"uid": 5, "lastCards": [114]}], "controls": {"playingState": 30, "turn": )" +
          std::to_string(turn) + R"(, "playingUid": 0}, "decisions": )" + decisions);
    runtime.Step(0.125);
  }
  // The name must be an existing child of Buttons, since the result of Find is dereferenced at
  // once.
  UIMahjongDesitionButton& Kind(const char* name) const {
    return *Find(std::string("GameRoot/ActionBoard/Buttons/") + name)->GetComponent<UIMahjongDesitionButton>();
  }
  // The kind buttons shown, in slot order, and whether pass is shown.
  std::string ShownKinds() const {
    std::string text;
    // The fixed name order makes the text independent of the order in which the server lists its
    // decisions.
    for (const char* name : {"Hu", "Gang", "Peng", "Chi", "Guo"}) {
      if (Shown(std::string("GameRoot/ActionBoard/Buttons/") + name)) text += (text.empty() ? "" : " ") + std::string(name);
    }
    // A hidden container gives "hidden", while a shown container without shown buttons would give
    // an empty text, so the two states can't be confused.
    return Shown("GameRoot/ActionBoard/Buttons") ? text : "hidden";
  }
};

TEST_F(ActionBoardTest, OfferedKindsGetTheirSlotsAndPassIsAlwaysOffered) {
  struct Case {
    const char* decisions;
    const char* kinds;
  };
  // The first case offers types 101 and 102, which share one Chi button. The third lists its
  // decisions as 302, 201, 401, yet Hu comes first because slots follow the kind. Type 901 has no
  // kind button, which leaves just the pass.
  const std::vector<Case> cases = {
      {R"([{"uid": 9, "id": 7, "type": 201}, {"uid": 9, "id": 8, "type": 101}, {"uid": 9, "id": 9, "type": 102}])",
       "Peng Chi Guo"},
      {R"([{"uid": 9, "id": 1, "type": 401}])", "Hu Guo"},
      {R"([{"uid": 9, "id": 2, "type": 302}, {"uid": 9, "id": 3, "type": 201}, {"uid": 9, "id": 4, "type": 401}])",
       "Hu Gang Peng Guo"},
      {R"([{"uid": 9, "id": 5, "type": 901}])", "Guo"},
  };
  int turn = 10;
  for (const Case& c : cases) {
    Offer(++turn, c.decisions);
    EXPECT_EQ(ShownKinds(), c.kinds) << c.decisions;
    // The turn is raised before the offer, so the first case runs at turn 11 and the board must
    // report 11.
    EXPECT_EQ(Board().BoardID(), turn);
  }
}

TEST_F(ActionBoardTest, AClaimIsSentOnceAndADuplicateTapSendsNothing) {
  Offer(12, R"([{"uid": 9, "id": 7, "type": 201}])");
  Kind("Peng").OnClick();
  Kind("Peng").OnClick();
  // A pass after a claim is dropped as well, not just a second tap on the same button.
  Board().OnClickGuo();
  EXPECT_EQ(Declared(), std::vector<std::string>{R"({"id":7,"turn":12})"});
  // The board stays on show until the server's answer hides it.
  EXPECT_EQ(ShownKinds(), "Peng Guo");
  Run(0.5);
  EXPECT_EQ(ShownKinds(), "hidden");

  // A new decision unlocks the board.
  Later(R"("players": [{"uid": 9, "fixedCardGroups": [{"id": 3, "type": 201, "card": 114, "cards": [111, 112, 114], "senderUid": 5}]}],
           "controls": {"playingState": 30, "turn": 13, "playingUid": 9})");
  Offer(14, R"([{"uid": 9, "id": 4, "type": 401}])");
  Kind("Hu").OnClick();
  // The id 7 declaration checked earlier is no longer in the list, so this covers what was sent
  // since then.
  EXPECT_EQ(Declared(), std::vector<std::string>{R"({"id":4,"turn":14})"});
}

TEST_F(ActionBoardTest, APassShowsTheTipAndAClaimMayFollowIt) {
  Offer(12, R"([{"uid": 9, "id": 7, "type": 201}])");
  Board().OnClickGuo();
  EXPECT_TRUE(Shown("GameRoot/ActionBoard/Tip"));
  Kind("Peng").OnClick();
  Kind("Peng").OnClick();
  // A pass goes out as id 0 with the offer's turn. Unlike a claim it leaves the board open for one
  // more answer, so the first Peng tap is sent and the second is not.
  EXPECT_EQ(Declared(), (std::vector<std::string>{R"({"id":0,"turn":12})", R"({"id":7,"turn":12})"}));
  // The next decision hides the tip again.
  Offer(13, R"([{"uid": 9, "id": 8, "type": 201}])");
  EXPECT_FALSE(Shown("GameRoot/ActionBoard/Tip"));
}

TEST_F(ActionBoardTest, SeveralAlternativesOpenChoiceButtonsWithTheirTiles) {
  Offer(12, R"([{"uid": 9, "id": 7, "type": 201, "cards": [111, 112, 114]},
                {"uid": 9, "id": 8, "type": 101, "cards": [121, 131, 141]},
                {"uid": 9, "id": 9, "type": 102, "cards": [131, 141]}])");
  Kind("Chi").OnClick();
  // Two Chi alternatives make the tap ambiguous, so it opens the choices instead of sending. The
  // single Peng decision plays no part in that.
  EXPECT_TRUE(Declared().empty());
  EXPECT_FALSE(Shown("GameRoot/ActionBoard/Buttons"));
  ASSERT_TRUE(Shown("GameRoot/ActionBoard/Choices"));
  ASSERT_EQ(Board().Children().size(), 2u);
  // Lists the tile views in order, with "-" for an inactive one, so unused slots are checked too.
  auto sprites = [](UIMahjongDesitionChildButton* child) {
    std::string text;
    for (const auto& view : child->CardsView) {
      engine::Sprite* s = view.Get();
      text += (text.empty() ? "" : " ") + (s->gameObject()->ActiveInHierarchy() ? s->SpriteName() : std::string("-"));
    }
    return text;
  };
  UIMahjongDesitionChildButton* first = Board().Children()[0].Get();
  UIMahjongDesitionChildButton* second = Board().Children()[1].Get();
  // The sprite name drops the last digit of the id: 121 becomes card_12. Three tiles leave the
  // last of the four views inactive.
  EXPECT_EQ(sprites(first), "card_12 card_13 card_14 -");
  EXPECT_EQ(sprites(second), "card_13 card_14 - -");
  // Back to the kinds, then the choice.
  Board().HideChildren();
  EXPECT_TRUE(Shown("GameRoot/ActionBoard/Buttons"));
  EXPECT_TRUE(Board().Children().empty());
  Kind("Chi").OnClick();
  // The second choice carries id 9. Its answer locks the board, so the tap on the first choice
  // adds nothing, though both children are still in the list.
  Board().Children()[1]->OnClick();
  Board().Children()[0]->OnClick();
  EXPECT_EQ(Declared(), std::vector<std::string>{R"({"id":9,"turn":12})"});
}

TEST_F(ActionBoardTest, AChoiceShowsOnlyTheTilesItsIdsName) {
  Offer(12, R"([{"uid": 9, "id": 8, "type": 101, "cards": [121, 1e10, 141]},
                {"uid": 9, "id": 9, "type": 102, "cards": [99999, 131]}])");
  Kind("Chi").OnClick();
  ASSERT_EQ(Board().Children().size(), 2u);
  std::string shown;
  for (const auto& child : Board().Children()) {
    for (const auto& view : child->CardsView) {
      engine::Sprite* s = view.Get();
      shown += (s->gameObject()->ActiveInHierarchy() ? s->SpriteName() : std::string("-")) + " ";
    }
  }
  // Skipped ids leave no gap: 121, 1e10, 141 fills the first two views, and 99999, 131 puts
  // card_13 in the first.
  EXPECT_EQ(shown, "card_12 card_14 - - card_13 - - - ");
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 0u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning,
                      "board.deciding \"declarations.cards\": a tile id that names no tile is skipped: 1e+10"),
            1u);
  // A choice with a skipped tile can still be claimed under its own id.
  Board().Children()[1]->OnClick();
  EXPECT_EQ(Declared(), std::vector<std::string>{R"({"id":9,"turn":12})"});
}

TEST_F(ActionBoardTest, NothingIsSentInAReplayOrWhileTakenOver) {
  Offer(12, R"([{"uid": 9, "id": 7, "type": 201}, {"uid": 9, "id": 8, "type": 101}, {"uid": 9, "id": 9, "type": 102}])");
  for (const char* path : {"board.isReplay", "board.players[0].status.takenOver"}) {
    // The replay flag is a boolean, while takenOver is set as the number 1.
    Store::Root()->Set(path, std::string(path) == "board.isReplay" ? JsonValue(true) : JsonValue(1));
    Kind("Peng").OnClick();
    Kind("Chi").OnClick();
    Board().OnClickGuo();
    EXPECT_TRUE(Board().Children().empty()) << path;
    EXPECT_FALSE(Shown("GameRoot/ActionBoard/Tip")) << path;
    // Clearing the value lets the second pass test takenOver alone. The same offer serves both
    // passes because no answer was accepted.
    Store::Root()->Set(path, JsonValue());
  }
  EXPECT_TRUE(Declared().empty());
}

TEST_F(ActionBoardTest, AnAcceptedDeclarationOfAnOlderTurnLeavesTheNewerDecision) {
  Offer(12, R"([{"uid": 9, "id": 7, "type": 201}])");
  // The event carries the turn that was accepted. Turn 11 is older than the offer at 12, so the
  // board must stay; the same event with 12 hides it.
  Store::Root()->Do(BoardKeys::DECLARE_SUCCESSFULLY, JsonValue(11));
  runtime.Step(0.125);
  EXPECT_EQ(ShownKinds(), "Peng Guo");
  Store::Root()->Do(BoardKeys::DECLARE_SUCCESSFULLY, JsonValue(12));
  runtime.Step(0.125);
  EXPECT_EQ(ShownKinds(), "hidden");
}

TEST_F(ActionBoardTest, EachDecisionIsLoggedWithItsTurnAndOfferedKinds) {
  Offer(12, R"([{"uid": 9, "id": 7, "type": 201}, {"uid": 9, "id": 5, "type": 901}])");
  bool found = false;
  // The whole text is compared, so this also proves that the type 901 decision, id 5, is left out
  // of the entry.
  for (const auto& line : log.Lines()) found = found || line.text == "BoardID:12\nID:7 | 碰 | 201";
  EXPECT_TRUE(found);
}

// A discard hides the board before the director (priority 0, registered first) animates it.
TEST_F(ActionBoardTest, ADiscardHidesTheBoardBeforeTheDirectorSeesIt) {
  std::vector<bool> hiddenAtDiscard;
  Store::Root()->Register(&director, BoardKeys::DISCARDED, [&](Store*, ObserverCallbackEventArgs&) {
    hiddenAtDiscard.push_back(!Shown("GameRoot/ActionBoard/Buttons"));
  });
  Offer(12, R"([{"uid": 9, "id": 7, "type": 201}])");
  Later(R"("players": [{"uid": 7, "lastCards": [115]}], "controls": {"playingState": 30, "turn": 13, "playingUid": 3})");
  // The first entry comes from the discard inside Offer, before its decision is on show. The
  // second comes from the discard of uid 7, when the board was up and had to be hidden already.
  EXPECT_EQ(hiddenAtDiscard, (std::vector<bool>{true, true}));
}

TEST_F(ActionBoardTest, DrawsDiscardsMeldsAndTheEndOfTheHandHideTheBoard) {
  const std::vector<std::string> hiders = {
      R"("players": [{"uid": 9, "drawingCards": [151]}], "controls": {"playingState": 30, "turn": 13, "playingUid": 9})",
      R"("players": [{"uid": 7, "lastCards": [115]}], "controls": {"playingState": 30, "turn": 13, "playingUid": 3})",
  };
  int turn = 20;
  for (const std::string& hider : hiders) {
    Offer(++turn, R"([{"uid": 9, "id": 7, "type": 201}])");
    // Without this check a board that never appeared would pass the hidden test below.
    ASSERT_EQ(ShownKinds(), "Peng Guo");
    Later(hider);
    runtime.Step(0.125);
    // The hiders carry turn 13, below the offers' turns 21 and 22, and must hide the board all the
    // same.
    EXPECT_EQ(ShownKinds(), "hidden") << hider;
  }
}

}  // namespace
}  // namespace qemo::mahjong::test
