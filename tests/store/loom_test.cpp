/*
 * Steps a runtime frame by frame and checks which queued actions the main-thread runner calls, in
 * what order and with what elapsed time. The fixture makes the runner up front, so a worker thread
 * can queue at once, and every test starts with an empty journal. Actions append to that journal
 * while Step runs; Take returns the joined names and empties it, so each check covers just what
 * happened since the previous one. Time moves with the steps, apart from the wall clock, which one
 * test shifts by hand.
 */
#include "store/loom.h"

#include <gtest/gtest.h>

#include "support/call_journal.h"

#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"

namespace qemo {
namespace {

class LoomTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the runtime is already current when the runner
  // is made.
  LoomTest() { Loom::Instantiate(); }
  engine::Runtime runtime;
  engine::LogCapture log;
  test::CallJournal calls;
};

TEST_F(LoomTest, ActionsQueuedFromAWorkerRunNextFrameInOrderOnTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  bool allOnMain = true;
  std::thread worker([&] {
    for (const char* name : {"a", "b", "c"}) {
      Loom::InvokeOnMainThread([&, name] {
        calls.push_back(name);
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
      });
    }
  });
  // Joining first means all three actions are queued before the frame, and the empty journal then
  // shows that queueing by itself runs nothing.
  worker.join();
  EXPECT_EQ(calls.Take(), "");
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "a b c");
  EXPECT_TRUE(allOnMain);
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "");
}

TEST_F(LoomTest, ActionsQueuedDuringThePass) {
  Loom::InvokeOnMainThread([&] {
    calls.push_back("first");
    Loom::InvokeOnMainThread([&] { calls.push_back("same pass"); });
    Loom::InvokeOnMainThread([&] { calls.push_back("a second later"); }, 1.0f);
  });
  int updated = Loom::Updated([&] {
    calls.push_back("updated");
    Loom::InvokeOnMainThread([&] { calls.push_back("from updated"); });
  });
  // An undelayed action queued by another joins the running pass. Updated handlers come after the
  // actions, so what they queue waits for the next frame.
  runtime.Step(0.25);
  EXPECT_EQ(calls.Take(), "first same pass updated");
  // Without this the handler would run again in the next frame and queue one more action.
  Loom::RemoveHandler(updated);
  runtime.Step(0.25);
  EXPECT_EQ(calls.Take(), "from updated");
  runtime.Step(0.25);
  runtime.Step(0.25);
  EXPECT_EQ(calls.Take(), "");
  runtime.Step(0.25);  // 1.0 s after the queueing pass
  EXPECT_EQ(calls.Take(), "a second later");
}

TEST_F(LoomTest, CancellingDuringThePassKeepsItsPlace) {
  // Captured by reference because the canceller is queued before this id exists; it is filled in
  // before the frame runs.
  int32_t next = 0;
  int32_t before = Loom::InvokeOnMainThread([&] { calls.push_back("before"); });
  Loom::InvokeOnMainThread([&] {
    calls.push_back("canceller");
    Loom::CancelInvoke(before);  // already ran: nothing happens
    Loom::CancelInvoke(next);
  });
  next = Loom::InvokeOnMainThread([&] { calls.push_back("cancelled"); });
  Loom::InvokeOnMainThread([&] { calls.push_back("after"); });
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "before canceller after");
}

TEST_F(LoomTest, CancellingAnEarlierRepeatingActionDoesNotSkipTheNextOne) {
  // Interval 0 makes it due every frame. It sits ahead of the canceller, so removing it shifts the
  // entries behind, and "behind" must still get its turn in the same pass.
  int32_t repeating = Loom::InvokeRepeatedly([&](float) { calls.push_back("repeat"); }, 0.0f);
  Loom::InvokeOnMainThread([&] {
    calls.push_back("canceller");
    Loom::CancelInvoke(repeating);
  });
  Loom::InvokeOnMainThread([&] { calls.push_back("behind"); });
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "repeat canceller behind");
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "");
}

TEST_F(LoomTest, CancelWithoutAQueuedActionDoesNothing) {
  Loom::InvokeOnMainThread([&] { calls.push_back("kept"); });
  Loom::CancelInvoke(0);
  Loom::CancelInvoke(123456);
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "kept");
}

TEST_F(LoomTest, RepeatingActionsGetTheAccumulatedTime) {
  std::vector<float> got;
  Loom::InvokeRepeatedly([&](float elapsed) { got.push_back(elapsed); }, 1.0f);
  // The calls fall on frames 1, 5 and 9. The 0.2 above the interval is handed over, not carried
  // on; a carried 0.2 would bring the second repeat forward to frame 8.
  for (int i = 0; i < 9; ++i) runtime.Step(0.3);
  // First due frame: interval plus that frame; then every fourth frame with 1.2.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_FLOAT_EQ(got[0], 1.3f);
  EXPECT_NEAR(got[1], 1.2f, 1e-5);
  EXPECT_NEAR(got[2], 1.2f, 1e-5);
}

