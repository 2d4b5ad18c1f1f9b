// Replays: the recorded messages become the steps, the target sits at seat 0, the table
// scene is loaded; a jump rebuilds the board from the first step with the events held
// back, so any jump gives the board of a straight run to that step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "content/navigation.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_loader.h"

namespace qemo::test {
namespace {

// A short recorded round: the deal, draws, discards, a pung, and a win on a discard. The
// server's seat order is uids 7, 3, 9, 5.
const std::vector<std::string> kRound = {
    R"({"init": true, "id": "room1",
        "seats": [{"id": 1, "uid": 7}, {"id": 2, "uid": 3}, {"id": 3, "uid": 9}, {"id": 4, "uid": 5}],
        "commons": {"round": 1, "maxRound": 8, "dealerUid": 7, "dices": [2, 5]},
        "controls": {"playingState": 30, "playingUid": 7, "cardsLeft": 80},
        "players": [{"uid": 9, "cards": [111, 112, 113, 114]}, {"uid": 5, "cards": [0, 0, 0, 0]},
                    {"uid": 7, "cards": [0, 0, 0, 0, 0]}, {"uid": 3, "cards": [0, 0, 0, 0]}]})",
    R"({"players": [{"uid": 7, "lastCards": [141]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 80}})",
    R"({"players": [{"uid": 5, "drawingCards": [0]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 79}})",
    R"({"players": [{"uid": 5, "lastCards": [142]}], "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 79}})",
    R"({"players": [{"uid": 9, "drawingCards": [115]}], "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 78}})",
    R"({"players": [{"uid": 9, "lastCards": [111]}], "controls": {"playingState": 30, "playingUid": 3, "cardsLeft": 78}})",
    R"({"players": [{"uid": 3, "fixedCardGroups": [{"id": 1, "type": 201, "card": 111, "cards": [111, 131, 132], "senderUid": 9}]}],
        "controls": {"playingState": 30, "playingUid": 3, "cardsLeft": 78}})",
    R"({"players": [{"uid": 3, "lastCards": [151]}], "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 78}})",
    R"({"players": [{"uid": 9, "drawingCards": [116]}], "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 77}})",
    R"({"players": [{"uid": 5, "fixedCardGroups": [{"id": 2, "type": 401, "card": 151, "cards": [151], "senderUid": 3}]}],
        "controls": {"playingState": 40}, "finished": {"type": 1, "winners": [5],
        "results": [{"uid": 5, "scores": [8, 108]}, {"uid": 3, "scores": [-8, 92]}]}})",
};

class BoardReplayTest : public BoardTest {
 protected:
  ~BoardReplayTest() override { engine::BuiltinResources::Reset(); }

  static JsonArrayPtr Messages(size_t count = kRound.size()) {
    auto messages = MakeArray();
    for (size_t i = 0; i < count; ++i) messages->push_back(ParseJson(kRound[i]));
    return messages;
  }
  void Skip(const std::string& context) {
    Store::Root()->Do(BoardKeys::REPLAY_SKIP, ParseJson(context));
  }
  // The board without the length of the step list, which a straight run to a step
  // cannot share with a jump in the whole replay.
  std::string Table() const {
    JsonObjectPtr copy = JsonUtil::Copy(BoardTree::Board());
    copy->Remove("stepCount");
    return WriteJson(JsonValue(copy));
  }
  // The board of a fresh client that replays the round up to that step.
  std::string StraightRunTo(size_t step) {
    Store::Root()->Set(BoardKeys::BOARD, MakeObject());
    board->Replay(Messages(step + 1), 9);
    EXPECT_EQ(BoardTree::StepIndex(), static_cast<int32_t>(step));
    return Table();
  }
  std::string Keys() {
    std::string keys;
    for (const std::string& e : events) keys += (keys.empty() ? "" : " ") + e.substr(0, e.find(' '));
    events.clear();
    return keys;
  }
  static void AddScene(const std::string& name) {
    engine::BuiltinResources::Add(engine::ResourceKind::Scene, name, ParseJson(R"({"roots": [{"name": "r"}]})"));
  }
};

