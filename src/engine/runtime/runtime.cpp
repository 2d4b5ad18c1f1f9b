/*
 * Owns the scene tree, runs its frames and tears it down. A frame runs input, web and pre-update
 * hooks, then Start and Update, due invocations, routines, tweens, LateUpdate and end-of-frame
 * routines, and at last removes what was destroyed. Destruction has stages: marking stops routines
 * and empties handles, delivery calls the components' callbacks, detaching takes the object out of
 * the tree, and freeing comes last. Callbacks may change the lists being walked, so loops use
 * indexes, fixed counts or copies, and check removed_ again after calling out.
 */
#include "engine/runtime/runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "engine/runtime/log.h"

namespace qemo::engine {

namespace {

Runtime* g_current = nullptr;

// The list belongs to the process, not to a runtime, so hooks can be registered before one exists.
// Being built at first use, it also works during static initialization.
std::vector<std::function<void()>>& ShutdownHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

// Searches depth first, an object before its children. An inactive object hides its whole subtree.
GameObject* FindActiveByName(GameObject* o, std::string_view name) {
  if (!o->ActiveInHierarchy()) return nullptr;
  if (o->Name() == name) return o;
  for (size_t i = 0; i < o->ChildCount(); ++i) {
    if (GameObject* found = FindActiveByName(o->Child(i), name)) return found;
  }
  return nullptr;
}
}  // namespace

Runtime::Runtime() {
  if (g_current) throw std::logic_error("another engine runtime is current");
  g_current = this;
}

Runtime::~Runtime() {
  DestroyEverything();
  // The hooks are moved out first, so each registration runs for one runtime, and a hook
  // registered by a running one waits for the next runtime's shutdown.
  std::vector<std::function<void()>> hooks = std::move(ShutdownHooks());
  ShutdownHooks().clear();
  for (auto& hook : hooks) Log::Guarded("shutdown hook", hook);
  DestroyEverything();  // whatever the hooks made
  routines_.StopEverything();
  hooks_.clear();
  // Cleared after the teardown steps, so destroy callbacks and shutdown hooks can still reach this
  // runtime through Current.
  g_current = nullptr;
}

Runtime* Runtime::Current() { return g_current; }

Runtime& Runtime::CurrentFor(std::string_view user) {
  if (!g_current) throw std::logic_error(std::string(user) + " needs an engine runtime");
  return *g_current;
}

void Runtime::OnShutdown(std::function<void()> hook) {
  if (hook) ShutdownHooks().push_back(std::move(hook));
}

// ---- frames

void Runtime::Step(double seconds) {
  if (inFrame_) {
    Log::Error("Step inside a frame is ignored");
    return;
  }
  // NaN, infinite and negative lengths become 0, so the frame still runs but adds no time.
  if (!std::isfinite(seconds) || seconds < 0) {
    Log::Error("a frame of " + std::to_string(seconds) + " seconds is run as 0");
    seconds = 0;
  }
  Frame(seconds);
}

void Runtime::RunRealTime(int targetFps, const std::function<bool()>& keepRunning) {
  using SteadyClock = std::chrono::steady_clock;
  if (inFrame_) {
    Log::Error("RunRealTime inside a frame is ignored");
    return;
  }
  SetTargetFrameRate(targetFps);
  clock_.UseRealTime();
  SteadyClock::time_point last = SteadyClock::now();
  while (!quitting_ && (!keepRunning || keepRunning())) {
    const SteadyClock::time_point start = SteadyClock::now();
    // Lengths are measured from start to start, so work and sleep both count. At 50 frames per
    // second the sleep lasts until 20 ms after the start; if the work took 30 ms there is no sleep
    // and the next frame is given about 0.03 seconds.
    Frame(std::chrono::duration<double>(start - last).count());
    last = start;
    if (targetFrameRate_ > 0) {
      std::this_thread::sleep_until(
          start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate_)));
    }
  }
}

