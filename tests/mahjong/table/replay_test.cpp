// A recorded round replayed in the built-in table scene: the director paces it through
// its gate, and the replay controls pause, step, jump and change the speed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "content/navigation.h"
#include "engine/audio/audio_mixer.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/random.h"
#include "mahjong/table/game_table_controller.h"
#include "mahjong/table/hands_model_setter.h"
#include "mahjong/table/hands_on_out_card.h"
#include "mahjong/table/select_card.h"
#include "mahjong/table/table_dump.h"
#include "mahjong/table/table_scene_builder.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo::mahjong::test {
namespace {

using Speed = GameTableController::ReplaySpeed;

const std::vector<std::string> kRound = {
    R"({"init": true, "id": "r1",
        "seats": [{"id": 1, "uid": 7, "sex": 2}, {"id": 2, "uid": 3, "sex": 1}, {"id": 3, "uid": 9, "sex": 1}, {"id": 4, "uid": 5}],
        "commons": {"round": 1, "maxRound": 8, "maxCards": 136, "dealerUid": 9, "dices": [3, 4]},
        "controls": {"playingState": 20, "cardsLeft": 83},
        "players": [{"uid": 9, "cards": [111, 112, 131, 132, 133, 141, 151, 161, 171, 181, 191, 211, 221]},
                    {"uid": 5, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                    {"uid": 7, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                    {"uid": 3, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}]})",
    R"({"players": [{"uid": 9, "drawingCards": [134]}], "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 82}})",
    R"({"players": [{"uid": 9, "fixedCardGroups": [{"id": 2, "type": 301, "card": 134, "cards": [131, 132, 133, 134], "senderUid": 9}]}],
        "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 82}})",
    R"({"players": [{"uid": 9, "drawingCards": [231]}], "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 81, "tails": 1}})",
    R"({"players": [{"uid": 9, "lastCards": [231]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 81, "tails": 1}})",
    R"({"players": [{"uid": 5, "drawingCards": [0]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 80, "tails": 1}})",
    R"({"players": [{"uid": 5, "lastCards": [114]}], "controls": {"playingState": 30, "playingUid": 0, "cardsLeft": 80, "tails": 1}})",
    R"({"players": [{"uid": 9, "fixedCardGroups": [{"id": 3, "type": 201, "card": 114, "cards": [111, 112, 114], "senderUid": 5}]}],
        "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 80, "tails": 1}})",
    R"({"players": [{"uid": 9, "lastCards": [141]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 80, "tails": 1}})",
    R"({"players": [{"uid": 5, "fixedCardGroups": [{"id": 4, "type": 401, "card": 141, "cards": [141], "senderUid": 9}]}],
        "controls": {"playingState": 40}, "finished": {"type": 1, "winners": [5],
        "results": [{"uid": 5, "scores": [8, 108]}, {"uid": 9, "scores": [-8, 92]}]}})",
};

// The table at the end of the round, whichever way the replay got there.
const std::string kFinal = std::string() +
    "wall: head 1 skip 0, tail 2, standing 0\n"
    "  segment 0 (34 places, tail at 37): none\n"
    "  segment 1 (34 places, tail at 37): none\n"
    "  segment 2 (34 places, tail at 37): none\n"
    "  segment 3 (34 places, tail at 37): none\n"
    "buoy: hidden\n"
    "seat 0 (me) hand 0 after discard:\n"
    "seat 0 shown: 五万F@-98,0,0 六万F@-70,0,0 七万F@-42,0,0 八万F@-14,0,0 九万F@14,0,0 一筒F@42,0,0 二筒F@70,0,0\n"
    "seat 0 melds: [AnGang #2 @0: 三万B@0,0,0 三万B@28,0,0 三万B@56,0,0 三万F@28,20,0] "
    "[Peng #3 @94: 一万B@0,0,0 一万F@28,0,0 一万F@56,0,0]\n"
    "seat 0 discards: 三筒F@98,0,-39\n"
    "seat 1 hand 13 after discard: 背面F@-182,0,0 背面F@-154,0,0 背面F@-126,0,0 背面F@-98,0,0 背面F@-70,0,0 背面F@-42,0,0 背面F@-14,0,0 背面F@14,0,0 背面F@42,0,0 背面F@70,0,0 背面F@98,0,0 背面F+@126,0,0 背面F@154,0,0\n"
    "seat 1 wins: 四万F@0,0,0\n"
    "seat 2 hand 13 after discard: 背面F@-182,0,0 背面F@-154,0,0 背面F@-126,0,0 背面F@-98,0,0 背面F@-70,0,0 背面F@-42,0,0 背面F@-14,0,0 背面F@14,0,0 背面F@42,0,0 背面F@70,0,0 背面F@98,0,0 背面F@126,0,0 背面F@154,0,0\n"
    "seat 3 hand 13 after discard: 背面F@-182,0,0 背面F@-154,0,0 背面F@-126,0,0 背面F@-98,0,0 背面F@-70,0,0 背面F@-42,0,0 背面F@-14,0,0 背面F@14,0,0 背面F@42,0,0 背面F@70,0,0 背面F@98,0,0 背面F@126,0,0 背面F@154,0,0\n";

