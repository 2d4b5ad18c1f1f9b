#include "store/loom.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/data_util.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS Loom

namespace qemo {

ENGINE_CLASS(Loom, engine::Component, "Qemo.Loom");

namespace {

// The runner's life as producers on any thread see it. One lock for it and for the
// actions: a producer holds it while it queues, so the runner cannot go away under it.
struct Gate {
  std::recursive_mutex mutex;
  Loom* open = nullptr;            // the live runner, between Awake and OnDestroy
  bool made = false;               // a runner has existed
  std::thread::id mainThread;      // the thread that made the last one
};

Gate& TheGate() {
  // Never destroyed: a socket thread may still queue work while the statics are torn down
  // at the program's exit.
  static Gate& gate = *new Gate;
  return gate;
}

// Calls the subscribers of an event. A copy: handlers may subscribe or unsubscribe while
// it runs; one removed meanwhile is not called.
template <class Handlers, class... Args>
void Raise(const Handlers& live, Args... args) {
  auto handlers = live;
  for (auto& [id, handler] : handlers) {
    if (live.count(id)) handler(args...);
  }
}

}  // namespace

int32_t Loom::InvokeOnMainThread(std::function<void()> action, float delay) {
  PATCHABLE_STATIC(InvokeOnMainThread, action, delay);
  if (!action) throw std::invalid_argument("Loom::InvokeOnMainThread needs an action");
  MainThreadAction record;
  record.Id = DataUtil::GenerateIdentity();
  record.Action = std::move(action);
  record.InvokeSteady = delay;
  return Queue(std::move(record));
}

int32_t Loom::InvokeOnMainThread(std::function<void()> action, const DateTime& invokeDate) {
  PATCHABLE_STATIC(InvokeOnMainThread/date, action, invokeDate);
  if (!action) throw std::invalid_argument("Loom::InvokeOnMainThread needs an action");
  MainThreadAction record;
  record.Id = DataUtil::GenerateIdentity();
  record.Action = std::move(action);
  record.InvokeDate = invokeDate;
  return Queue(std::move(record));
}

int32_t Loom::InvokeRepeatedly(std::function<void(float)> action, float interval, float delay) {
  PATCHABLE_STATIC(InvokeRepeatedly, action, interval, delay);
  if (!action) throw std::invalid_argument("Loom::InvokeRepeatedly needs an action");
  MainThreadAction record;
  record.Id = DataUtil::GenerateIdentity();
  record.RepeatedAction = std::move(action);
  record.InvokeSteady = delay;
  record.Interval = interval;
  record.Delta = interval;  // the first call comes in the first frame it is due
  return Queue(std::move(record));
}

int32_t Loom::InvokeRepeatedly(std::function<void(float)> action, float interval, const DateTime& startDate) {
  PATCHABLE_STATIC(InvokeRepeatedly/date, action, interval, startDate);
  if (!action) throw std::invalid_argument("Loom::InvokeRepeatedly needs an action");
  MainThreadAction record;
  record.Id = DataUtil::GenerateIdentity();
  record.RepeatedAction = std::move(action);
  record.InvokeDate = startDate;
  record.Interval = interval;
  record.Delta = interval;
  return Queue(std::move(record));
}

void Loom::CancelInvoke(int32_t id) {
  PATCHABLE_STATIC_VOID(CancelInvoke, id);
  if (id == 0) return;
  Gate& gate = TheGate();
  std::lock_guard lock(gate.mutex);
  // With no live runner there is nothing queued to cancel.
  if (gate.open) gate.open->RemoveAction(id);
}

int32_t Loom::Queue(MainThreadAction record) {
  PATCHABLE_STATIC(Queue, record.Id);
  Gate& gate = TheGate();
  for (bool madeHere = false;; madeHere = true) {
    {
      std::lock_guard lock(gate.mutex);
      if (gate.open) {
        // Delays count from now on the runner's steady clock.
        if (!record.InvokeDate) {
          record.InvokeSteady += engine::Runtime::CurrentFor("the main-thread runner").SteadySeconds();
        }
        return gate.open->AddAction(std::move(record));
      }
      // Late work from a socket or worker thread after the teardown: making the runner
      // there would put an object into a runtime that is going away.
      if (madeHere || (gate.made && std::this_thread::get_id() != gate.mainThread)) break;
    }
    Instance();  // the main thread's first use makes it
  }
  engine::Log::Warning("the main-thread runner is gone: an action queued from another thread is dropped");
  return 0;
}

int32_t Loom::AddAction(MainThreadAction record) {
  PATCHABLE(AddAction, record.Id);
  std::lock_guard lock(TheGate().mutex);
  if (record.InvokeDate) {
    ++datedActions_;
  } else {
    earliestSteady_ = std::min(earliestSteady_, record.InvokeSteady);
  }
  _mainThreadActions.push_back(std::move(record));
  return _mainThreadActions.back().Id;
}

void Loom::RemoveAction(int32_t id) {
  PATCHABLE_VOID(RemoveAction, id);
  std::lock_guard lock(TheGate().mutex);
  for (size_t i = 0; i < _mainThreadActions.size(); ++i) {
    if (_mainThreadActions[i].Id != id) continue;
    if (_mainThreadActions[i].InvokeDate) {
      --datedActions_;
    } else if (_mainThreadActions[i].InvokeSteady <= earliestSteady_) {
      earliestDirty_ = true;
    }
    _mainThreadActions.erase(_mainThreadActions.begin() + static_cast<std::ptrdiff_t>(i));
    // Keeps a running pass on the right action whatever is removed during it.
    if (_enumerateIndex >= static_cast<int32_t>(i)) --_enumerateIndex;
    return;
  }
}

void Loom::InvokeMainThreadActions() {
  PATCHABLE_VOID(InvokeMainThreadActions);
  std::lock_guard lock(TheGate().mutex);
  engine::Runtime& runtime = engine::Runtime::CurrentFor("the main-thread runner");
  const float frame = static_cast<float>(runtime.DeltaTime());
  // The clocks are read once per pass: they do not move while its actions run.
  const double steadyNow = runtime.SteadySeconds() + engine::kTimeSlack;
  if (earliestDirty_) {
    earliestSteady_ = std::numeric_limits<double>::infinity();
    for (const MainThreadAction& action : _mainThreadActions) {
      if (!action.InvokeDate) earliestSteady_ = std::min(earliestSteady_, action.InvokeSteady);
    }
    earliestDirty_ = false;
  }
  // Nothing is due yet (a started repeating action keeps the earliest due time in the
  // past): the pass would only look at every action and leave it.
  if (datedActions_ == 0 && steadyNow < earliestSteady_) return;
  std::optional<int64_t> wallNow;
  for (_enumerateIndex = 0; _enumerateIndex < static_cast<int32_t>(_mainThreadActions.size()); ++_enumerateIndex) {
    MainThreadAction& action = _mainThreadActions[static_cast<size_t>(_enumerateIndex)];
    if (action.InvokeDate) {
      if (!wallNow) wallNow = runtime.Now().ticks;
      if (*wallNow < action.InvokeDate->ticks) continue;
    } else if (steadyNow < action.InvokeSteady) {
      continue;
    }
    if (action.Repeated()) {
      action.Delta += frame;
      if (action.Delta < action.Interval) continue;
      float elapsed = action.Delta;
      action.Delta = 0;
      // A copy: the body may cancel itself, which removes the record it lives in.
      auto body = action.RepeatedAction;
      body(elapsed);
    } else {
      auto body = std::move(action.Action);
      RemoveAction(action.Id);
      body();
    }
  }
}

int Loom::Updated(std::function<void()> handler) {
  PATCHABLE_STATIC(Updated, handler);
  Handlers& h = Instance()->handlers_;
  h.updated.emplace(h.next, std::move(handler));
  return h.next++;
}

int Loom::ApplicationFocused(std::function<void(bool)> handler) {
  PATCHABLE_STATIC(ApplicationFocused, handler);
  Handlers& h = Instance()->handlers_;
  h.focused.emplace(h.next, std::move(handler));
  return h.next++;
}

int Loom::ApplicationPaused(std::function<void(bool)> handler) {
  PATCHABLE_STATIC(ApplicationPaused, handler);
  Handlers& h = Instance()->handlers_;
  h.paused.emplace(h.next, std::move(handler));
  return h.next++;
}

void Loom::RemoveHandler(int subscription) {
  PATCHABLE_STATIC_VOID(RemoveHandler, subscription);
  Handlers& h = Instance()->handlers_;
  h.updated.erase(subscription);
  h.focused.erase(subscription);
  h.paused.erase(subscription);
}

void Loom::RaiseUpdated() {
  PATCHABLE_VOID(RaiseUpdated);
  Raise(handlers_.updated);
}

void Loom::Awake() {
  PATCHABLE_VOID(Awake);
  {
    Gate& gate = TheGate();
    std::lock_guard lock(gate.mutex);
    gate.open = this;
    gate.made = true;
    gate.mainThread = std::this_thread::get_id();
  }
  // A failing action ends the pass; the frame loop logs it, and Updated is skipped for
  // that frame.
  frameHook_ = engine::Runtime::CurrentFor("the main-thread runner").AddFrameHook(engine::FrameHook::PreUpdate, [this] {
    InvokeMainThreadActions();
    RaiseUpdated();
  });
}

void Loom::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  Close();
  if (engine::Runtime* runtime = engine::Runtime::Current()) runtime->RemoveFrameHook(frameHook_);
}

Loom::~Loom() { Close(); }

void Loom::Close() {
  PATCHABLE_VOID(Close);
  std::vector<MainThreadAction> dropped;
  {
    Gate& gate = TheGate();
    std::lock_guard lock(gate.mutex);
    if (gate.open == this) gate.open = nullptr;
    dropped.swap(_mainThreadActions);
    earliestSteady_ = std::numeric_limits<double>::infinity();
    datedActions_ = 0;
  }
  // What the actions hold is freed here, outside the lock.
}

void Loom::OnApplicationFocus(bool focused) {
  PATCHABLE_VOID(OnApplicationFocus, focused);
  Raise(handlers_.focused, focused);
}

void Loom::OnApplicationPause(bool paused) {
  PATCHABLE_VOID(OnApplicationPause, paused);
  Raise(handlers_.paused, paused);
}

}  // namespace qemo