void Runtime::Frame(double seconds) {
  inFrame_ = true;
  clock_.BeginFrame(seconds);
  routines_.BeginFrame();
  RunHooks(FrameHook::Input);
  RunHooks(FrameHook::Web);
  RunHooks(FrameHook::PreUpdate);

  // Components added from here on start in the next frame.
  const size_t count = components_.size();
  // Destroyed components keep their places in components_ until the flush below, so indexes under
  // count stay valid through all three passes.
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    // A component that is not enabled is passed over without being marked started, so its Start
    // comes in the first frame that finds it enabled.
    if (c->started_ || !c->enabledDelivered_ || c->IsDestroyed()) continue;
    // Set before the call, so a Start that fails is not repeated and the component still gets its
    // updates.
    c->started_ = true;
    Log::Guarded([c] { return "Start of " + c->Describe(); }, [c] { c->Start(); });
  }
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c->started_ || !c->enabledDelivered_ || c->IsDestroyed()) continue;
    Log::Guarded([c] { return "Update of " + c->Describe(); }, [c] { c->Update(); });
  }

  invoker_.RunDue();
  routines_.RunPhase(RoutinePhase::Frame);
  RunHooks(FrameHook::Tweens);

  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c->started_ || !c->enabledDelivered_ || c->IsDestroyed()) continue;
    Log::Guarded([c] { return "LateUpdate of " + c->Describe(); }, [c] { c->LateUpdate(); });
  }

  routines_.RunPhase(RoutinePhase::EndOfFrame);
  // Flushing this late keeps raw pointers to objects destroyed during the frame valid until its
  // end. It precedes EndFrame, so the records of routines stopped by the flush are dropped in the
  // same frame.
  FlushDestroyed();
  routines_.EndFrame();
  std::erase_if(hooks_, [](const Hook& h) { return !h.callback; });
  inFrame_ = false;
}

int Runtime::AddFrameHook(FrameHook slot, std::function<void()> callback) {
  const int id = nextHookId_++;
  hooks_.push_back({id, slot, std::make_shared<std::function<void()>>(std::move(callback))});
  return id;
}

void Runtime::RemoveFrameHook(int id) {
  for (Hook& h : hooks_) {
    // Clearing the callback in place keeps the indexes of a RunHooks loop that may be calling
    // this.
    if (h.id == id) h.callback = nullptr;  // erased at the end of the frame
  }
  if (!inFrame_) std::erase_if(hooks_, [](const Hook& h) { return !h.callback; });
}

void Runtime::RunHooks(FrameHook slot) {
  // A hook added to this slot by one of its callbacks is first called in the slot's next run.
  const size_t count = hooks_.size();
  for (size_t i = 0; i < count; ++i) {
    if (hooks_[i].slot != slot || !hooks_[i].callback) continue;
    // This copy keeps the function alive while it runs, even if it removes its own hook or adds
    // others and so moves the list's elements.
    std::shared_ptr<std::function<void()>> callback = hooks_[i].callback;
    Log::Guarded("frame hook", [&] { (*callback)(); });
  }
}

// ---- objects

GameObject* Runtime::CreateObject(std::string name, GameObject* parent) {
  // A parent that is marked destroyed but not yet removed still accepts children; the flush marks
  // them too and takes them along.
  if (parent && parent->removed_) {
    Log::Error("cannot create '" + name + "' under " + parent->Describe() + ", which is gone");
    return nullptr;
  }
  std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name)));
  GameObject* raw = object.get();
  raw->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(std::move(object));
  raw->UpdateActiveInHierarchy();
  return raw;
}

