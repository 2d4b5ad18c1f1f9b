/*
 * Checks how table updates and actions become numbered steps on the board: which are applied,
 * dropped, queued or held, and when the board asks the server to sync. Messages form a chain, each
 * naming its own push count and the one before it. Update and Act feed them in, and the tests read
 * the outcome from BoardTree, the captured warnings and the recorded events. Hold keeps an event
 * running so that later steps pile up behind it. The timer tests advance the clock with
 * runtime.Step in frames of 0.125 s, 80 of them making ten seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_controller.h"
#include "board/board_fixture.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "board/step_queue.h"
#include "content/navigation.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_loader.h"
#include "store/store_path.h"

namespace qemo {
namespace {

class BoardStepsTest : public test::BoardTest {
 protected:
  // A table update of the viewing user's counts; "init" makes it initial.
  static std::string Message(int current, int last, bool init = false) {
    // Message(11, 10) is a push with count 11 that follows 10. An initial one also brings the room
    // id "r1".
    return std::string("{") + (init ? R"("init": true, "id": "r1", )" : "") + Counts(current, last) + "}";
  }
  // Returns just the JSON of the sync events, in order. It empties the whole event list, so other
  // events must be checked before calling it.
  std::vector<std::string> Syncs() {
    std::vector<std::string> syncs;
    for (const std::string& e : events) {
      // The extra one skips the space between the key and its JSON.
      if (e.starts_with(BoardKeys::SYNC)) syncs.push_back(e.substr(std::string(BoardKeys::SYNC).size() + 1));
    }
    events.clear();
    return syncs;
  }
  void EnterScene(const std::string& name) {
    engine::BuiltinResources::Add(engine::ResourceKind::Scene, name, ParseJson(R"({"roots": [{"name": "r"}]})"));
    Navigation::Instance()->Navigate(name);
    // Gives up after 20 frames, 2.5 s; the assertion then reports the scene that did not come up.
    for (int i = 0; i < 20 && engine::SceneLoader::ActiveSceneName() != name; ++i) runtime.Step(0.125);
    ASSERT_EQ(Navigation::Instance()->CurrentSceneName(), name);
  }
  ~BoardStepsTest() override { engine::BuiltinResources::Reset(); }
};

// Expected when a message has no usable entry for the viewing user, even if it has entries for
// others.
constexpr const char* NO_COUNT = "Board push count: message do not have push count\r\n";

// Runs short push sequences against a fresh board and compares the applied count, the number of
// steps, the warnings and the sync requests. Held messages count as steps but do not move the push
// count.
TEST_F(BoardStepsTest, PushCountsDecideWhatIsAppliedDroppedOrHeld) {
  struct Case {
    const char* name;
    std::vector<std::string> pushes;
    int pushCount;
    int stepCount;
    std::vector<std::string> warnings;
    std::vector<std::string> syncs;
  };
  // In the filled gap, 12 names 11 as its predecessor while the board is at 10, so it is held and
  // a sync goes out; 11 then fits and 12 follows, giving count 12 and three steps. In the last
  // case 13 and then 12 arrive but 11 never does: the count stays 10, all three are kept, and each
  // arrival brings a warning and a sync.
  const Case cases[] = {
      {"the first message is not initial", {Message(5, 4)}, 0, 0,
       {"Board push count: message(5) has been receiving, but initial message hasn't received\r\n"}, {}},
      {"no push counts, even initial", {R"({"init": true, "id": "r1"})"}, 0, 0, {NO_COUNT}, {}},
      {"entries of other users only",
       {R"({"init": true, "pushCounts": [{"uid": 4, "current": 1, "last": 0}, {"current": 1}]})"}, 0, 0, {NO_COUNT}, {}},
      {"an initial message resets whatever the count", {Message(40, 0, true), Message(41, 40), Message(3, 0, true)}, 3,
       1, {}, {}},
      {"a late message", {Message(15, 0, true), Message(14, 13)}, 15, 1,
       {"Board push count: message(14) <= current(15)\r\n"}, {}},
      {"a gap is held and filled", {Message(10, 0, true), Message(12, 11), Message(11, 10)}, 12, 3,
       {"Board push count: previous(11) of message != current(10)\r\n"}, {R"({"forced":false,"pushCount":10})"}},
      {"a gap asks again at every try", {Message(10, 0, true), Message(13, 12), Message(12, 11)}, 10, 3,
       {"Board push count: previous(12) of message != current(10)\r\n",
        "Board push count: previous(11) of message != current(10)\r\n"},
       {R"({"forced":false,"pushCount":10})", R"({"forced":false,"pushCount":10})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Steps and push count are reset separately; a count left from the previous case would decide
    // how the first message is judged. The log and events are emptied last, so nothing the resets
    // cause is compared.
    board->InitSteps();
    BoardTree::SetPushCount(0);
    log.Clear();
    events.clear();
    for (const std::string& push : c.pushes) Update(push);
    EXPECT_EQ(BoardTree::PushCount(), c.pushCount);
    EXPECT_EQ(BoardTree::StepCount(), c.stepCount);
    // The number published in the tree must agree with the board's own list.
    EXPECT_EQ(static_cast<int>(board->Steps().size()), c.stepCount);
    EXPECT_EQ(Warnings(), c.warnings);
    EXPECT_EQ(Syncs(), c.syncs);
  }
}

TEST_F(BoardStepsTest, AnInitialMessageBecomesStepZeroWithTheRoomId) {
  Update(Message(3, 0, true));
  EXPECT_EQ(BoardTree::StepIndex(), 0);
  EXPECT_TRUE(BoardTree::Active());
  EXPECT_EQ(At("board.id"), R"("r1")");
  EXPECT_EQ(At("board.targetUid"), "9");
  EXPECT_EQ(At("board.isReplay"), "false");
  // The inited event has to be the first one recorded.
  EXPECT_TRUE(Events().starts_with("board.inited {"));
}

TEST_F(BoardStepsTest, ACopyQueuedBehindARunningEventIsDropped) {
  // Two seconds match the 16 frames stepped further down; a longer hold would leave the second
  // step waiting at the final checks.
  Hold(BoardKeys::INITED, 2);
  Update(Message(10, 0, true));
  Update(Message(11, 10));
  Update(Message(11, 10));
  // The board is still at 10, so the copy passes both count tests: 11 is newer and its predecessor
  // fits. It is the comparison with the queued steps that drops it.
  EXPECT_EQ(Warnings(), std::vector<std::string>{"board push count: message(11) has been in the _steps.\r\n"});
  EXPECT_EQ(BoardTree::StepIndex(), 0);
  EXPECT_EQ(BoardTree::StepCount(), 2);
  // The event's end releases the queued step.
  for (int i = 0; i < 16; ++i) runtime.Step(0.125);
  EXPECT_EQ(BoardTree::StepIndex(), 1);
  EXPECT_EQ(BoardTree::PushCount(), 11);
}

TEST_F(BoardStepsTest, WithNoTableListeningTheBoardStopsAfterTheStep) {
  // The fixture is itself the listener that stands for the table, so removing it leaves the board
  // with nobody to process a step. The next push is still stored, giving two steps, but the index
  // stays at 0.
  Store::Root()->Unregister(this);
  Update(Message(1, 0, true));
  EXPECT_TRUE(board->NoProcessor());
  Update(Message(2, 1));
  EXPECT_EQ(BoardTree::StepIndex(), 0);
  EXPECT_EQ(BoardTree::StepCount(), 2);
  // A new initial message starts over and is applied.
  Update(Message(7, 0, true));
  EXPECT_EQ(BoardTree::StepIndex(), 0);
  // The count jumps from 1 to 7 because an initial message replaces the waiting steps instead of
  // continuing their chain.
  EXPECT_EQ(BoardTree::PushCount(), 7);
}

// With user id 0 the update waits without a warning. The action is judged at once, finds no entry
// for the current user and is dropped, which gives the single warning.
TEST_F(BoardStepsTest, TableUpdatesWaitForTheLoginAndActionsDoNot) {
  Store::Root()->Set(StorePath::USER_ID, 0);
  Update(Message(3, 0, true));
  Act(Message(4, 3));
  for (int i = 0; i < 4; ++i) runtime.Step(0.125);
  EXPECT_EQ(BoardTree::StepCount(), 0);
  EXPECT_EQ(Warnings(), std::vector<std::string>{NO_COUNT});
  Store::Root()->Set(StorePath::USER_ID, USER);
  // One frame after the login is enough for the waiting update to be applied.
  runtime.Step(0.125);
  EXPECT_EQ(BoardTree::StepIndex(), 0);
  EXPECT_EQ(BoardTree::PushCount(), 3);
  EXPECT_EQ(At("board.targetUid"), "9");
}

// Count 8 with no initial message before it is dropped, yet replay mode is off and the target is
// the viewing user again. The switch therefore does not depend on the message being accepted.
TEST_F(BoardStepsTest, ATableUpdateEndsReplayModeEvenWhenDropped) {
  BoardTree::SetIsReplay(true);
  BoardTree::SetTargetUid(1234);
  Update(Message(8, 7));
  EXPECT_EQ(At("board.isReplay"), "false");
  EXPECT_EQ(At("board.targetUid"), "9");
  EXPECT_EQ(BoardTree::StepCount(), 0);
}

TEST_F(BoardStepsTest, ActionsDuringAReplayAreAppendedWithoutChecks) {
  BoardTree::SetIsReplay(true);
  // This message has no push counts, which outside a replay would cost it a warning and its place.
  Act(R"({"action": {"type": "chat"}})");
  EXPECT_EQ(BoardTree::StepCount(), 1);
  EXPECT_TRUE(Warnings().empty());
}

// The chain is 20, 21, 22, 23, then 25 with 24 missing. The request names 23, the end of the
// unbroken part, although 22 is still held by its event and 23 has not been applied.
TEST_F(BoardStepsTest, TenSilentSecondsInTheTableSceneAskForWhatFollowsTheHeldChain) {
  EnterScene(BoardKeys::GAME_TABLE_SCENE_NAME);
  Update(Message(20, 0, true));
  Update(Message(21, 20));
  // Holds far longer than the 20 s this test runs, so 22 cannot finish in between.
  Hold(BoardKeys::STATE_CHANGED, 100);
  Update(R"({"controls": {"playingState": 30}, )" + Counts(22, 21) + "}");
  Update(Message(23, 22));  // queued behind the held step
  Update(Message(25, 24));  // after a gap
  events.clear();
  // 9.875 s after the last accepted push, then 10 s.
  for (int i = 0; i < 79; ++i) runtime.Step(0.125);
  EXPECT_EQ(Syncs(), std::vector<std::string>{});
  // The 80th frame completes the ten seconds; the 79 before it make 9.875 s and must stay silent.
  runtime.Step(0.125);
  EXPECT_EQ(Syncs(), std::vector<std::string>{R"({"forced":false,"pushCount":23})"});
  // And again every 10 s while nothing is accepted.
  for (int i = 0; i < 80; ++i) runtime.Step(0.125);
  EXPECT_EQ(Syncs(), std::vector<std::string>{R"({"forced":false,"pushCount":23})"});
}

TEST_F(BoardStepsTest, TheTimerAsksForAnInitialMessageWhileNothingIsApplied) {
  EnterScene(BoardKeys::GAME_TABLE_SCENE_NAME);
  // Keeps the first inited event running past the end of the test, so the second initial message
  // cannot be applied.
  Hold(BoardKeys::INITED, 100);
  Update(Message(1, 0, true));
  // A new initial message resets the steps and waits behind the held event: not active.
  Update(Message(2, 0, true));
  // The forced request is expected only in this state, so it is checked before time runs.
  ASSERT_FALSE(BoardTree::Active());
  events.clear();
  for (int i = 0; i < 80; ++i) runtime.Step(0.125);
  // With nothing applied there is no count to continue from, so the request is forced and carries
  // 0.
  EXPECT_EQ(Syncs(), std::vector<std::string>{R"({"forced":true,"pushCount":0})"});
}

TEST_F(BoardStepsTest, OutsideTheTableSceneTheTimerFiresOnceAndSendsNothing) {
  EnterScene("SyGameTable");
  Update(Message(1, 0, true));
  // 240 frames are 30 s, three full periods, without a single sync in this scene.
  for (int i = 0; i < 240; ++i) runtime.Step(0.125);
  EXPECT_EQ(Syncs(), std::vector<std::string>{});
}

TEST_F(BoardStepsTest, ADroppedMessageStartsNoTimer) {
  EnterScene(BoardKeys::GAME_TABLE_SCENE_NAME);
  Update(Message(5, 4));
  // 12.5 s is well past the ten seconds at which an accepted message would have led to a sync.
  for (int i = 0; i < 100; ++i) runtime.Step(0.125);
  EXPECT_EQ(Syncs(), std::vector<std::string>{});
}

TEST_F(BoardStepsTest, TheStepLineNamesTheIndexAndTheMessageAsReceived) {
  Update(Message(3, 0, true));
  // The expected text breaks off after pushCounts, so it pins the step index and the order of the
  // first members but not the counts themselves.
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "Board step processing: 0\r\n{\"init\":true,\"id\":\"r1\",\"pushCounts\":"),
            1u);
}

// Covers loosely typed input. A uid of 9.0 matches 9, a last of 6.4 becomes 6, and init counts as
// true for 1 and false for 0. The bare 7 in the list is skipped and an id that is not a string is
// ignored. A pushCounts that is not a list gives -1, meaning no count, whereas an entry whose
// current is too large for an int, like 1e12, gives 0.
TEST_F(BoardStepsTest, ParseStepReadsTheViewingUsersEntry) {
  struct Case {
    const char* message;
    int pushCount;
    int previous;
    bool initial;
    const char* id;
  };
  const Case cases[] = {
      {R"({"id": "a", "init": 1, "pushCounts": [{"uid": 9.0, "current": 7, "last": 6.4}]})", 7, 6, true, "a"},
      {R"({"id": 5, "init": 0, "pushCounts": [7, {"uid": 9, "current": 2}]})", 2, 0, false, nullptr},
      {R"({"pushCounts": {"uid": 9, "current": 2}})", -1, 0, false, nullptr},
      {R"({"pushCounts": [{"uid": 9, "current": 1e12, "last": "x"}]})", 0, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    StepPtr step = StepQueue::ParseStep(StepType::Updated, ParseJsonObject(c.message));
    EXPECT_EQ(step->PushCount, c.pushCount);
    EXPECT_EQ(step->PreviousPushCount, c.previous);
    EXPECT_EQ(step->Initial, c.initial);
    // A null id in the table stands for a step without an id; both sides turn it into "none" so
    // they can be compared.
    EXPECT_EQ(step->Id.value_or("none"), c.id ? c.id : "none");
  }
}

}  // namespace
}  // namespace qemo
