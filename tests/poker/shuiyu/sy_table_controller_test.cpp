// The table controller on the real board under the manual clock: the local events of live
// and entered states, the deal, the viewing player's groups, the declare, the reveal from
// the banker (with a short finished list), the gold room's clearing and the replay controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board_keys.h"
#include "board/board_tree.h"
#include "core/json.h"
#include "engine/runtime/log.h"
#include "poker/shuiyu/poker_table_fixture.h"
#include "poker/shuiyu/sy_table_controller.h"
#include "poker/shuiyu/sy_table_keys.h"
#include "store/store.h"
#include "store/store_path.h"

namespace qemo::poker::test {
namespace {

using K = SyTableKeys;

class SyTableControllerTest : public PokerTableTest {
 protected:
  SyTableControllerTest() {
    Listen(StorePath::BOARD_DO);
    for (const char* key : {K::SY_BANK, K::SY_DEAL_CARD, K::SY_DEAL_CARD_FINISHED, K::SY_CHOOSE_CARD_GROUP,
                            K::SY_SHOW_TIME, K::SY_HIDE_TIME, K::SY_SHOW_RESULT_BEGIN}) {
      Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs&) {
        seen.push_back(std::string(key) + "@" + Tenths());
      });
    }
  }
  ~SyTableControllerTest() override { Store::Root()->Unregister(this); }

  // The controller on the table's object, made once the table is there.
  void MakeController() {
    start = runtime.Time();
    controller = layer->gameObject()->AddComponent<SyTableController>();
    controller->TableView = layer;
  }
  // Tenths of a second since the controller was made.
  std::string Tenths() const { return std::to_string(static_cast<int>((runtime.Time() - start) * 10 + 0.5)); }
  std::string Take() {
    std::string text;
    for (const std::string& e : seen) text += (text.empty() ? "" : " ") + e;
    seen.clear();
    return text;
  }
  // The last declare the board was asked to send, without its identity; "" for none.
  std::string Declared() {
    std::string last;
    for (const std::string& e : events) {
      if (e.starts_with(StorePath::BOARD_DO)) last = e.substr(std::string(StorePath::BOARD_DO).size() + 1);
    }
    events.clear();
    const size_t identity = last.find(R"("identity":)");
    if (identity != std::string::npos) last.erase(identity, last.find(',', identity) + 1 - identity);
    return last;
  }
  // A state change of the next table message.
  void State(int state, const std::string& extra = "") {
    Later(R"("controls": {"playingState": )" + std::to_string(state) + R"(, "turn": 4})" +
          (extra.empty() ? "" : ", " + extra));
  }
  void Configure(int roomType, const std::string& game = "sy") {
    Store::Root()->Set(StorePath::BOARD_CONFIG,
                       ParseJson(R"({"intData": [{"key": "roomType", "values": [)" + std::to_string(roomType) +
                                 R"(]}], "strData": [{"key": "game", "values": [")" + game + R"("]}]})"));
  }

  SyTableController* controller = nullptr;
  std::vector<std::string> seen;
  double start = 0;
};