class ReplayTest : public qemo::test::BoardTest {
 protected:
  ReplayTest() {
    engine::Random::Seed(20);
    SelectCard::SetSelectCode(std::nullopt);
    {
      // Scene data names these classes only by name: this links them in.
      TableSceneBuilder builder;
      HandsOnOutCard hands;
      HandsModelSetter setter;
    }
    // The loading scene's class lives in a higher layer.
    engine::BuiltinResources::Add(engine::ResourceKind::Scene, "Loading", ParseJson(R"({"roots": []})"));
    // Only the table scene takes the table's events; the table interface's own events
    // have a plain stand-in that holds nothing.
    NoTable();
    for (const char* key : {BoardKeys::DECIDING, BoardKeys::LOST, BoardKeys::SCORE_CHANGED,
                            BoardKeys::VOTING, BoardKeys::VOTED, BoardKeys::STATE_CHANGED}) {
      Store::Root()->Register(&hud, key, [](Store*, ObserverCallbackEventArgs&) {});
    }
    windowHook = UIWindowController::AddOnCreateWindow(
        [this](const UIWindowControllerMessagePtr& m, const UIWindowFinishedCallback&) { windows.push_back(m->Name); });
  }
  ~ReplayTest() override {
    UIWindowController::RemoveOnCreateWindow(windowHook);
    engine::BuiltinResources::Reset();
    engine::Random::SetSource(nullptr);
  }

  // The replay starts: the board asks for the table scene, which loads from the built-in
  // resources; its director starts the replay loop at its first frame.
  void Start() {
    auto messages = MakeArray();
    for (const std::string& m : kRound) messages->push_back(ParseJson(m));
    board->Replay(messages, 9);
    for (int i = 0; i < 40 && !Director(); ++i) runtime.Step(0.05);
    ASSERT_NE(Director(), nullptr);
  }
  GameTableController* Director() {
    engine::GameObject* object = runtime.Find("GameTable/Director");
    return object ? object->GetComponent<GameTableController>() : nullptr;
  }
  std::string Dump() {
    engine::GameObject* object = runtime.Find("GameTable/TableView");
    MahjongTableView* view = object ? object->GetComponent<MahjongTableView>() : nullptr;
    return view ? TableDump::DumpTable(*view) : "no table";
  }
  // Frames of 0.05 s of real time until the board has applied every step and let go.
  double RunToTheEnd() {
    const double start = runtime.UnscaledTime();
    for (int i = 0; i < 2000; ++i) {
      if (BoardTree::StepIndex() + 1 == BoardTree::StepCount() && !board->Events().StepProcessing()) break;
      runtime.Step(0.05);
    }
    EXPECT_EQ(BoardTree::StepIndex() + 1, BoardTree::StepCount());
    return runtime.UnscaledTime() - start;
  }
  // The seats' lines of a dump, without the drawn marks of hidden hands.
  static std::string Seats(const std::string& dump) {
    std::string seats;
    size_t at = 0;
    while (at < dump.size()) {
      const size_t end = dump.find('\n', at);
      std::string line = dump.substr(at, end - at);
      at = end == std::string::npos ? dump.size() : end + 1;
      if (line.rfind("seat ", 0) != 0) continue;
      for (size_t p = line.find("F+@"); p != std::string::npos; p = line.find("F+@")) line.erase(p + 1, 1);
      seats += line + "\n";
    }
    return seats;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step(0.05);
  }

  int hud = 0;
  int windowHook = 0;
  std::vector<std::string> windows;
};


TEST_F(ReplayTest, AStraightReplayPlaysTheRoundAtTheGatesPace) {
  ASSERT_NO_FATAL_FAILURE(Start());
  GameTableController* director = Director();
  EXPECT_EQ(director->ReplayLoops(), 1);
  EXPECT_EQ(director->ControllerReplaySpeed(), Speed::x1);
  // Each gated event is let go when its animation and the loop's second are both over.
  RunToTheEnd();
  EXPECT_EQ(Dump(), kFinal);
  EXPECT_EQ(windows, std::vector<std::string>{"ResultWindow"});
}