TEST_F(BoardReplayTest, AReplayWithoutATableStopsAfterTheFirstStepAndAsksForTheTableScene) {
  NoTable();
  board->Replay(Messages(), 0);
  EXPECT_TRUE(BoardTree::IsReplay());
  EXPECT_EQ(BoardTree::StepIndex(), 0);
  EXPECT_EQ(BoardTree::StepCount(), static_cast<int32_t>(kRound.size()));
  EXPECT_TRUE(board->NoProcessor());
  // Target 0: the first seated player of the first message sits at seat 0.
  EXPECT_EQ(At("board.players[0].uid") + At("board.players[1].uid") + At("board.players[0].orientation"), "730");
  EXPECT_EQ(At("board.id"), R"("room1")");
  EXPECT_EQ(At("board.pushCount"), "null");
  EXPECT_EQ(Navigation::Instance()->LastNavigateSceneName(), "GameTable");
  // The replay's target sits at seat 0 and the seats keep their server positions.
  board->Replay(Messages(), 9);
  EXPECT_EQ(At("board.targetUid") + At("board.players[0].uid") + At("board.players[0].orientation") +
                At("board.players[1].uid") + At("board.players[1].orientation"),
            "99253");
}

TEST_F(BoardReplayTest, AJumpOutsideTheStepsOrOutsideAReplayDoesNothing) {
  board->Replay(Messages(), 9);
  const std::string before = Table();
  events.clear();
  for (const char* context : {R"({"step": 10})", R"({"step": -1})"}) {
    SCOPED_TRACE(context);
    Skip(context);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(Keys(), "");
  }
  // Without a "step" the jump goes to the first step.
  Hold(BoardKeys::INITED, 1.0);
  Skip("[2]");
  EXPECT_EQ(BoardTree::StepIndex(), 0);
  EXPECT_EQ(Keys(), "board.inited");
  BoardTree::SetIsReplay(false);
  Skip(R"({"step": 2})");
  EXPECT_EQ(BoardTree::StepIndex(), 0);
  EXPECT_EQ(Keys(), "");
}

TEST_F(BoardReplayTest, AJumpHoldsTheMovesBackButNotTheLossThenBringsTheTableUp) {
  board->Replay(Messages(), 9);
  events.clear();
  Skip(R"({"step": 9})");
  EXPECT_EQ(Keys(), "board.lost board.inited");
  EXPECT_EQ(BoardTree::StepIndex(), 9);
  Hold(BoardKeys::INITED, 1.0);
  Skip(R"({"step": 0})");
  EXPECT_EQ(Keys(), "board.inited");
  EXPECT_EQ(BoardTree::StepIndex(), 0);
  // When the table is up, the loop goes on from the step after the jump.
  runtime.Step(1.0);
  runtime.Step(0.125);
  EXPECT_EQ(BoardTree::StepIndex(), 9);
  EXPECT_EQ(Keys(),
            "board.discarded board.drawn board.discarded board.drawn board.discarded board.declared board.discarded "
            "board.drawn board.lost board.declared board.finished board.state.changed");
}

TEST_F(BoardReplayTest, JumpsBackAndForthGiveTheBoardOfAStraightRun) {
  const std::vector<size_t> jumps = {5, 2, 7, 0, 9, 3, 3, 6};
  std::vector<std::string> straight(kRound.size());
  for (size_t step = 0; step < kRound.size(); ++step) straight[step] = StraightRunTo(step);
  // The table keeps the board where each jump put it.
  Hold(BoardKeys::INITED, 100.0);
  board->Replay(Messages(), 9);
  Skip(R"({"step": 9})");
  EXPECT_EQ(Table(), straight.back());
  for (size_t step : jumps) {
    SCOPED_TRACE(step);
    Skip(R"({"step": )" + std::to_string(step) + "}");
    EXPECT_EQ(Table(), straight[step]);
  }
  // The hand after a jump has each draw once.
  Skip(R"({"step": 8})");
  EXPECT_EQ(At("board.players[0].cards"), "[112,113,114,115,116]");
}

