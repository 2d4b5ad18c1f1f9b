/*
 * Runs coroutines on a host component and checks when they resume within a frame and how they end.
 * A started routine runs at once up to its first wait; later steps happen as the test advances the
 * runtime with Step. The coroutines and the host's Recorder write to the same notes, so one string
 * from Take shows a routine's place between Update and LateUpdate. Handles report whether a
 * routine is running, finished, failed or stopped, and failures are also counted in the log.
 */
#include <memory>
#include <stdexcept>

#include "core/operation.h"
#include "engine/runtime/routine.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

class RoutineTest : public EngineTest {
 protected:
  RoutineTest() {
    host = runtime.CreateObject("host")->AddComponent<Recorder>();
    // Gets the host's Start over with, and Take drops its notes, so that the tests see only plain
    // frames.
    runtime.Step(0.1);  // Start is behind us
    Take();
  }
  Component* host;
};

// Ends count frames after its start: Steps(2) notes step1 at once, step2 in the first frame and
// done in the second.
Routine Steps(int count) {
  for (int i = 1; i <= count; ++i) {
    Note("step" + std::to_string(i));
    co_await NextFrame();
  }
  Note("done");
}

TEST_F(RoutineTest, TheFirstStepRunsAtOnceAndNextFrameWaitsForTheRoutinePhase) {
  RoutineHandle handle = host->StartRoutine(Steps(2));
  EXPECT_EQ(Take(), "step1");
  EXPECT_EQ(handle.State(), RoutineState::Running);
  runtime.Step(0.1);
  // Waiting routines resume after Update and before LateUpdate.
  EXPECT_EQ(Take(), "host.Update step2 host.LateUpdate");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "host.Update done host.LateUpdate");
  EXPECT_EQ(handle.State(), RoutineState::Finished);
  EXPECT_TRUE(handle.Done());
}

Routine EndOfFrameTwice() {
  co_await EndOfFrame();
  Note("end1");
  // Awaited while a frame is ending, this must wait for the end of the next frame and not complete
  // in the same one.
  co_await EndOfFrame();
  Note("end2");
}

TEST_F(RoutineTest, EndOfFrameComesAfterLateUpdateOncePerFrame) {
  host->StartRoutine(EndOfFrameTwice());  // between frames: the next frame's end
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "host.Update host.LateUpdate end1");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "host.Update host.LateUpdate end2");
}

Routine Timed(bool real, double seconds) {
  if (real) {
    co_await WaitRealSeconds(seconds);
  } else {
    co_await WaitSeconds(seconds);
  }
  Note("elapsed");
}

TEST_F(RoutineTest, TimedWaitsFollowScaledOrRealTime) {
  struct Case {
    bool real;
    double scale;
    double frameLength;
    int frames;
  };
  // At scale 0.5 a 0.25 frame adds 0.125 scaled seconds, so one second takes 8 frames, while a
  // real wait still takes 4 and even runs at scale 0. The 0.1 frames check that rounding in the
  // sum costs no extra frame.
  const Case cases[] = {
      {false, 1.0, 0.25, 4}, {false, 0.5, 0.25, 8}, {false, 1.0, 0.1, 10},
      {true, 1.0, 0.25, 4},  {true, 0.5, 0.25, 4},  {true, 0.0, 0.1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "real " << c.real << " scale " << c.scale << " frame " << c.frameLength);
    runtime.SetTimeScale(c.scale);
    RoutineHandle handle = host->StartRoutine(Timed(c.real, 1.0));
    int frames = 0;
    // The limit turns a wait that does not end into a failed count instead of a hanging test.
    while (!handle.Done() && frames < 100) {
      runtime.Step(c.frameLength);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    Take();
  }
}

Routine Inner(int* frame, Runtime* runtime) {
  Note("inner1");
  co_await NextFrame();
  Note("inner2");
  *frame = static_cast<int>(runtime->FrameCount());
}

Routine Outer(int* innerEnd, int* outerContinued, Runtime* runtime) {
  Note("outer1");
  // Awaiting starts the inner routine at once, so inner1 is noted before the first frame.
  co_await Inner(innerEnd, runtime);
  *outerContinued = static_cast<int>(runtime->FrameCount());
  Note("outer2");
}

TEST_F(RoutineTest, AnAwaitedRoutineRunsToItsEndBeforeTheOuterContinuesInTheSameStep) {
  int innerEnd = 0, outerContinued = 0;
  host->StartRoutine(Outer(&innerEnd, &outerContinued, &runtime));
  EXPECT_EQ(Take(), "outer1 inner1");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "host.Update inner2 outer2 host.LateUpdate");
  // Both stored frame numbers match: the outer routine loses no frame when the inner one ends.
  EXPECT_EQ(innerEnd, outerContinued);
}

Routine Failing() {
  co_await NextFrame();
  throw std::runtime_error("inner broke");
}

// The exception of the awaited routine surfaces at the co_await, where an ordinary catch can
// handle it or pass it on.
Routine AwaitsFailing(bool catchIt) {
  try {
    co_await Failing();
  } catch (const std::runtime_error&) {
    if (!catchIt) throw;
    Note("caught");
  }
  Note("after");
}

