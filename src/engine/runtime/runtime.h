// The engine runtime: owns the object tree, the clock and the frame loop. One runtime is
// current at a time (made by the app, or by each test); destroying it destroys every
// object and then runs the shutdown hooks.
//
// Each frame: input hooks, web hooks (finished web requests), pre-update hooks (the
// main-thread runner), Start of new components and Update, delayed calls and resumed
// routines, tween hooks, LateUpdate, end-of-frame routines, then the objects destroyed
// during the frame are removed.
// A failure raised by any callback is logged and the frame goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/clock.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/invoker.h"
#include "engine/runtime/routine_scheduler.h"

namespace qemo::engine {

enum class FrameHook : uint8_t { Input, Web, PreUpdate, Tweens };

class Runtime {
 public:
  // Raises std::logic_error when another runtime is current.
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Null when there is none.
  static Runtime* Current();
  // The current runtime; throws std::logic_error "<user> needs an engine runtime" when there
  // is none (a service made outside any run).
  static Runtime& CurrentFor(std::string_view user);
  // Runs once, when the current runtime (or, with none, the next one) is destroyed, after
  // its objects; singletons use it to reset between tests.
  static void OnShutdown(std::function<void()> hook);

  // Frames. Step runs one frame of that many unscaled seconds under the manual clock.
  void Step(double seconds);
  // Runs frames in real time at the target frame rate until keepRunning says no or Quit
  // is called; a frame rate of 0 or less does not sleep.
  void RunRealTime(int targetFps, const std::function<bool()>& keepRunning);
  bool InFrame() const { return inFrame_; }
  // Callbacks added during a frame run from the next frame.
  int AddFrameHook(FrameHook slot, std::function<void()> callback);
  void RemoveFrameHook(int id);

  // Time.
  const Clock& clock() const { return clock_; }
  double Time() const { return clock_.Time(); }
  double UnscaledTime() const { return clock_.UnscaledTime(); }
  double DeltaTime() const { return clock_.DeltaTime(); }
  double UnscaledDeltaTime() const { return clock_.UnscaledDeltaTime(); }
  int64_t FrameCount() const { return clock_.FrameCount(); }
  double TimeScale() const { return clock_.TimeScale(); }
  void SetTimeScale(double scale) { clock_.SetTimeScale(scale); }
  double SteadySeconds() const { return clock_.SteadySeconds(); }
  DateTime Now() const { return clock_.Now(); }
  DateTime UtcNow() const { return clock_.UtcNow(); }
  void SetWallClock(const DateTime& date) { clock_.SetWallClock(date); }
  void OffsetWallClock(double seconds) { clock_.OffsetWallClock(seconds); }

  // Screen settings.
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  bool NeverSleep() const { return neverSleep_; }
  void SetNeverSleep(bool neverSleep) { neverSleep_ = neverSleep; }

  // Objects.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // An active object by name (depth first over the roots), or by a path from a root
  // ("UI Root/GameRoot/WindowController"). Objects destroyed this frame are still found.
  GameObject* Find(std::string_view nameOrPath) const;
  std::vector<GameObject*> Roots() const;
  // A scene object (with its descendants) or a component: marked at once (its routines
  // and delayed calls stop); OnDisable/OnDestroy and the freeing come at the end of the
  // frame (of the next frame, when called between frames).
  void Destroy(Object* target);
  // Keeps a root object through ClearScene.
  void DontDestroyOnLoad(GameObject* object);
  // Destroys every root object that is not persistent: they leave the tree and get
  // OnDisable/OnDestroy now; their memory goes at the end of the frame.
  void ClearScene();

  // Application state, sent to every enabled component on an active object.
  void SetFocus(bool focused);
  void SetPause(bool paused);
  // Sends OnApplicationQuit; RunRealTime ends after the current frame.
  void Quit();
  bool HasFocus() const { return focused_; }
  bool IsPaused() const { return paused_; }
  bool IsQuitting() const { return quitting_; }

  RoutineScheduler& Routines() { return routines_; }
  Invoker& Invokes() { return invoker_; }

 private:
  friend class GameObject;
  friend class Component;

  struct Hook {
    int id;
    FrameHook slot;
    std::shared_ptr<std::function<void()>> callback;
  };

  void Frame(double seconds);
  void RunHooks(FrameHook slot);
  template <class F>
  void ForEachLive(F&& f);
  void MarkDestroyed(GameObject& object);
  void MarkDestroyed(Component& component);
  void DeliverDestroy(GameObject& object);
  static void MarkRemoved(GameObject& object);
  void FlushDestroyed();
  void RemoveDeadComponents();
  void DestroyEverything();

  Clock clock_;
  RoutineScheduler routines_{clock_};
  Invoker invoker_{clock_};
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> components_;  // every component, in the order added
  std::vector<Object*> pendingDestroy_;
  std::vector<std::unique_ptr<GameObject>> deadObjects_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::vector<Hook> hooks_;
  int nextHookId_ = 1;
  int targetFrameRate_ = 60;
  bool neverSleep_ = false;
  bool inFrame_ = false;
  bool focused_ = true;
  bool paused_ = false;
  bool quitting_ = false;
};

}  // namespace qemo::engine
