/*
 * Checks what goes away at the moment of Destroy and what waits for the end of the frame. Objects
 * and components are marked at once, while OnDisable, OnDestroy and the removal from the tree come
 * at the end of the next or current Step. Routines are stricter: they stop and free their
 * coroutine frames immediately, which the tests see through a counter that each frame raises as it
 * dies. The last test takes down a whole Runtime and checks the order of object callbacks and
 * shutdown hooks.
 */
#include "engine/runtime/routine.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using DestroyTest = EngineTest;

// Counts how many of its copies have been destroyed; a coroutine holding one frees it with
// its frame.
struct FrameTracker {
  explicit FrameTracker(int* freed) : freed_(freed) {}
  // A copy does not count, so only the tracker built from the counter, or the one it was moved
  // into, raises it.
  FrameTracker(const FrameTracker& other) : freed_(other.freed_), counts_(false) {}
  // Moving hands the right to count on. A tracker passed to a coroutine is moved into its frame,
  // and the emptied parameter must not add a second count.
  FrameTracker(FrameTracker&& other) noexcept : freed_(other.freed_), counts_(other.counts_) { other.counts_ = false; }
  ~FrameTracker() {
    if (counts_) ++*freed_;
  }
  int* freed_;
  bool counts_ = true;
};

// Counts before it waits, so one step is taken as soon as the routine starts and one more in each
// frame after that.
Routine Forever([[maybe_unused]] FrameTracker tracker, int* steps) {
  for (;;) {
    ++*steps;
    co_await NextFrame();
  }
}

// Builds a second counting tracker for the inner routine, so stopping this one must free two
// frames.
Routine Nested(FrameTracker tracker, int* steps) { co_await Forever(FrameTracker(tracker.freed_), steps); }

class Watcher : public Component {
 public:
  GameObject* target = nullptr;
  bool sawDestroyed = false;
  bool foundByName = false;

 protected:
  // LateUpdate follows Update, so this sees the target after another component has destroyed it in
  // the same frame. The target is a plain pointer that is not cleared here, so the test that sets
  // it runs a single frame.
  void LateUpdate() override {
    if (!target) return;
    sawDestroyed = target->IsDestroyed();
    foundByName = gameObject()->runtime().Find(target->Name()) == target;
  }
};

class SelfDestroyer : public Component {
 protected:
  void Update() override { gameObject()->runtime().Destroy(gameObject()); }
};

TEST_F(DestroyTest, ADestroyedObjectIsMarkedAtOnceAndRemovedAtTheEndOfTheFrame) {
  GameObject* doomed = runtime.CreateObject("doomed");
  GameObject* child = runtime.CreateObject("child", doomed);
  // Added before the SelfDestroyer, so child.Update still runs before the destruction. LateUpdate
  // is then skipped for the marked objects, which is why it is absent from the expected notes.
  child->AddComponent<Recorder>();
  doomed->AddComponent<SelfDestroyer>();
  auto* watcher = runtime.CreateObject("watcher")->AddComponent<Watcher>();
  watcher->target = doomed;
  Handle<GameObject> handle(doomed);
  Take();

  runtime.Step(0.1);
  EXPECT_TRUE(watcher->sawDestroyed);
  EXPECT_TRUE(watcher->foundByName) << "still in the tree during the frame";
  EXPECT_EQ(Take(), "child.Start child.Update child.OnDisable child.OnDestroy");
  EXPECT_FALSE(handle);
  EXPECT_EQ(runtime.Find("doomed"), nullptr);
  EXPECT_EQ(runtime.Roots().size(), 1u);
}

TEST_F(DestroyTest, ADescendantMovedOutAfterDestroyStillGoes) {
  GameObject* parent = runtime.CreateObject("parent");
  GameObject* child = runtime.CreateObject("child", parent);
  child->AddComponent<Recorder>();
  Take();
  runtime.Destroy(parent);
  // Destroy has already marked the whole subtree, so leaving the parent afterwards does not save
  // the child.
  child->SetParent(nullptr);
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "child.OnDisable child.OnDestroy");
  EXPECT_TRUE(runtime.Roots().empty());
}

TEST_F(DestroyTest, ADestroyedComponentLeavesTheOthersOnItsObject) {
  GameObject* a = runtime.CreateObject("a");
  auto* first = a->AddComponent<Recorder>();
  auto* watcher = a->AddComponent<Watcher>();
  Take();
  runtime.Destroy(first);
  // Lookups skip the component at once, although its callbacks wait for the end of the frame.
  EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(a->GetComponent<Watcher>(), watcher);
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "a.OnDisable a.OnDestroy");
  EXPECT_EQ(a->Components().size(), 1u);
  EXPECT_FALSE(a->IsDestroyed());
}