GameObject* Runtime::Find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  // Without a slash the name may match at any depth; with one, the first part must name a root.
  if (nameOrPath.find('/') == std::string_view::npos) {
    for (const auto& root : roots_) {
      if (GameObject* found = FindActiveByName(root.get(), nameOrPath)) return found;
    }
    return nullptr;
  }
  const size_t begin = nameOrPath.find_first_not_of('/');
  if (begin == std::string_view::npos) return nullptr;
  // For "/Menu/Play", begin is 1 and end is 5: the root is "Menu" and "/Play" goes to FindChild.
  // Without a second slash, min turns npos into the length, so the rest is empty. Roots of the
  // same name are tried in order until one gives an active object.
  const size_t end = std::min(nameOrPath.find('/', begin), nameOrPath.size());
  const std::string_view rootName = nameOrPath.substr(begin, end - begin);
  for (const auto& root : roots_) {
    if (root->Name() != rootName) continue;
    GameObject* found = root->FindChild(nameOrPath.substr(end));
    if (found && found->ActiveInHierarchy()) return found;
  }
  return nullptr;
}

std::vector<GameObject*> Runtime::Roots() const {
  std::vector<GameObject*> roots;
  for (const auto& root : roots_) roots.push_back(root.get());
  return roots;
}

void Runtime::Destroy(Object* target) {
  if (!target || target->IsDestroyed()) return;
  if (auto* object = dynamic_cast<GameObject*>(target)) {
    MarkDestroyed(*object);
    // Every marked descendant is queued too, so that one moved out of the subtree before
    // the end of the frame still goes.
    std::vector<GameObject*> subtree{object};
    // The list grows while it is read, which reaches every level. Parents come before their
    // children, so the flush usually removes a subtree whole and then skips the descendants' own
    // entries by removed_.
    for (size_t i = 0; i < subtree.size(); ++i) {
      for (GameObject* child : subtree[i]->Children()) subtree.push_back(child);
    }
    pendingDestroy_.insert(pendingDestroy_.end(), subtree.begin(), subtree.end());
    return;
  } else if (auto* component = dynamic_cast<Component*>(target)) {
    MarkDestroyed(*component);
  } else {
    Log::Error("only scene objects and components are destroyed by the runtime, not " + target->Describe());
    return;
  }
  pendingDestroy_.push_back(target);
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->Parent()) {
    Log::Warning("DontDestroyOnLoad applies to root objects only, not " + object->Describe());
    return;
  }
  object->persistent_ = true;
}

void Runtime::ClearScene() {
  // Collected first, because destroy callbacks may add or remove roots during the second loop.
  std::vector<GameObject*> doomed;
  for (const auto& root : roots_) {
    if (!root->persistent_) doomed.push_back(root.get());
  }
  for (GameObject* object : doomed) {
    if (object->removed_) continue;
    MarkDestroyed(*object);
    DeliverDestroy(*object);
    if (object->removed_) continue;
    // Detached trees are kept here until the next flush, so a scene cleared in the middle of a
    // frame leaves pointers to its objects valid for the rest of it.
    deadObjects_.push_back(object->Detach());
    MarkRemoved(*object);
  }
}

void Runtime::MarkDestroyed(GameObject& object) {
  object.MarkDestroyed();
  // Stopping routines runs destructors of their frames, which may change the lists.
  std::vector<Component*> components;
  for (const auto& c : object.components_) components.push_back(c.get());
  for (Component* c : components) MarkDestroyed(*c);
  for (GameObject* child : object.Children()) MarkDestroyed(*child);
}

void Runtime::MarkDestroyed(Component& component) { component.MarkDestroyed(); }

void Runtime::DeliverDestroy(GameObject& object) {
  std::vector<Component*> components;
  for (const auto& c : object.components_) components.push_back(c.get());
  for (Component* c : components) c->DeliverDestroy();
  for (GameObject* child : object.Children()) DeliverDestroy(*child);
}

// Marks a detached subtree as out of the scene while its memory still exists. RemoveDeadComponents
// goes by this mark, so components must have it too.
void Runtime::MarkRemoved(GameObject& object) {
  object.removed_ = true;
  for (const auto& c : object.components_) c->removed_ = true;
  for (const auto& child : object.children_) MarkRemoved(*child);
}

