// Pacing: a board without a table stops after the step whose event found no handler and
// goes on when a table asks for the board; routine handlers hold the next step; leaving
// the table forgets them; the table scene waits for the board at most 10 s; focus and
// the countdown.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board_keys.h"
#include "board/board_table_fixture.h"
#include "board/board_tree.h"
#include "content/navigation.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_loader.h"
#include "store/store_path.h"
#include "support/shown_boxes.h"

namespace qemo::test {
namespace {

class BoardPacingTest : public BoardTableTest {
 protected:
  ~BoardPacingTest() override { engine::BuiltinResources::Reset(); }

  // A table: its handlers for every board event, then its request for the board. Each
  // event's handler runs for `seconds`; the answer is kept.
  void Table(double seconds = 0) {
    for (const char* key : kEvents) {
      Store::Root()->RegisterRoutineCallback(&table, key, [this, key, seconds](Store*, ObserverCallbackEventArgs& e) {
        events.push_back(std::string(key) + " " + WriteJson(e.Context.Json()));
        return Wait(seconds);
      });
    }
    Store::Initiate(&table, BoardKeys::BOARD, [this](Store*, ObserverCallbackEventArgs& e) {
      answered = e.Context.Object();
    });
    runtime.Step(0.125);
  }
  static engine::Routine Wait(double seconds) {
    if (seconds > 0) co_await engine::WaitSeconds(seconds);
  }
  void EnterScene(const std::string& name) {
    engine::BuiltinResources::Add(engine::ResourceKind::Scene, name, ParseJson(R"({"roots": [{"name": "r"}]})"));
    Navigation::Instance()->Navigate(name);
    for (int i = 0; i < 20 && engine::SceneLoader::ActiveSceneName() != name; ++i) runtime.Step(0.125);
    ASSERT_EQ(Navigation::Instance()->CurrentSceneName(), name);
  }
  // The key of each event raised since the last call, joined by spaces.
  std::string Keys() {
    std::string keys;
    for (const std::string& e : events) keys += (keys.empty() ? "" : " ") + e.substr(0, e.find(' '));
    events.clear();
    return keys;
  }

  // An initial message with these members besides the seats (no commons or controls).
  void InitialOf(const std::string& body) {
    Update(std::string(R"({"init": true, "id": "r1", )") + Counts(1, 0) + ", " + SEATS + ", " + body + "}");
    next = 2;
  }

