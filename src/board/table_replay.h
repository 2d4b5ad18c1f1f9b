// The replay controls every table director shares: a loop that lets one held step of the
// board go, then pauses `_waitingTime` seconds of game time, and does nothing while paused;
// the stop and restart of that loop; the speed as the engine's time scale; the jump to a
// step. Its routines are hosted by the director that owns it (they stop with it). A
// director's handler holds its step with `ReplayWaiting` until the loop lets it go.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/runtime/object.h"
#include "engine/runtime/routine.h"

namespace qemo {

class TableReplay {
 public:
  enum class ReplaySpeed : int32_t { x1 = 0, x2 = 1, x4 = 2, half = 3 };

  // host: the director that owns this and hosts its routines.
  explicit TableReplay(engine::Object* host) : host_(host) {}

  void ReplayGame();
  bool IsPause() const;
  void SetIsPause(bool pause);
  void Pause();
  // Ends the pause; after a Stop it starts the loop again (one loop at a time).
  void Play();
  void Stop();
  ReplaySpeed ControllerReplaySpeed() const;
  // Stores it; a known speed also sets the engine's time scale.
  void SetReplaySpeed(ReplaySpeed speed);
  void Jump(int32_t stepIndex);
  void ToNext();
  engine::Routine Next();
  engine::Routine Replaying();
  // Outside a replay it ends at once; in one it waits until the loop lets it go, or until
  // its host is gone.
  engine::Routine ReplayWaiting(engine::Handle<engine::Object> host);
  bool IsBeginWaiting() const { return _isBeginWaiting; }
  bool IsStopped() const { return _stop; }
  // Replay loops running now (at most one).
  int32_t ReplayLoops() const;

  // 1, 2, 4 and 0.5; known false (and 1) for a number that names no speed.
  static float TimeScaleOf(ReplaySpeed speed, bool& known);

  float _waitingTime = 1.0f;

 private:
  engine::Object* host_;
  bool _isBeginWaiting = false;
  bool _stop = false;
  bool _isPause = false;
  ReplaySpeed _replaySpeed = ReplaySpeed::x1;
  engine::RoutineHandle _replayLoop;
};

}  // namespace qemo