void Runtime::FlushDestroyed() {
  // Destroy callbacks may queue more targets. These are handled in further rounds, before anything
  // is freed.
  while (!pendingDestroy_.empty()) {
    const std::vector<Object*> batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (Object* target : batch) {
      if (auto* component = dynamic_cast<Component*>(target)) {
        if (component->removed_) continue;
        component->DeliverDestroy();
        // Checked again because the callback may itself have removed the component, for instance
        // through ClearScene.
        if (component->removed_) continue;
        auto& list = component->gameObject_->components_;
        auto it = std::find_if(list.begin(), list.end(), [component](const auto& c) { return c.get() == component; });
        if (it == list.end()) continue;
        deadComponents_.push_back(std::move(*it));
        list.erase(it);
        component->removed_ = true;
      } else if (auto* object = dynamic_cast<GameObject*>(target)) {
        if (object->removed_) continue;
        MarkDestroyed(*object);  // children moved under it since
        DeliverDestroy(*object);
        if (object->removed_) continue;
        deadObjects_.push_back(object->Detach());
        MarkRemoved(*object);
      }
    }
  }
  // Must come before the freeing below, since it reads removed_ from the components themselves.
  RemoveDeadComponents();
  // Freeing runs destructors, which may destroy or make more; those wait for the next flush.
  std::vector<std::unique_ptr<Component>> deadComponents = std::move(deadComponents_);
  std::vector<std::unique_ptr<GameObject>> deadObjects = std::move(deadObjects_);
  deadComponents_.clear();
  deadObjects_.clear();
  // Components that were removed singly go first, so their objects still exist while their
  // destructors run, even when both die in this flush.
  deadComponents.clear();
  deadObjects.clear();
}

void Runtime::RemoveDeadComponents() {
  std::erase_if(components_, [](const Component* c) { return c->removed_; });
}

void Runtime::DestroyEverything() {
  // Callbacks and destructors may create new roots, so the sweep repeats. The limit of 8 rounds
  // ends it when each round keeps making more.
  for (int round = 0; round < 8 && (!roots_.empty() || !pendingDestroy_.empty()); ++round) {
    for (GameObject* root : Roots()) {
      if (root->removed_) continue;
      MarkDestroyed(*root);
      DeliverDestroy(*root);
      if (root->removed_) continue;
      deadObjects_.push_back(root->Detach());
      MarkRemoved(*root);
    }
    FlushDestroyed();
  }
  routines_.StopEverything();
  invoker_.Clear();
}

// ---- application state

template <class F>
void Runtime::ForEachLive(F&& f) {
  // Components added by a callback are not called in this pass. Enabled ones are called even if
  // their Start has not run yet.
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c->enabledDelivered_ && !c->IsDestroyed()) f(*c);
  }
}

void Runtime::SetFocus(bool focused) {
  // Stored before the callbacks run, so they already find the new state.
  focused_ = focused;
  ForEachLive([focused](Component& c) {
    Log::Guarded([&c] { return "OnApplicationFocus of " + c.Describe(); }, [&] { c.OnApplicationFocus(focused); });
  });
}

void Runtime::SetPause(bool paused) {
  paused_ = paused;
  ForEachLive([paused](Component& c) {
    Log::Guarded([&c] { return "OnApplicationPause of " + c.Describe(); }, [&] { c.OnApplicationPause(paused); });
  });
}

void Runtime::Quit() {
  // This does not interrupt a frame: RunRealTime tests the flag before the next one, and Step does
  // not test it.
  quitting_ = true;
  ForEachLive([](Component& c) {
    Log::Guarded([&c] { return "OnApplicationQuit of " + c.Describe(); }, [&] { c.OnApplicationQuit(); });
  });
}

}  // namespace qemo::engine
