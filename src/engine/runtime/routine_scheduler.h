// Keeps the started routines and resumes each when what it waits for has come.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/runtime/routine.h"

namespace qemo::engine {

class Clock;
class Object;

// One started routine with the chain of routines it awaits.
struct RoutineTask {
  RoutineScheduler* scheduler = nullptr;
  Routine routine;                 // the top-level frame
  std::coroutine_handle<> resume;  // the innermost routine of the chain
  const Object* host = nullptr;
  RoutinePhase phase = RoutinePhase::Frame;
  int64_t eligibleFrame = 0;    // no resumption before this frame
  std::function<bool()> ready;  // empty: ready once eligible
  bool running = false;         // on the stack right now
  std::shared_ptr<RoutineHandle::Status> status;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(const Object& host, Routine routine);
  // A stopped routine's frames are freed at once, or as soon as its running step ends.
  void Stop(const RoutineHandle& routine);
  void StopAll(const Object& host);
  void StopEverything();

  // Frame protocol, called by the runtime.
  void BeginFrame() {
    inFrame_ = true;
    endOfFrameReached_ = false;
  }
  void RunPhase(RoutinePhase phase);
  void EndFrame();  // drops the records of ended routines

  void Suspend(RoutineTask& task, std::coroutine_handle<> h, RoutinePhase phase, std::function<bool()> ready);
  const Clock& clock() const { return clock_; }
  // Routines not yet ended.
  size_t RunningCount() const;

 private:
  void Resume(RoutineTask& task);
  void Stop(RoutineTask& task);
  void End(RoutineTask& task, RoutineState state);

  const Clock& clock_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  bool inFrame_ = false;
  bool endOfFrameReached_ = false;
};

}  // namespace qemo::engine