TEST_F(ReplayTest, AtFourTimesPausedSteppedJumpedBackAndResumedItEndsInTheStraightRunsTable) {
  ASSERT_NO_FATAL_FAILURE(Start());
  GameTableController* director = Director();
  director->SetReplaySpeed(Speed::x4);
  EXPECT_DOUBLE_EQ(runtime.TimeScale(), 4);
  for (int i = 0; i < 400 && BoardTree::StepIndex() < 4; ++i) runtime.Step(0.05);
  ASSERT_EQ(BoardTree::StepIndex(), 4);

  // Paused: at most the release under way goes through, then the board is held at the gate.
  director->Pause();
  EXPECT_TRUE(director->IsPause());
  Frames(40);
  const int32_t held = BoardTree::StepIndex();
  EXPECT_LE(held, 5);
  Frames(40);
  EXPECT_EQ(BoardTree::StepIndex(), held);
  EXPECT_TRUE(director->IsBeginWaiting());
  EXPECT_TRUE(board->Events().StepProcessing());

  // One step by hand.
  director->ToNext();
  for (int i = 0; i < 40 && BoardTree::StepIndex() == held; ++i) runtime.Step(0.05);
  EXPECT_EQ(BoardTree::StepIndex(), held + 1);

  // Back to step 2: the table is rebuilt from the board there, then the loop goes on.
  director->Jump(2);
  Frames(2);
  EXPECT_EQ(BoardTree::StepIndex(), 2);
  EXPECT_NE(Dump().find("[AnGang #2 @0:"), std::string::npos) << Dump();
  EXPECT_EQ(Dump().find("[Peng #3"), std::string::npos) << Dump();
  director->Play();
  EXPECT_FALSE(director->IsPause());
  const double took = RunToTheEnd();
  // Every seat ends as in the straight run. What a rebuild from the board does by design
  // differs: the wall stands as the board counts it (a replayed deal hides it), and no
  // hidden hand has its drawn tile set apart.
  EXPECT_EQ(Seats(Dump()), Seats(kFinal));
  // Seven steps after the jump, at a quarter of a second each at the least.
  EXPECT_GE(took, 7 * 0.25);
  EXPECT_LT(took, 8.0);
}

TEST_F(ReplayTest, TheLoopsPauseAfterEachReleaseIsOneSecondOfGameTime) {
  ASSERT_NO_FATAL_FAILURE(Start());
  GameTableController* director = Director();
  for (int i = 0; i < 400 && BoardTree::StepIndex() < 4; ++i) runtime.Step(0.05);
  // Discards and draws animate for less than a second: the loop sets the pace.
  struct Case {
    Speed speed;
    double seconds;  // of real time between two steps
  };
  for (const Case& c : {Case{Speed::x2, 0.5}, Case{Speed::half, 2}}) {
    director->SetReplaySpeed(c.speed);
    const int32_t from = BoardTree::StepIndex();
    for (int i = 0; i < 400 && BoardTree::StepIndex() == from; ++i) runtime.Step(0.05);
    const double start = runtime.UnscaledTime();
    for (int i = 0; i < 400 && BoardTree::StepIndex() == from + 1; ++i) runtime.Step(0.05);
    EXPECT_NEAR(runtime.UnscaledTime() - start, c.seconds, 0.051) << static_cast<int>(c.speed);
  }
}

TEST_F(ReplayTest, TheSpeedIsTheEnginesTimeScaleAndTheLoopStopsAndStartsAgainOnce) {
  ASSERT_NO_FATAL_FAILURE(Start());
  GameTableController* director = Director();
  struct Case {
    Speed speed;
    double scale;
  };
  for (const Case& c : {Case{Speed::x2, 2}, Case{Speed::half, 0.5}, Case{Speed::x4, 4}, Case{Speed::x1, 1}}) {
    director->SetReplaySpeed(c.speed);
    EXPECT_DOUBLE_EQ(runtime.TimeScale(), c.scale);
    EXPECT_EQ(director->ControllerReplaySpeed(), c.speed);
  }
  // A value outside the list is kept and changes nothing else.
  director->SetReplaySpeed(static_cast<Speed>(9));
  EXPECT_EQ(static_cast<int>(director->ControllerReplaySpeed()), 9);
  EXPECT_DOUBLE_EQ(runtime.TimeScale(), 1);

  // Play when neither paused nor stopped changes nothing.
  director->Play();
  EXPECT_EQ(director->ReplayLoops(), 1);
  // Stop and Play before the loop has seen the stop: still the one loop, running on.
  director->Stop();
  director->Play();
  EXPECT_FALSE(director->IsStopped());
  EXPECT_EQ(director->ReplayLoops(), 1);
  // Stop seen by the loop at its next check; Play starts it again.
  director->Stop();
  for (int i = 0; i < 400 && director->ReplayLoops() == 1; ++i) runtime.Step(0.05);
  EXPECT_EQ(director->ReplayLoops(), 0);
  director->Play();
  EXPECT_EQ(director->ReplayLoops(), 1);
  RunToTheEnd();
  EXPECT_EQ(Dump(), kFinal);

  // Leaving the scene sets the time scale back.
  director->SetReplaySpeed(Speed::x4);
  director->gameObject()->SetActive(false);
  EXPECT_DOUBLE_EQ(runtime.TimeScale(), 1);
}

}  // namespace
}  // namespace qemo::mahjong::test