TEST_F(SyTableControllerTest, ALiveRoundDealsChoosesDeclaresAndRevealsFromTheBanker) {
  FullTable(10);  // round 3 of a private room; the banker is uid 9, seat 0
  MakeController();
  EXPECT_EQ(Take(), "SyShowTime@0");
  State(21);
  runtime.Step(FRAME);
  EXPECT_EQ(Take(), "SyBank@1 SyShowTime@1");  // the message lands a frame later
  State(22);
  Run(3);
  // The deal of four seats from seat 0 takes 3 × 0.25 + 4 × 0.1 + 1 s, in frames of 0.05 s.
  EXPECT_EQ(Take(), "SyDealCard@3 SyHideTime@3 SyDealCardFinished@24 SyShowTime@24");
  EXPECT_EQ(Count(3), 4u);

  start = runtime.Time();
  State(30, R"("decisions": [{"uid": 9, "id": 11, "cards": [523, 811, 0, 0], "info": ["对子"], "turn": 4},
                             {"uid": 9, "id": 12, "cards": [811, 523, 0, 0], "info": ["散牌"], "turn": 4},
                             {"uid": 9, "id": 13, "cards": [0, 0, 523, 811], "info": ["三"], "turn": 4}])");
  Run(0.5);
  EXPECT_EQ(Take(), "SyShowTime@3 SyChooseCardGroup@3");  // the group shows, 0.2 s later the buttons
  ASSERT_EQ(controller->Declaration.size(), 3u);
  EXPECT_EQ(Sprite(0, 0), "Card_52");
  // Three switches go round the groups: 1, 2, 0.
  std::vector<int> shown;
  for (int i = 0; i < 3; ++i) {
    controller->OnClickSwitchCard();
    shown.push_back(controller->CurrentCardGroupID);
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 0}));
  controller->OnClickSwitchCard();
  Run(0.2);
  EXPECT_EQ(Sprite(0, 0), "Card_81");
  controller->OnClickShowCard();
  EXPECT_EQ(Declared(), R"({"type":"make","action":{"id":12,"turn":4,"round":3}})");

  start = runtime.Time();
  auto result = [](int uid, int kind, int score) {
    return R"({"uid": )" + std::to_string(uid) + R"(, "scores": [)" + std::to_string(score) +
           R"(, 100], "winResult": )" + std::to_string(kind) + R"(, "fixedCardGroups": [{"id": 1, "type": 1,
               "cards": [523, 811, 523, 811], "info": ["对子"]}]})";
  };
  State(10, R"("finished": {"type": 0, "winners": [5], "results": [)" + result(9, 3, 6) + "," + result(5, 3, 3) +
                "," + result(7, 1, -4) + "," + result(3, 9, -5) + "]}");
  std::vector<int> opened;
  for (int i = 0; i < 100 && opened.size() < 4; ++i) {
    runtime.Step(FRAME);
    for (int seat = 0; seat < 4; ++seat) {
      if (Count(seat) == 4 && Sprite(seat, 3) == "Card_81" &&
          std::find(opened.begin(), opened.end(), seat) == opened.end()) {
        opened.push_back(seat);
        seen.push_back("open" + std::to_string(seat) + "@" + Tenths());
      }
    }
  }
  const std::string reveal = Take();
  EXPECT_NE(reveal.find("SyShowResultBegin@"), std::string::npos) << reveal;
  EXPECT_NE(reveal.find("open0@"), std::string::npos) << reveal;
  EXPECT_EQ(opened, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Badge(3).SpriteName(), "");  // a kind that names none reads as GiveUp
  EXPECT_FALSE(controller->IsShowding());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// Entering a table that is already in 21 or 22 neither resets, raises "SyBank" nor deals.
class SyTableControllerEnteringTest : public SyTableControllerTest, public ::testing::WithParamInterface<int> {};

TEST_P(SyTableControllerEnteringTest, EnteringInTheScrambleOrTheBetsStartsNothing) {
  FullTable(GetParam());
  layer->UpdateCards(1, 4);
  MakeController();
  Run(3);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(Count(1), 4u);  // no reset
  EXPECT_EQ(controller->LatePlayingState(), GetParam());
  // The live change 21 -> 22 deals once.
  State(21);
  State(22);
  Run(3);
  const std::string live = Take();
  EXPECT_EQ(live.find("SyDealCard@"), live.rfind("SyDealCard@")) << live;
  EXPECT_NE(live.find("SyDealCard@"), std::string::npos) << live;
}

INSTANTIATE_TEST_SUITE_P(States, SyTableControllerEnteringTest, ::testing::Values(21, 22));

// The countdown after a round: shown from round 2 of a private room and always in a gold
// room, hidden in round 1 and in practice rooms.
TEST_F(SyTableControllerTest, TheReadyStateShowsOrHidesTheCountdownByRoomAndRound) {
  struct Case {
    int roomType;
    int round;
    const char* event;
  };
  const Case cases[] = {{1, 3, "SyShowTime"}, {1, 1, "SyHideTime"}, {2, 1, "SyShowTime"}, {3, 3, "SyHideTime"}};
  FullTable(30);
  MakeController();
  for (const Case& c : cases) {
    Configure(c.roomType);
    Later(R"("commons": {"round": )" + std::to_string(c.round) + R"(, "dealerUid": 9}, "controls": {"playingState": 30})");
    runtime.Step(FRAME);
    Take();
    State(10);
    runtime.Step(FRAME);
    const std::string raised = Take();
    EXPECT_EQ(raised.substr(0, raised.find('@')), c.event) << c.roomType << " round " << c.round << ": " << raised;
  }
}

