/*
 * Paces a replay by a handshake between two routines over one flag. ReplayWaiting raises
 * `_isBeginWaiting` and holds the caller's step; Next waits for the raised flag and lowers it,
 * which lets that step go. Replaying repeats this with a pause after each step, and looks at the
 * stop and pause flags between steps, not during one.
 */
#include "board/table_replay.h"

#include "board/board_info.h"
#include "board/board_keys.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "store/store.h"

#define PATCH_CLASS TableReplay

namespace qemo {

int32_t TableReplay::ReplayLoops() const {
  PATCHABLE(ReplayLoops);
  return _replayLoop.Valid() && !_replayLoop.Done() ? 1 : 0;
}

void TableReplay::ReplayGame() {
  PATCHABLE_VOID(ReplayGame);
  if (!host_ || host_->IsDestroyed()) return;
  // The new handle replaces the former, and ReplayLoops sees only the kept one, so make sure no
  // loop is running before this call.
  _replayLoop = host_->StartRoutine(Replaying());
}

bool TableReplay::IsPause() const {
  PATCHABLE(IsPause);
  return _isPause;
}

void TableReplay::SetIsPause(bool pause) {
  PATCHABLE_VOID(SetIsPause, pause);
  _isPause = pause;
}

void TableReplay::Pause() {
  PATCHABLE_VOID(Pause);
  SetIsPause(true);
}

void TableReplay::Play() {
  PATCHABLE_VOID(Play);
  SetIsPause(false);
  if (!_stop) return;
  _stop = false;
  // A loop that has not reached its stop check yet simply goes on: one loop at a time.
  if (ReplayLoops() == 0) ReplayGame();
}

void TableReplay::Stop() {
  PATCHABLE_VOID(Stop);
  // Ends nothing by itself: a loop that is paused or waiting for a step stays alive until its next
  // check.
  _stop = true;
}

TableReplay::ReplaySpeed TableReplay::ControllerReplaySpeed() const {
  PATCHABLE(ControllerReplaySpeed);
  return _replaySpeed;
}

float TableReplay::TimeScaleOf(ReplaySpeed speed, bool& known) {
  PATCHABLE_STATIC(TimeScaleOf, speed, known);
  known = true;
  switch (speed) {
    case ReplaySpeed::x1: return 1;
    case ReplaySpeed::x2: return 2;
    case ReplaySpeed::x4: return 4;
    case ReplaySpeed::half: return 0.5f;
  }
  known = false;
  return 1;
}

void TableReplay::SetReplaySpeed(ReplaySpeed speed) {
  PATCHABLE_VOID(SetReplaySpeed, speed);
  _replaySpeed = speed;
  bool known = false;
  const float scale = TimeScaleOf(speed, known);
  if (!known) return;
  if (engine::Runtime* runtime = engine::Runtime::Current()) runtime->SetTimeScale(scale);
}

void TableReplay::Jump(int32_t stepIndex) {
  PATCHABLE_VOID(Jump, stepIndex);
  Store::Root()->Do(BoardKeys::REPLAY_SKIP, MakeObject({{"step", stepIndex}}));
}

void TableReplay::ToNext() {
  PATCHABLE_VOID(ToNext);
  if (!host_ || host_->IsDestroyed()) return;
  // Pausing does not hold this back, since Next never looks at `_isPause`; with no step held it
  // waits for the following one.
  host_->StartRoutine(Next());
}

engine::Routine TableReplay::Next() {
  PATCHABLE_ROUTINE(Next);
  // Hosted by the director: it ends with it, so `this` stays valid throughout.
  while (!_isBeginWaiting) co_await engine::NextFrame();
  _isBeginWaiting = false;
}

engine::Routine TableReplay::Replaying() {
  PATCHABLE_ROUTINE(Replaying);
  while (!_stop) {
    while (_isPause) co_await engine::NextFrame();
    co_await Next();
    // Game time: at x4 the default 1 s passes in 0.25 s, at half speed in 2 s.
    co_await engine::WaitSeconds(_waitingTime);
  }
}

engine::Routine TableReplay::ReplayWaiting(engine::Handle<engine::Object> host) {
  PATCHABLE_ROUTINE(ReplayWaiting, host);
  // Run by the store's dispatch, not by the host: `this` lives only while the host does.
  if (!BoardInfo::IsReplay()) co_return;
  if (!host) co_return;
  // The loop below tests the host before the flag, because reading the flag needs `this`, which
  // goes with the host.
  _isBeginWaiting = true;
  while (host && _isBeginWaiting) co_await engine::NextFrame();
}

}  // namespace qemo
