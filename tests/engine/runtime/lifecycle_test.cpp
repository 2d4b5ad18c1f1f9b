/*
 * Fixes the order in which a frame calls components, routines and hooks, and what happens when one
 * of them fails. Each callback leaves a note in a shared journal, and Take() returns the notes
 * since the last call and empties it, so a bare Take() discards those made during setup. Awake,
 * OnEnable and OnDisable happen inside the call that causes them, whereas Start, Update,
 * LateUpdate and the removal of destroyed objects need a Step. Exceptions from updates and hooks
 * end up in the log and do not stop the frame.
 */
#include <stdexcept>

#include "engine/runtime/routine.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, CallbacksComeInLifeCycleOrder) {
  GameObject* a = runtime.CreateObject("a");
  auto* recorder = a->AddComponent<Recorder>();
  EXPECT_EQ(Take(), "a.Awake a.OnEnable");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "a.Start a.Update a.LateUpdate");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "a.Update a.LateUpdate");

  recorder->SetEnabled(false);
  EXPECT_EQ(Take(), "a.OnDisable");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "");
  recorder->SetEnabled(true);
  // Turning the object off and on repeats OnDisable and OnEnable but not Awake.
  a->SetActive(false);
  a->SetActive(true);
  EXPECT_EQ(Take(), "a.OnEnable a.OnDisable a.OnEnable");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "a.Update a.LateUpdate") << "Start runs only once";

  // Destroy by itself leaves no note. The following Step skips Update for the marked object and
  // calls OnDisable and OnDestroy at its end.
  runtime.Destroy(a);
  EXPECT_EQ(Take(), "");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "a.OnDisable a.OnDestroy");
}

TEST_F(LifecycleTest, InactiveObjectsAwakeWhenFirstActivated) {
  // Which of three nested objects is inactive when the component is added to the innermost.
  for (int inactive = 0; inactive < 3; ++inactive) {
    SCOPED_TRACE(inactive);
    GameObject* top = runtime.CreateObject("top");
    GameObject* middle = runtime.CreateObject("middle", top);
    GameObject* leaf = runtime.CreateObject("leaf", middle);
    // Ordered from the inside out: index 0 turns off the leaf itself, 2 the outermost object. In
    // each round the component must stay silent, even through a frame, until the whole chain is
    // active.
    GameObject* chain[] = {leaf, middle, top};
    chain[inactive]->SetActive(false);
    leaf->AddComponent<Recorder>();
    runtime.Step(0.1);
    EXPECT_EQ(Take(), "");
    chain[inactive]->SetActive(true);
    EXPECT_EQ(Take(), "leaf.Awake leaf.OnEnable");
    runtime.Step(0.1);
    EXPECT_EQ(Take(), "leaf.Start leaf.Update leaf.LateUpdate");
    // Clears the tree so that the next round starts without leftover objects or notes.
    runtime.Destroy(top);
    runtime.Step(0.1);
    Take();
  }
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtreeButNotInactiveChildren) {
  GameObject* parent = runtime.CreateObject("parent");
  GameObject* child = runtime.CreateObject("child", parent);
  GameObject* off = runtime.CreateObject("off", parent);
  child->AddComponent<Recorder>();
  off->AddComponent<Recorder>();
  // This child is off by its own setting, so switching the parent off and on must not call its
  // component at all.
  off->SetActive(false);
  Take();
  parent->SetActive(false);
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_EQ(Take(), "child.OnDisable");
  parent->SetActive(true);
  EXPECT_EQ(Take(), "child.OnEnable");
  EXPECT_FALSE(off->ActiveInHierarchy());
}

TEST_F(LifecycleTest, ComponentsStartBeforeAnyUpdateAndRunInOrder) {
  runtime.CreateObject("a")->AddComponent<Recorder>();
  runtime.CreateObject("b")->AddComponent<Recorder>();
  Take();
  runtime.Step(0.1);
  // Each phase finishes for all components before the next begins, so b has started by the time a
  // gets its first Update.
  EXPECT_EQ(Take(), "a.Start b.Start a.Update b.Update a.LateUpdate b.LateUpdate");
}

class Spawner : public Component {
 protected:
  void Update() override {
    // The flag limits this to one object. Awake and OnEnable run right here inside AddComponent,
    // but Start, Update and LateUpdate wait for the next frame.
    if (!spawned_) gameObject()->runtime().CreateObject("late")->AddComponent<Recorder>();
    spawned_ = true;
  }

 private:
  bool spawned_ = false;
};