TEST_F(DestroyTest, RoutinesDieWithTheirHostAndFreeTheirFrames) {
  enum class Kill { Component, Object, Parent, StopAll };
  for (Kill kill : {Kill::Component, Kill::Object, Kill::Parent, Kill::StopAll}) {
    SCOPED_TRACE(static_cast<int>(kill));
    GameObject* parent = runtime.CreateObject("parent");
    // In the Parent case the object is gone by the time of the final Destroy, where a plain
    // pointer would dangle.
    Handle<GameObject> parentHandle(parent);
    GameObject* host = runtime.CreateObject("host", parent);
    auto* component = host->AddComponent<Watcher>();
    int freed = 0, steps = 0, nestedSteps = 0;
    RoutineHandle plain = component->StartRoutine(Forever(FrameTracker(&freed), &steps));
    RoutineHandle nested = component->StartRoutine(Nested(FrameTracker(&freed), &nestedSteps));
    runtime.Step(0.1);
    // One step ran inside StartRoutine and one in the frame.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(nestedSteps, 2);
    switch (kill) {
      case Kill::Component: runtime.Destroy(component); break;
      case Kill::Object: runtime.Destroy(host); break;
      case Kill::Parent: runtime.Destroy(parent); break;
      case Kill::StopAll: component->StopAllRoutines(); break;
    }
    // Checked before the next Step: one frame for the plain routine and two for the nested one.
    EXPECT_EQ(freed, 3) << "outer and inner frames freed at once";
    EXPECT_EQ(plain.State(), RoutineState::Stopped);
    EXPECT_EQ(nested.State(), RoutineState::Stopped);
    runtime.Step(0.1);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(nestedSteps, 2);
    runtime.Destroy(parentHandle.Get());  // unless already gone
    runtime.Step(0.1);
  }
  EXPECT_EQ(runtime.Routines().RunningCount(), 0u);
}

// A running coroutine cannot free its own frame, so the body goes on to its next wait and is
// dropped there. The line after the wait is never reached, and the frame is already freed when
// StartRoutine returns.
Routine DestroyHostThenWait(Component* host, [[maybe_unused]] FrameTracker tracker, bool* continued) {
  host->gameObject()->runtime().Destroy(host);
  co_await NextFrame();
  *continued = true;
}

TEST_F(DestroyTest, ARoutineThatDestroysItsHostEndsAfterThatStep) {
  auto* host = runtime.CreateObject("host")->AddComponent<Watcher>();
  int freed = 0;
  bool continued = false;
  RoutineHandle routine = host->StartRoutine(DestroyHostThenWait(host, FrameTracker(&freed), &continued));
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(routine.State(), RoutineState::Stopped);
  runtime.Step(0.1);
  EXPECT_FALSE(continued);
}

// Builds its own Runtime in an inner scope, as a second one alive at the same time throws.
TEST(RuntimeShutdownTest, DestroysEveryObjectThenRunsTheShutdownHooksOnce) {
  Journal::Get().Take();
  Runtime::OnShutdown([] { Note("early-hook"); });  // before any runtime: runs with the next one
  // Declared outside the scope because the runtime's destructor frees the routine and writes to
  // the counter.
  int freed = 0, steps = 0;
  {
    Runtime runtime;
    EXPECT_EQ(Runtime::Current(), &runtime);
    EXPECT_THROW(Runtime(), std::logic_error);
    GameObject* a = runtime.CreateObject("a");
    a->AddComponent<Recorder>();
    GameObject* kept = runtime.CreateObject("kept");
    // Being kept across loads does not spare an object at shutdown.
    runtime.DontDestroyOnLoad(kept);
    runtime.CreateObject("kept-child", kept)->AddComponent<Recorder>();
    a->StartRoutine(Forever(FrameTracker(&freed), &steps));
    Runtime::OnShutdown([] { Note("hook"); });
    Journal::Get().Take();
  }
  EXPECT_EQ(Journal::Get().Take(), "a.OnDisable a.OnDestroy kept-child.OnDisable kept-child.OnDestroy early-hook hook");
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(Runtime::Current(), nullptr);
  { Runtime again; }
  // The hooks were used up by the first runtime, so the second one ends without a note.
  EXPECT_EQ(Journal::Get().Take(), "");
}

}  // namespace
}  // namespace qemo::engine::test