TEST_F(RoutineTest, AFailureInAnInnerRoutineEndsTheOuterAndIsLoggedOnce) {
  RoutineHandle failing = host->StartRoutine(AwaitsFailing(false));
  RoutineHandle catching = host->StartRoutine(AwaitsFailing(true));
  RoutineHandle bystander = host->StartRoutine(Steps(3));
  Take();
  runtime.Step(0.1);
  // The routines resume in the order they were started, and the failing first one does not keep
  // the other two from their step.
  EXPECT_EQ(Take(), "host.Update caught after step2 host.LateUpdate");
  EXPECT_EQ(failing.State(), RoutineState::Failed);
  EXPECT_EQ(catching.State(), RoutineState::Finished);
  // The rethrown error passes through two routines but is logged once, and the caught one is not
  // logged.
  EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
  EXPECT_EQ(log.Count(LogLevel::Exception, "inner broke"), 1u);
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "host.Update step3 host.LateUpdate");
}

// The co_return is never reached, but it makes this function a coroutine. Without it the throw
// would happen in the plain call, before StartRoutine could take charge of it.
Routine ThrowsAtOnce() {
  throw std::runtime_error("first step broke");
  co_return;
}

TEST_F(RoutineTest, AFailureInTheFirstStepDoesNotReachTheStarter) {
  RoutineHandle handle;
  EXPECT_NO_THROW(handle = host->StartRoutine(ThrowsAtOnce()));
  EXPECT_EQ(handle.State(), RoutineState::Failed);
  EXPECT_EQ(log.Count(LogLevel::Exception, "first step broke"), 1u);
}

Routine Conditions(bool* flag) {
  co_await WaitUntil([flag] { return *flag; });
  Note("until");
  // The flag that ended the first wait is still true, so this second one holds until the test
  // clears it.
  co_await WaitWhile([flag] { return *flag; });
  Note("while");
}

TEST_F(RoutineTest, ConditionsAreTestedAtOnceAndThenEveryFrame) {
  bool flag = true;
  host->StartRoutine(Conditions(&flag));
  EXPECT_EQ(Take(), "until") << "already true: no wait";
  runtime.Step(0.1);
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "host.Update host.LateUpdate host.Update host.LateUpdate");
  // Nothing happens at the change itself; the condition is tested again in the next frame's
  // routine phase.
  flag = false;
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "host.Update while host.LateUpdate");
}

// A predicate holding a shared pointer, named before it is awaited: the capture lives
// exactly as long as the wait.
Routine WaitsOnSharedState(std::shared_ptr<bool> ready) {
  auto isReady = [ready] { return *ready; };
  co_await WaitUntil(isReady);
  Note("ready");
}

TEST_F(RoutineTest, APredicateKeepsItsCapturesForTheWait) {
  auto ready = std::make_shared<bool>(false);
  host->StartRoutine(WaitsOnSharedState(ready));
  runtime.Step(0.1);
  // One reference belongs to the test, so a higher count means that the suspended routine still
  // holds the flag.
  EXPECT_GT(ready.use_count(), 1) << "the waiting routine holds the state";
  *ready = true;
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "host.Update host.LateUpdate host.Update ready host.LateUpdate");
  // Back to exactly one: a missed release would leave more, and a double one would leave fewer.
  EXPECT_EQ(ready.use_count(), 1) << "released once, when the routine ended";
}

// Having a Done method is enough to be awaited; no base class is needed.
struct FakeOperation {
  bool done = false;
  bool Done() const { return done; }
};

Routine AwaitOperations(std::shared_ptr<Operation> operation, FakeOperation* fake) {
  co_await operation;
  Note("operation");
  // A raw pointer does not keep its target alive, so the object must outlast the wait.
  co_await fake;
  Note("fake");
}

TEST_F(RoutineTest, OperationLikeTargetsAreAwaitedUntilDone) {
  auto operation = std::make_shared<Operation>();
  FakeOperation fake;
  host->StartRoutine(AwaitOperations(operation, &fake));
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "host.Update host.LateUpdate");
  // Both targets are finished before the step, so the routine passes both waits in one frame.
  operation->SetState(OperationState::Successful);
  fake.done = true;
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "host.Update operation fake host.LateUpdate") << "a finished target is not waited for";
}

TEST_F(RoutineTest, StoppingOneRoutineLeavesTheOthers) {
  RoutineHandle stopped = host->StartRoutine(Steps(3));
  RoutineHandle kept = host->StartRoutine(Steps(3));
  Take();
  host->StopRoutine(stopped);
  runtime.Step(0.1);
  // Only one step2 appears, from the routine that was kept. The handle picks out one of two
  // otherwise equal routines.
  EXPECT_EQ(Take(), "host.Update step2 host.LateUpdate");
  EXPECT_EQ(stopped.State(), RoutineState::Stopped);
  EXPECT_EQ(kept.State(), RoutineState::Running);
}

TEST_F(RoutineTest, ADestroyedHostStartsNothing) {
  runtime.Destroy(host);
  // The handle comes back already stopped and no step1 is noted, so the body is not entered at
  // all.
  RoutineHandle handle = host->StartRoutine(Steps(1));
  EXPECT_EQ(handle.State(), RoutineState::Stopped);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot start on destroyed"), 1u);
}

Routine FailingCondition() {
  // The predicate is tested once before any waiting, so this throws during StartRoutine and is
  // recorded as the routine's failure.
  co_await WaitUntil([] () -> bool { throw std::runtime_error("bad condition"); });
}

TEST_F(RoutineTest, AFailingConditionEndsItsRoutine) {
  RoutineHandle handle = host->StartRoutine(FailingCondition());
  EXPECT_EQ(handle.State(), RoutineState::Failed) << "tested at once, inside the routine";
  EXPECT_EQ(log.Count(LogLevel::Exception, "bad condition"), 1u);
}

}  // namespace
}  // namespace qemo::engine::test
