// The main-thread runner: any thread queues actions, the main thread runs the due ones
// once per frame. It is also the client's timer service, raises the every-frame, focus and
// pause events, and hosts the long-lived routines (it survives every scene load).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "store/undead_behaviour.h"

namespace qemo {

class Loom : public UndeadBehaviour<Loom> {
 public:
  ~Loom() override;
  struct MainThreadAction {
    int32_t Id = 0;
    std::function<void()> Action;
    std::function<void(float)> RepeatedAction;
    // Due from this wall-clock date, when the caller gave one ...
    std::optional<DateTime> InvokeDate;
    // ... else from this point of the steady clock, so clock and time-zone changes of
    // the device neither fire nor stall delays.
    double InvokeSteady = 0;
    float Interval = 0;
    float Delta = 0;
    bool Repeated() const { return static_cast<bool>(RepeatedAction); }
  };

  // Any thread. The result is the action's id, never 0 for a queued action. Once the
  // runner has been torn down, a call from another thread than the one that made it is
  // dropped with a log line and returns 0: the runner is only ever made on the main thread.
  static int32_t InvokeOnMainThread(std::function<void()> action, float delay = 0);
  static int32_t InvokeOnMainThread(std::function<void()> action, const DateTime& invokeDate);
  static int32_t InvokeRepeatedly(std::function<void(float)> action, float interval, float delay = 0);
  static int32_t InvokeRepeatedly(std::function<void(float)> action, float interval, const DateTime& startDate);
  static void CancelInvoke(int32_t id);

  // Main thread only. The result identifies the subscription for removal.
  static int Updated(std::function<void()> handler);
  static int ApplicationFocused(std::function<void(bool)> handler);
  static int ApplicationPaused(std::function<void(bool)> handler);
  static void RemoveHandler(int subscription);

  // The pass over the actions, once per frame.
  void InvokeMainThreadActions();

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;

 private:
  // Queues on the live runner, or makes it when the caller may; 0 when dropped.
  static int32_t Queue(MainThreadAction record);
  int32_t AddAction(MainThreadAction record);
  void Close();
  void RemoveAction(int32_t id);
  void RaiseUpdated();

  std::vector<MainThreadAction> _mainThreadActions;
  int32_t _enumerateIndex = 0;
  // What lets a pass with nothing due skip the walk over every action.
  double earliestSteady_ = std::numeric_limits<double>::infinity();
  bool earliestDirty_ = false;
  int datedActions_ = 0;

  struct Handlers {
    std::map<int, std::function<void()>> updated;
    std::map<int, std::function<void(bool)>> focused;
    std::map<int, std::function<void(bool)>> paused;
    int next = 1;
  } handlers_;
  int frameHook_ = 0;
};

}  // namespace qemo