TEST_F(BoardReplayTest, ElementsThatAreNotMessagesAreLeftOutBeforeTheReplayStarts) {
  const std::string straight = StraightRunTo(kRound.size() - 1);
  Store::Root()->Set(BoardKeys::BOARD, MakeObject());
  // 2.6 million elements of every other kind around the recorded messages: as steps of
  // their own they would be applied back to back in this one frame.
  const JsonValue others[] = {JsonValue(7), JsonValue("x"), JsonValue(), JsonValue(MakeArray())};
  const JsonArrayPtr recorded = Messages();
  auto messages = MakeArray();
  messages->reserve(2600000 + kRound.size());
  for (const JsonValue& message : *recorded) {
    for (size_t i = 0; i < 2600000 / kRound.size(); ++i) messages->push_back(others[i % 4]);
    messages->push_back(message);
  }
  const size_t before = log.Lines().size();
  board->Replay(messages, 9);
  EXPECT_EQ(BoardTree::StepCount(), static_cast<int32_t>(kRound.size()));
  EXPECT_EQ(BoardTree::StepIndex(), static_cast<int32_t>(kRound.size()) - 1);
  EXPECT_EQ(Table(), straight);
  std::vector<std::string> warnings;
  std::vector<std::string> steps;
  const auto lines = log.Lines();
  for (size_t i = before; i < lines.size(); ++i) {
    if (lines[i].level == engine::LogLevel::Warning && lines[i].text.starts_with("Board")) {
      warnings.push_back(lines[i].text);
    }
    if (lines[i].text.starts_with("Board replay step processing: ")) steps.push_back(lines[i].text);
  }
  EXPECT_EQ(warnings, std::vector<std::string>{"Board replay: 2600000 elements are not objects and are left out\r\n"});
  // One line per step, as it always read.
  ASSERT_EQ(steps.size(), kRound.size());
  EXPECT_EQ(steps.front(), "Board replay step processing: 0\r\n" + WriteJson((*recorded)[0]) + "\r\n");
}

TEST_F(BoardReplayTest, AReplayHoldsAtMostItsBoundOfSteps) {
  NoTable();
  auto messages = Messages(1);
  // The same message again and again: the board applies a copy of each.
  const JsonValue later = ParseJson(kRound[1]);
  for (size_t i = 0; i < BoardController::MAX_REPLAY_STEPS + 4; ++i) messages->push_back(later);
  board->Replay(messages, 9);
  EXPECT_EQ(BoardTree::StepCount(), static_cast<int32_t>(BoardController::MAX_REPLAY_STEPS));
  ASSERT_FALSE(Warnings().empty());
  EXPECT_EQ(Warnings().front(),
            "Board replay: 5 steps beyond " + std::to_string(BoardController::MAX_REPLAY_STEPS) + " are left out\r\n");
  // The board stops after the first step, as without a table, and the rest is queued in order.
  EXPECT_EQ(BoardTree::StepIndex(), 0);
  EXPECT_EQ(board->Steps().back()->Message, later.Object());
}

TEST_F(BoardReplayTest, LeavingAReplayGoesBackWithoutTellingTheServer) {
  for (const char* scene : {"Lobby", "GameTable", "Loading"}) AddScene(scene);
  ASSERT_NO_FATAL_FAILURE(Online());
  Navigation::Instance()->Navigate("Lobby");
  for (int i = 0; i < 20 && engine::SceneLoader::ActiveSceneName() != "Lobby"; ++i) runtime.Step(0.125);
  board->Replay(Messages(), 9);
  for (int i = 0; i < 40 && engine::SceneLoader::ActiveSceneName() != "GameTable"; ++i) runtime.Step(0.125);
  ASSERT_EQ(Navigation::Instance()->CurrentSceneName(), "GameTable");
  Store::Root()->Do(BoardKeys::LEAVE);
  for (int i = 0; i < 40 && engine::SceneLoader::ActiveSceneName() != "Lobby"; ++i) runtime.Step(0.125);
  EXPECT_EQ(Navigation::Instance()->CurrentSceneName(), "Lobby");
  EXPECT_EQ(Sent(), "");
}

}  // namespace
}  // namespace qemo::test