TEST_F(LoomTest, RepeatingActionWithADelayStartsWhenDueAndStopsWhenItCancelsItself) {
  int32_t id = 0;
  std::vector<float> got;
  // Interval 2, delay 1. The lambda takes the id by reference, since it is assigned only when the
  // call returns.
  id = Loom::InvokeRepeatedly(
      [&](float elapsed) {
        got.push_back(elapsed);
        if (got.size() == 2) Loom::CancelInvoke(id);
      },
      2.0f, 1.0f);
  runtime.Step(0.5);
  EXPECT_TRUE(got.empty());
  runtime.Step(0.5);  // due now: called with 2 + 0.5
  EXPECT_EQ(got, std::vector<float>{2.5f});
  for (int i = 0; i < 3; ++i) runtime.Step(0.5);
  EXPECT_EQ(got.size(), 1u);
  runtime.Step(0.5);  // 2.0 accumulated since the last call
  EXPECT_EQ(got, (std::vector<float>{2.5f, 2.0f}));
  const int count = static_cast<int>(got.size());
  // Five more seconds would hold two further calls if cancelling from inside the action had not
  // worked.
  for (int i = 0; i < 10; ++i) runtime.Step(0.5);
  EXPECT_EQ(static_cast<int>(got.size()), count);
}

TEST_F(LoomTest, AFailingActionEndsThePassAndSkipsUpdatedOnce) {
  int updates = 0;
  Loom::Updated([&] { ++updates; });
  Loom::InvokeOnMainThread([&] { calls.push_back("one"); });
  Loom::InvokeOnMainThread([&] { throw std::runtime_error("broken action"); });
  Loom::InvokeOnMainThread([&] { calls.push_back("three"); });
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "one");
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Exception, "broken action"), 1u);
  // The throwing action has to be out of the queue by now, or it would end this pass too before
  // "three" is reached.
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "three");
  EXPECT_EQ(updates, 1);
}

TEST_F(LoomTest, DelaysFollowTheSteadyClockAndDatesTheWallClock) {
  Loom::InvokeOnMainThread([&] { calls.push_back("delay"); }, 10.0f);
  DateTime due = runtime.Now();
  due.ticks += 10 * DateTime::kTicksPerSecond;
  Loom::InvokeOnMainThread([&] { calls.push_back("date"); }, due);
  // The user sets the device clock an hour ahead: the date is due, the delay is not.
  runtime.OffsetWallClock(3600);
  runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "date");
  runtime.OffsetWallClock(-7200);
  // With the step above this makes 99 frames, 9.9 seconds. The wall clock now lies behind its
  // starting point, which must not put the delay off.
  for (int i = 0; i < 98; ++i) runtime.Step(0.1);
  EXPECT_EQ(calls.Take(), "");
  runtime.Step(0.1);  // ten seconds of frames after the queueing
  EXPECT_EQ(calls.Take(), "delay");
}

TEST_F(LoomTest, FocusAndPauseReachTheirSubscribers) {
  Loom::ApplicationFocused([&](bool focused) { calls.push_back(focused ? "focus" : "blur"); });
  Loom::ApplicationPaused([&](bool paused) { calls.push_back(paused ? "pause" : "resume"); });
  runtime.SetFocus(false);
  runtime.SetPause(true);
  runtime.SetPause(false);
  runtime.SetFocus(true);
  // No Step was needed: the subscribers are called from within SetFocus and SetPause.
  EXPECT_EQ(calls.Take(), "blur pause resume focus");
}

TEST_F(LoomTest, TheInstanceIsOnePersistentObjectNamedAfterItsClass) {
  Loom* first = Loom::Instance();
  EXPECT_EQ(Loom::Instance(), first);
  EXPECT_EQ(first->gameObject()->Name(), "Loom");
  runtime.ClearScene();
  runtime.Step(0.1);
  // Comparing with the old pointer rules out a runner that was destroyed and quietly made again.
  EXPECT_EQ(Loom::Instance(), first);
  EXPECT_FALSE(first->IsDestroyed());
  EXPECT_EQ(runtime.Find("Loom"), first->gameObject());
}

}  // namespace
}  // namespace qemo

namespace qemo {
namespace {

TEST_F(LoomTest, CancellingTheEarliestTimerNeitherStallsNorHastensTheOthers) {
  int32_t first = Loom::InvokeOnMainThread([&] { calls.push_back("1s"); }, 1.0f);
  Loom::InvokeOnMainThread([&] { calls.push_back("2s"); }, 2.0f);
  Loom::InvokeOnMainThread([&] { calls.push_back("3s"); }, 3.0f);
  Loom::CancelInvoke(first);
  std::vector<std::string> seen;
  for (int frame = 1; frame <= 6; ++frame) {
    runtime.Step(0.5);
    if (frame == 1) Loom::InvokeOnMainThread([&] { calls.push_back("late 1s"); }, 1.0f);
    std::string now = calls.Take();
    if (!now.empty()) seen.push_back(std::to_string(frame) + ":" + now);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3:late 1s", "4:2s", "6:3s"}));
}

}  // namespace
}  // namespace qemo