  int table = 0;
  JsonObjectPtr answered;
};

TEST_F(BoardPacingTest, AStalledBoardGoesOnWhenATableAsksAndAppliesTheQueueStepByStep) {
  NoTable();
  Initial();
  Later(R"("players": [{"uid": 5, "drawingCards": [0]}])");
  Later(R"("players": [{"uid": 5, "lastCards": [33]}])");
  Later(R"("players": [{"uid": 7, "drawingCards": [0]}])");
  EXPECT_TRUE(board->NoProcessor());
  EXPECT_EQ(BoardTree::StepIndex(), 0);
  EXPECT_EQ(BoardTree::StepCount(), 4);

  Table(1.0);
  ASSERT_TRUE(answered);
  EXPECT_EQ(JsonUtil::Get<int32_t>(answered, "stepIndex"), 0);
  EXPECT_FALSE(board->NoProcessor());
  EXPECT_EQ(Keys(), "board.inited");
  // Each step waits for the handlers of the one before it.
  for (int step = 1; step <= 3; ++step) {
    EXPECT_EQ(BoardTree::StepIndex(), step - 1);
    runtime.Step(1.0);
    runtime.Step(0.125);
    EXPECT_EQ(BoardTree::StepIndex(), step);
  }
  EXPECT_EQ(Keys(), "board.drawn board.discarded board.drawn");
}

TEST_F(BoardPacingTest, ATableBeforeAnyStepGetsThePresentBoardAndInited) {
  NoTable();
  Table();
  ASSERT_TRUE(answered);
  EXPECT_EQ(JsonUtil::Get<int32_t>(answered, "stepIndex"), -1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], R"(board.inited {"stepIndex":-1,"stepCount":0})");
}

TEST_F(BoardPacingTest, TheInitiationRaisesTheEventsOfThePresentState) {
  struct Case {
    const char* name;
    const char* extra;
    const char* keys;
  } cases[] = {
      {"dealing with a banker", R"("commons": {"dealerUid": 5, "dices": [3, 4]}, "controls": {"playingState": 20})",
       "board.dealt"},
      {"declarations outside play", R"("controls": {"playingState": 40}, "decisions": [{"uid": 9, "type": 201}])",
       "board.inited"},
      {"playing with declarations and an open vote",
       R"("controls": {"playingState": 30}, "decisions": [{"uid": 9, "type": 201}], "vote": {"id": "v", "state": 0})",
       "board.inited board.deciding board.voting"},
      {"a closed vote", R"("controls": {"playingState": 30}, "vote": {"id": "v", "state": 1})", "board.inited"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoTable();
    Store::Root()->Unregister(&table);
    InitialOf(c.extra);
    events.clear();
    Table();
    EXPECT_EQ(Keys(), c.keys);
  }
}

TEST_F(BoardPacingTest, DealingWithoutABankerRaisesNothingAndTheQueueWaitsForTheNextPush) {
  NoTable();
  InitialOf(R"("controls": {"playingState": 20})");
  Later(R"("players": [{"uid": 5, "drawingCards": [0]}])");
  Later(R"("players": [{"uid": 5, "lastCards": [33]}])");
  EXPECT_TRUE(board->NoProcessor());
  EXPECT_EQ(BoardTree::StepIndex(), 1);
  Table();
  EXPECT_EQ(Keys(), "");
  EXPECT_EQ(BoardTree::StepIndex(), 1);
  Later(R"("players": [{"uid": 7, "drawingCards": [0]}])");
  EXPECT_EQ(BoardTree::StepIndex(), 3);
  EXPECT_EQ(Keys(), "board.discarded board.drawn");
}

TEST_F(BoardPacingTest, EventsOfOneStepRunSideBySideAndTheNextStepWaitsForAll) {
  Initial();
  Hold(BoardKeys::DRAWN, 1.0);
  Hold(BoardKeys::DISCARDED, 2.0);
  events.clear();
  Later(R"("players": [{"uid": 5, "drawingCards": [0], "lastCards": [33]}])");
  EXPECT_EQ(Keys(), "board.drawn board.discarded");
  Later(R"("controls": {"playingState": 40})");
  runtime.Step(1.0);
  EXPECT_EQ(BoardTree::StepIndex(), 1);  // the discard still runs
  runtime.Step(0.75);
  EXPECT_EQ(BoardTree::StepIndex(), 1);
  runtime.Step(0.25);
  runtime.Step(0.125);
  EXPECT_EQ(BoardTree::StepIndex(), 2);
  EXPECT_EQ(Keys(), "board.state.changed");
}

TEST_F(BoardPacingTest, LeavingTheTableSceneForgetsItsPendingHandlers) {
  Initial();
  Hold(BoardKeys::DISCARDED, 100.0);
  Later(R"("players": [{"uid": 5, "lastCards": [33]}])");
  Later(R"("controls": {"playingState": 40})");
  EXPECT_EQ(BoardTree::StepIndex(), 1);
  EXPECT_TRUE(board->Events().StepProcessing());
  // Leaving another scene changes nothing.
  Store::Root()->Do(Navigation::NAVIGATED, MakeObject({{"previousScene", "Lobby"}, {"currentScene", "Shop"}}));
  EXPECT_TRUE(board->Events().StepProcessing());
  for (const char* scene : {"GameTable", "SyGameTable"}) {
    SCOPED_TRACE(scene);
    Store::Root()->Do(Navigation::NAVIGATED, MakeObject({{"previousScene", scene}, {"currentScene", "Lobby"}}));
    EXPECT_FALSE(board->Events().StepProcessing());
    // Not resumed by the scene change: the next push does it.
    EXPECT_EQ(BoardTree::StepIndex(), 1);
  }
  Later(R"("controls": {"playingState": 50})");
  EXPECT_EQ(BoardTree::StepIndex(), 3);
}

TEST_F(BoardPacingTest, ARefusedLobbyEntryEndsTheTableScenesWaitToo) {
  ShownBoxes boxes;
  RecordShownBoxes(boxes);
  Listen(StorePath::USER_GO_BACK_LOBBY);
  auto waiting = std::make_shared<Operation>();
  Navigation::Instance()->Do(Navigation::GetPostloadingDispatchKey("GameTable"), Context(waiting));
  for (int i = 0; i < 82; ++i) runtime.Step(0.125);
  ASSERT_EQ(boxes.size(), 1u);
  ClickNewest(boxes, "确定");
  const std::string asked = Events();
  ASSERT_EQ(asked.rfind("user.goBack.lobby ", 0), 0u) << asked;
  const int32_t identity = JsonUtil::GetIdentity(ParseJsonObject(asked.substr(asked.find(' ') + 1)));
  // Another request's answer is not this one's.
  Store::Root()->Do(StorePath::USER_ENTER_LOBBY_ANSWERED, JsonUtil::CreateIdentity(identity + 1));
  runtime.Step(0.125);
  EXPECT_FALSE(waiting->Done());
  // The server refused the entry: no "user.entered.lobby", only the answer.
  Store::Root()->Do(StorePath::USER_ENTER_LOBBY_ANSWERED, JsonUtil::CreateIdentity(identity));
  runtime.Step(0.125);
  EXPECT_EQ(waiting->State(), OperationState::Errored);
}

TEST_F(BoardPacingTest, TheTableSceneWaitsForTheBoardAtMostTenSeconds) {
  ShownBoxes boxes;
  RecordShownBoxes(boxes);
  Listen(StorePath::USER_GO_BACK_LOBBY);
  const std::string key = Navigation::GetPostloadingDispatchKey("GameTable");
  auto postload = [&] {
    auto operation = std::make_shared<Operation>();
    Navigation::Instance()->Do(key, Context(operation));
    return operation;
  };

  // Nothing applied: strictly more than 10 s, then the box.
  OperationPtr waiting = postload();
  for (int i = 0; i < 80; ++i) runtime.Step(0.125);
  EXPECT_TRUE(boxes.empty());
  runtime.Step(0.125);
  runtime.Step(0.125);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->Message, "牌桌加载超时。");
  EXPECT_EQ(ButtonLabels(*boxes[0]), std::vector<std::string>{"确定"});
  EXPECT_FALSE(waiting->Done());
  ClickNewest(boxes, "确定");
  const std::string asked = Events();
  ASSERT_EQ(asked.rfind("user.goBack.lobby ", 0), 0u) << asked;
  runtime.Step(0.125);
  EXPECT_FALSE(waiting->Done());  // until the lobby answers
  const int32_t identity = JsonUtil::GetIdentity(ParseJsonObject(asked.substr(asked.find(' ') + 1)));
  Store::Root()->Do(StorePath::USER_ENTERED_LOBBY, JsonUtil::CreateIdentity(identity));
  runtime.Step(0.125);
  EXPECT_EQ(waiting->State(), OperationState::Errored);

  // A step applied meanwhile lets the scene show.
  OperationPtr applied = postload();
  runtime.Step(0.125);
  EXPECT_FALSE(applied->Done());
  Initial();
  runtime.Step(0.125);
  EXPECT_EQ(applied->State(), OperationState::Successful);
  // An active board from an earlier table: at once.
  OperationPtr active = postload();
  runtime.Step(0.125);
  EXPECT_EQ(active->State(), OperationState::Successful);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(BoardPacingTest, FocusIsReportedOnlyAtALiveTable) {
  ASSERT_NO_FATAL_FAILURE(Online());
  Listen(BoardKeys::FOCUS);
  auto focus = [this](bool on) {
    runtime.SetFocus(on);
    runtime.Step(0.125);
    return Keys();
  };
  EXPECT_EQ(focus(false), "");  // before the first step, in scene Main
  Initial();
  events.clear();
  EXPECT_EQ(focus(true), "");  // not a table scene
  ASSERT_NO_FATAL_FAILURE(EnterScene("GameTable"));
  events.clear();
  EXPECT_EQ(focus(false), "board.focus");
  EXPECT_EQ(Sent(), R"(game.handler.action {"sceneId":"","type":"focus","action":{"on":false}})");
  BoardTree::SetIsReplay(true);
  EXPECT_EQ(focus(true), "");
  BoardTree::SetIsReplay(false);
  ASSERT_NO_FATAL_FAILURE(EnterScene("SyGameTable"));
  events.clear();
  EXPECT_EQ(focus(true), "board.focus");
}

TEST_F(BoardPacingTest, TheCountdownRunsDownByItsTicksAndStopsAtZero) {
  runtime.Step(0.2);  // the first tick after the board was made
  Store::Root()->Set("board.countdown", 5.0);
  std::string seen;
  for (int i = 0; i < 27; ++i) {
    runtime.Step(0.2);
    seen += (seen.empty() ? "" : " ") + std::to_string(static_cast<int>(BoardTree::Countdown() * 10 + 0.5));
  }
  EXPECT_EQ(seen, "48 46 44 42 40 38 36 34 32 30 28 26 24 22 20 18 16 14 12 10 8 6 4 2 0 0 0");
  EXPECT_EQ(BoardTree::Countdown(), 0.0);
}

}  // namespace
}  // namespace qemo::test