// A banker at seat 2 of 4: seats 2, 3, 0, 1 open 1 s apart from the start; with seat 3
// empty and a finished list shorter than the layout's seats, the passed-over seats cost no
// wait.
TEST_F(SyTableControllerTest, TheRevealGoesRoundFromTheBankerOneSecondASeat) {
  struct Case {
    const char* players;  // of the finished context
    std::vector<int> seats;
    std::vector<int> seconds;
  };
  auto seat = [](int uid, int role) {
    return R"({"uid": )" + std::to_string(uid) + R"(, "status": {"role": )" + std::to_string(role) +
           R"(}, "result": {"winResult": 3}, "melds": [{"cards": [523, 811, 523, 811], "info": ["对子"]}]})";
  };
  const std::string all = "[" + seat(9, 0) + "," + seat(5, 0) + "," + seat(7, 0) + "," + seat(3, 0) + "]";
  const std::string emptyThree = "[" + seat(9, 0) + "," + seat(5, 0) + "," + seat(7, 0) + R"(, {"uid": 0}])";
  const std::string shortList = "[" + seat(9, 0) + "," + seat(5, 0) + "," + seat(7, 0) + "]";
  const Case cases[] = {{all.c_str(), {2, 3, 0, 1}, {1, 2, 3, 4}},
                        {emptyThree.c_str(), {2, 0, 1}, {1, 2, 3}},
                        {shortList.c_str(), {2, 0, 1}, {1, 2, 3}}};
  FullTable(30);
  Later(R"("commons": {"round": 3, "dealerUid": 7})");
  runtime.Step(FRAME);
  MakeController();
  for (const Case& c : cases) {
    layer->ResetTable();
    for (int s = 0; s < 4; ++s) layer->UpdateCards(s, 4);
    start = runtime.Time();
    engine::RoutineHandle reveal =
        layer->StartRoutine(controller->OnFinished(ParseJsonObject(std::string(R"({"players": )") + c.players + "}")));
    std::vector<int> opened;
    std::vector<int> at;
    // The cards turn over for a few frames after the last opening.
    for (int i = 0, after = 0; i < 120 && after < 10; ++i, after += reveal.Done() ? 1 : 0) {
      runtime.Step(FRAME);
      for (int s = 0; s < 4; ++s) {
        if (Sprite(s, 3) == "Card_81" && std::find(opened.begin(), opened.end(), s) == opened.end()) {
          opened.push_back(s);
          at.push_back((std::stoi(Tenths()) + 5) / 10);  // whole seconds: the frames end just past each
        }
      }
    }
    EXPECT_TRUE(reveal.Done());
    EXPECT_EQ(opened, c.seats);
    EXPECT_EQ(at, c.seconds);
    EXPECT_EQ(Badge(2).SpriteName(), SyPlayer::WIN_SPRITE);
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// "SyShowResultEnd" clears the cards in a gold room and leaves them in a private room.
TEST_F(SyTableControllerTest, TheEndOfTheResultClearsOnlyAGoldRoom) {
  FullTable(10);
  MakeController();
  layer->UpdateCards(1, 4);
  controller->Declaration.push_back(MakeObject({{"id", 1}}));
  Store::Root()->Do(K::SY_SHOW_RESULT_END);
  EXPECT_EQ(Count(1), 4u);
  Configure(2);
  Store::Root()->Do(K::SY_SHOW_RESULT_END);
  EXPECT_EQ(Count(1), 0u);
  EXPECT_TRUE(controller->Declaration.empty());
  EXPECT_EQ(controller->CurrentDeclaration(), nullptr);
}

// The choice that arrives during the deal waits for it; a table without groups still raises
// the events and its buttons do nothing.
TEST_F(SyTableControllerTest, TheChoiceWaitsForTheDealAndGoesOnWithoutGroups) {
  FullTable(10);
  MakeController();
  State(21);
  State(22);
  Run(0.5);
  State(30, R"("decisions": [{"uid": 9, "id": 11, "cards": [523, 811, 0, 0], "info": ["对子"], "turn": 4}])");
  Run(3);
  const std::string raised = Take();
  const size_t finished = raised.find("SyDealCardFinished@");
  const size_t chosen = raised.find("SyChooseCardGroup@");
  ASSERT_NE(chosen, std::string::npos) << raised;
  EXPECT_LT(finished, chosen) << raised;

  controller->Declaration.clear();
  Declared();
  controller->OnClickSwitchCard();
  controller->OnClickShowCard();
  EXPECT_EQ(Declared(), "");
}

// The shared replay controls: the speed is the engine's time scale, back to 1 when the
// controller goes; Stop then Play starts the loop again, Play alone only ends the pause.
TEST_F(SyTableControllerTest, ReplaySpeedsAndTheLoopsStopAndStart) {
  struct Case {
    SyTableController::ReplaySpeed speed;
    double scale;
  };
  FullTable(10);
  MakeController();
  for (const Case& c : {Case{SyTableController::ReplaySpeed::x2, 2}, Case{SyTableController::ReplaySpeed::x4, 4},
                        Case{SyTableController::ReplaySpeed::half, 0.5}, Case{SyTableController::ReplaySpeed::x1, 1}}) {
    controller->SetReplaySpeed(c.speed);
    EXPECT_EQ(runtime.TimeScale(), c.scale);
    EXPECT_EQ(controller->ControllerReplaySpeed(), c.speed);
  }
  controller->SetReplaySpeed(static_cast<SyTableController::ReplaySpeed>(7));
  EXPECT_EQ(runtime.TimeScale(), 1);  // only stored
  controller->SetReplaySpeed(SyTableController::ReplaySpeed::x4);

  controller->ReplayGame();
  EXPECT_EQ(controller->ReplayLoops(), 1);
  controller->Pause();
  controller->Play();
  EXPECT_EQ(controller->ReplayLoops(), 1);
  controller->Stop();
  controller->ToNext();
  runtime.Step(FRAME);  // the loop's Next ends only with a held step: let one go
  Store::Root()->Set(BoardKeys::IS_REPLAY, true);
  engine::RoutineHandle hold = layer->StartRoutine(SyTableController::ReplayWaiting(controller));
  for (int i = 0; i < 100 && controller->ReplayLoops() == 1; ++i) runtime.Step(FRAME);
  EXPECT_EQ(controller->ReplayLoops(), 0);
  controller->Play();
  EXPECT_EQ(controller->ReplayLoops(), 1);
  EXPECT_FALSE(controller->IsStopped());

  controller->SetEnabled(false);
  EXPECT_EQ(runtime.TimeScale(), 1);
}

// A (re)initiation rebuilds the face-down hands in 22, 30 and 31 ("dhsy"'s calls), with
// "SyDealCardFinished" in 22 only; in 10 it only clears.
TEST_F(SyTableControllerTest, AnInitiationRebuildsTheHandsOfItsState) {
  struct Case {
    int state;
    size_t cards;
    const char* raised;
  };
  const Case cases[] = {{22, 4, "SyDealCardFinished"}, {30, 4, ""}, {31, 4, ""}, {10, 0, ""}};
  FullTable(10);
  Configure(1, "dhsy");
  MakeController();
  for (const Case& c : cases) {
    State(c.state);
    Run(3);  // the live change's own events and deal
    Take();
    layer->ResetTable();
    layer->UpdateCards(2, 7);  // what the rebuild must replace
    engine::RoutineHandle rebuild = layer->StartRoutine(controller->OnInited(BoardTree::Board()));
    runtime.Step(FRAME);
    EXPECT_TRUE(rebuild.Done());
    EXPECT_EQ(Count(2), c.cards) << c.state;
    EXPECT_EQ(Count(1), c.cards) << c.state;
    const std::string raised = Take();
    EXPECT_EQ(raised.substr(0, raised.find('@')), c.raised) << c.state << ": " << raised;
  }
}

// A second controller in the scene says so and leaves the first one the scene's.
TEST_F(SyTableControllerTest, ASecondControllerIsReported) {
  FullTable(10);
  MakeController();
  EXPECT_EQ(SyTableController::Instance(), controller);
  auto* second = runtime.CreateObject("Second")->AddComponent<SyTableController>();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_EQ(SyTableController::Instance(), controller);
  EXPECT_NE(second, controller);
}

}  // namespace
}  // namespace qemo::poker::test