TEST_F(LifecycleTest, AComponentAddedDuringUpdateStartsInTheNextFrame) {
  runtime.CreateObject("spawner")->AddComponent<Spawner>();
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "late.Awake late.OnEnable");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "late.Start late.Update late.LateUpdate");
}

class Faulty : public Component {
 protected:
  void Update() override { throw std::runtime_error("broken part"); }
};

TEST_F(LifecycleTest, AFailingUpdateIsLoggedAndTheFrameGoesOn) {
  runtime.CreateObject("bad")->AddComponent<Faulty>();
  runtime.CreateObject("good")->AddComponent<Recorder>();
  Take();
  runtime.Step(0.1);
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "good.Start good.Update good.LateUpdate good.Update good.LateUpdate");
  // The component stays enabled after throwing, so two frames give two log lines.
  EXPECT_EQ(log.Count(LogLevel::Exception, "broken part"), 2u);
  EXPECT_EQ(log.Count(LogLevel::Exception, "Update of "), 2u);
}

// Waits before its first note, so starting it is silent. The text is taken by value because the
// coroutine outlives the call that started it.
Routine NoteEachFrame(std::string what) {
  for (;;) {
    co_await NextFrame();
    Note(what);
  }
}

Routine NoteAtEndOfFrame() {
  for (;;) {
    co_await EndOfFrame();
    Note("endOfFrame");
  }
}

// Asks for destruction in Update but leaves its note in OnDestroy, which shows how late in the
// frame the removal happens.
class Doomed : public Component {
 protected:
  void Update() override { gameObject()->runtime().Destroy(gameObject()); }
  void OnDestroy() override { Note("destroyed"); }
};

TEST_F(LifecycleTest, OneFrameRunsItsPhasesInOrder) {
  // The hooks are added in a different order from the one expected, which shows that the FrameHook
  // value decides when each runs.
  runtime.AddFrameHook(FrameHook::Tweens, [] { Note("tweens"); });
  runtime.AddFrameHook(FrameHook::PreUpdate, [] { Note("preUpdate"); });
  runtime.AddFrameHook(FrameHook::Input, [] { Note("input"); });
  GameObject* a = runtime.CreateObject("a");
  a->AddComponent<Recorder>();
  a->StartRoutine(NoteEachFrame("routine"));
  a->StartRoutine(NoteAtEndOfFrame());
  // Uses up Start and brings both routines to their waits, so the frame that is checked holds only
  // repeating phases.
  runtime.Step(0.1);  // starts everything
  runtime.CreateObject("d")->AddComponent<Doomed>();
  Take();
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "input preUpdate a.Update routine tweens a.LateUpdate endOfFrame destroyed");
}

// Hooks at the same point run in the order they were added, and one that throws does not keep the
// later ones from running.
TEST_F(LifecycleTest, FrameHooksCanBeRemovedAndAFailingHookIsLogged) {
  const int id = runtime.AddFrameHook(FrameHook::PreUpdate, [] { Note("hook"); });
  runtime.AddFrameHook(FrameHook::PreUpdate, [] { throw std::runtime_error("hook failed"); });
  runtime.AddFrameHook(FrameHook::PreUpdate, [] { Note("after"); });
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "hook after");
  EXPECT_EQ(log.Count(LogLevel::Exception, "hook failed"), 1u);
  runtime.RemoveFrameHook(id);
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "after");
}

TEST_F(LifecycleTest, ApplicationEventsReachEnabledComponentsOnActiveObjects) {
  runtime.CreateObject("on")->AddComponent<Recorder>();
  // Disabled or inactive components miss the events. Delivery is immediate, so no Step is needed
  // before the notes are read.
  runtime.CreateObject("disabled")->AddComponent<Recorder>()->SetEnabled(false);
  runtime.CreateObject("inactive")->AddComponent<Recorder>()->gameObject()->SetActive(false);
  Take();
  runtime.SetFocus(false);
  runtime.SetPause(true);
  runtime.SetPause(false);
  runtime.Quit();
  EXPECT_EQ(Take(), "on.Blur on.Pause on.Resume on.Quit");
  EXPECT_FALSE(runtime.HasFocus());
  EXPECT_FALSE(runtime.IsPaused());
  EXPECT_TRUE(runtime.IsQuitting());
}

TEST_F(LifecycleTest, StepInsideAFrameIsRefused) {
  // The inner call logs an error and returns without running a frame, so the count stays at 1 and
  // there is no endless recursion.
  runtime.AddFrameHook(FrameHook::PreUpdate, [this] { runtime.Step(1); });
  runtime.Step(0.1);
  EXPECT_EQ(runtime.FrameCount(), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "Step inside a frame"), 1u);
}

}  // namespace
}  // namespace qemo::engine::test
