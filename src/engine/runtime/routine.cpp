/*
 * Control passes directly between an awaiting routine and its inner one, both sharing one task
 * whose resume field names the frame to continue, while timed waits become conditions that the
 * scheduler tests.
 */
#include "engine/runtime/routine.h"

#include "engine/runtime/clock.h"
#include "engine/runtime/routine_scheduler.h"

namespace qemo::engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    // The finished inner frame must not be resumed again, so the task points back at the outer one
    // before that continues.
    if (p.task) p.task->resume = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle outer) noexcept {
  promise_type& p = inner.promise();
  p.task = outer.promise().task;
  p.continuation = outer;
  if (p.task) p.task->resume = inner;
  return inner;
}

void SuspendRoutine(Routine::Handle h, RoutinePhase phase, std::function<bool()> ready) {
  RoutineTask* task = h.promise().task;
  task->scheduler->Suspend(*task, h, phase, std::move(ready));
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  const Clock& clock = h.promise().task->scheduler->clock();
  // The deadline is fixed at suspension: 0.5 seconds awaited at time 10.0 end in the first later
  // frame at about 10.5.
  const double until = clock.Time() + seconds;
  SuspendRoutine(h, RoutinePhase::Frame, [&clock, until] { return clock.Time() + kTimeSlack >= until; });
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
  const Clock& clock = h.promise().task->scheduler->clock();
  const double until = clock.SteadySeconds() + seconds;
  SuspendRoutine(h, RoutinePhase::Frame, [&clock, until] { return clock.SteadySeconds() + kTimeSlack >= until; });
}

}  // namespace qemo::engine
