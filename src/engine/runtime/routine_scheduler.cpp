/*
 * Each started routine becomes a task that is stepped once at the start and then at most once per
 * phase run, when its frame number and condition allow. A step either reaches Suspend, which
 * records what to wait for, or ends the chain, which Resume turns into a final state. Ended tasks
 * stay in the list until EndFrame, so loops by index survive stops and starts made by the routines
 * themselves.
 */
#include "engine/runtime/routine_scheduler.h"

#include <algorithm>

#include "engine/runtime/clock.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"

namespace qemo::engine {

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineHandle RoutineScheduler::Start(const Object& host, Routine routine) {
  auto status = std::make_shared<RoutineHandle::Status>();
  if (host.IsDestroyed()) {
    Log::Error("a routine cannot start on destroyed " + host.Describe());
    status->state = RoutineState::Stopped;
    return RoutineHandle(status);
  }
  if (routine.Done()) {
    status->state = RoutineState::Finished;
    return RoutineHandle(status);
  }
  auto owned = std::make_unique<RoutineTask>();
  RoutineTask& task = *owned;
  task.scheduler = this;
  task.routine = std::move(routine);
  task.resume = task.routine.handle();
  // Waits find the scheduler through this pointer, so it must be set before the first step.
  task.routine.handle().promise().task = &task;
  task.host = &host;
  task.status = status;
  // The task is listed before it runs, so its own first step can already stop it through StopAll.
  // It lives on the heap, so the reference outlasts any growth of the list.
  tasks_.push_back(std::move(owned));
  Resume(task);
  return RoutineHandle(status);
}

void RoutineScheduler::Stop(const RoutineHandle& routine) {
  if (!routine.status_) return;
  for (size_t i = 0; i < tasks_.size(); ++i) {
    if (tasks_[i]->status == routine.status_) Stop(*tasks_[i]);
  }
}

void RoutineScheduler::StopAll(const Object& host) {
  for (size_t i = 0; i < tasks_.size(); ++i) {
    if (tasks_[i]->host == &host) Stop(*tasks_[i]);
  }
}

void RoutineScheduler::StopEverything() {
  for (size_t i = 0; i < tasks_.size(); ++i) Stop(*tasks_[i]);
}

void RoutineScheduler::Stop(RoutineTask& task) {
  if (task.status->state != RoutineState::Running) return;
  End(task, RoutineState::Stopped);
}

void RoutineScheduler::End(RoutineTask& task, RoutineState state) {
  // The state changes before the frames are freed: a destructor in them that stops this routine
  // again then finds it ended and does nothing.
  task.status->state = state;
  task.ready = nullptr;
  // A running chain is freed by Resume once its step returns; the frames are on the stack.
  if (!task.running) task.routine = Routine();
}

void RoutineScheduler::Suspend(RoutineTask& task, std::coroutine_handle<> h, RoutinePhase phase,
                               std::function<bool()> ready) {
  task.resume = h;
  task.phase = phase;
  task.ready = std::move(ready);
  const int64_t frame = clock_.FrameCount();
  // The end of the current frame is still to come only inside a frame, before its
  // end-of-frame phase has begun.
  const bool endOfFrameAhead = inFrame_ && !endOfFrameReached_;
  // In frame 7, an end-of-frame wait made during Update is eligible in 7, but one made in the
  // end-of-frame phase waits for 8, as does a frame wait.
  task.eligibleFrame = phase == RoutinePhase::EndOfFrame && endOfFrameAhead ? frame : frame + 1;
}

void RoutineScheduler::Resume(RoutineTask& task) {
  // A step that suspends on something other than our waits continues in the next frame.
  task.phase = RoutinePhase::Frame;
  task.ready = nullptr;
  task.eligibleFrame = clock_.FrameCount() + 1;
  task.running = true;
  task.resume.resume();
  task.running = false;
  if (task.status->state != RoutineState::Running) {  // stopped during its own step
    task.routine = Routine();
    return;
  }
  // The top frame is done once the whole chain has ended; an error of an inner routine has reached
  // it by then unless a routine on the way caught it.
  Routine::Handle top = task.routine.handle();
  if (!top.done()) return;
  if (top.promise().error) {
    Log::WriteFailure("routine on " + task.host->Describe(), top.promise().error);
    End(task, RoutineState::Failed);
  } else {
    End(task, RoutineState::Finished);
  }
}

void RoutineScheduler::RunPhase(RoutinePhase phase) {
  // Set before the loop, so a routine that awaits the end of the frame again during this phase
  // goes to the next frame instead of running twice.
  if (phase == RoutinePhase::EndOfFrame) endOfFrameReached_ = true;
  const int64_t frame = clock_.FrameCount();
  // Routines started during the phase are not yet eligible, so the growing list is safe.
  for (size_t i = 0; i < tasks_.size(); ++i) {
    RoutineTask& task = *tasks_[i];
    if (task.status->state != RoutineState::Running || task.running || task.phase != phase ||
        task.eligibleFrame > frame) {
      continue;
    }
    if (task.ready) {
      bool ready = false;
      const bool tested = Log::Guarded([&] { return "wait condition of a routine on " + task.host->Describe(); },
                                       [&] { ready = task.ready(); });
      // A condition that throws ends the routine without resuming it, so the routine's own code
      // cannot catch that failure.
      if (!tested) {
        End(task, RoutineState::Failed);
        continue;
      }
      if (!ready) continue;
    }
    Resume(task);
  }
}

void RoutineScheduler::EndFrame() {
  inFrame_ = false;
  std::erase_if(tasks_, [](const std::unique_ptr<RoutineTask>& t) {
    return t->status->state != RoutineState::Running && !t->running;
  });
}

size_t RoutineScheduler::RunningCount() const {
  return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const std::unique_ptr<RoutineTask>& t) {
    return t->status->state == RoutineState::Running;
  }));
}

}  // namespace qemo::engine
