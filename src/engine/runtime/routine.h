// Routines: work spread over frames, written as C++20 coroutines.
//
//   Routine Blink(Lamp* lamp) {
//     for (;;) {
//       lamp->Toggle();
//       co_await WaitSeconds(0.5);
//     }
//   }
//   component->StartRoutine(Blink(lamp));
//
// A routine is lazy until started on a host (Object::StartRoutine); its first step then
// runs at once on the caller's stack. It may wait for the next frame, the end of the
// frame, scaled or real seconds, a condition, another routine (which runs at once, and
// the outer one continues right after its end, in the same step) or anything whose
// `Done()` is reached through a pointer (an Operation). A failure inside a routine ends
// it and propagates to a routine awaiting it; the top-level one writes it to the log.
//
// A routine keeps its parameters in its frame, but not what a lambda captured: a
// coroutine lambda is gone after the call, so pass what the routine needs as parameters.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace qemo::engine {

class RoutineScheduler;
struct RoutineTask;

enum class RoutinePhase : uint8_t { Frame, EndOfFrame };
enum class RoutineState : uint8_t { Running, Finished, Failed, Stopped };

// Anything whose completion is tested through a pointer: Operation*, shared_ptr<Operation>.
template <class P>
concept DoneTestable = requires(const P& p) {
  static_cast<bool>(p);
  { p->Done() } -> std::convertible_to<bool>;
};

template <class P>
struct WaitDone;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() { error = std::current_exception(); }

    template <class A>
    decltype(auto) await_transform(A&& awaitable) {
      if constexpr (DoneTestable<std::remove_cvref_t<A>>) {
        return WaitDone<std::remove_cvref_t<A>>{std::forward<A>(awaitable)};
      } else {
        return std::forward<A>(awaitable);
      }
    }
  };

  // Runs the inner routine as part of the awaiting one.
  struct Awaiter {
    Handle inner;
    bool await_ready() const noexcept { return !inner || inner.done(); }
    std::coroutine_handle<> await_suspend(Handle outer) noexcept;
    void await_resume() const {
      if (inner && inner.promise().error) std::rethrow_exception(inner.promise().error);
    }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      h_ = std::exchange(other.h_, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(h_); }
  // Finished, or empty.
  bool Done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }
  Awaiter operator co_await() const noexcept { return Awaiter{h_}; }

 private:
  explicit Routine(Handle h) : h_(h) {}
  void Reset() {
    if (h_) std::exchange(h_, nullptr).destroy();
  }
  Handle h_;
};

// What the starter of a routine keeps to see how it went.
class RoutineHandle {
 public:
  struct Status {
    RoutineState state = RoutineState::Running;
  };
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<Status> status) : status_(std::move(status)) {}

  // An empty handle counts as stopped.
  RoutineState State() const { return status_ ? status_->state : RoutineState::Stopped; }
  bool Done() const { return State() != RoutineState::Running; }
  bool Valid() const { return static_cast<bool>(status_); }
  friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a.status_ == b.status_; }

 private:
  friend class RoutineScheduler;
  std::shared_ptr<Status> status_;
};

// Hands a suspended routine to its scheduler until `ready` (empty: at once) holds in a
// later run of that phase.
void SuspendRoutine(Routine::Handle h, RoutinePhase phase, std::function<bool()> ready);

// Continues in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { SuspendRoutine(h, RoutinePhase::Frame, nullptr); }
  void await_resume() const noexcept {}
};

// Continues after this frame's late callbacks (the next frame's, if that point is past).
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { SuspendRoutine(h, RoutinePhase::EndOfFrame, nullptr); }
  void await_resume() const noexcept {}
};

// Continues in the first frame in which that much scaled time has passed.
struct WaitSeconds {
  explicit WaitSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// The same in unscaled (steady) time.
struct WaitRealSeconds {
  explicit WaitRealSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Tested at once, then once per frame.
//
// Name a predicate that captures anything with a destructor before awaiting it:
//   auto ready = [state] { return state->ready; };
//   co_await WaitUntil(ready);
// g++ 12 destroys a lambda written inside the co_await expression twice, which breaks
// captured shared pointers and strings.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate || predicate(); }
  void await_suspend(Routine::Handle h) const { SuspendRoutine(h, RoutinePhase::Frame, predicate); }
  void await_resume() const noexcept {}
};

struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate || !predicate(); }
  void await_suspend(Routine::Handle h) const {
    SuspendRoutine(h, RoutinePhase::Frame, [p = predicate] { return !p(); });
  }
  void await_resume() const noexcept {}
};

// Waits for an operation-like target; a null one counts as done.
template <class P>
struct WaitDone {
  P target;
  bool await_ready() const { return !target || target->Done(); }
  void await_suspend(Routine::Handle h) const {
    SuspendRoutine(h, RoutinePhase::Frame, [t = target] { return !t || t->Done(); });
  }
  void await_resume() const noexcept {}
};

}  // namespace qemo::engine
