// The director's replay controls: a loop that opens the replay gate, then pauses one
// second of game time, and the speed as the engine's time scale.
#include "board/board_keys.h"
#include "core/patch_slot.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "mahjong/table/game_table_controller.h"

#define PATCH_CLASS GameTableController

namespace qemo::mahjong {

int32_t GameTableController::ReplayLoops() const {
  PATCHABLE(ReplayLoops);
  return _replayLoop.Valid() && !_replayLoop.Done() ? 1 : 0;
}

void GameTableController::ReplayGame() {
  PATCHABLE_VOID(ReplayGame);
  if (IsDestroyed()) return;
  _replayLoop = StartRoutine(Replaying());
}

bool GameTableController::IsPause() const {
  PATCHABLE(IsPause);
  return _isPause;
}

void GameTableController::SetIsPause(bool pause) {
  PATCHABLE_VOID(SetIsPause, pause);
  _isPause = pause;
}

void GameTableController::Pause() {
  PATCHABLE_VOID(Pause);
  SetIsPause(true);
}

void GameTableController::Play() {
  PATCHABLE_VOID(Play);
  SetIsPause(false);
  if (!_stop) return;
  _stop = false;
  // A loop that has not reached its stop check yet simply goes on: one loop at a time.
  if (ReplayLoops() == 0) ReplayGame();
}

void GameTableController::Stop() {
  PATCHABLE_VOID(Stop);
  _stop = true;
}

GameTableController::ReplaySpeed GameTableController::ControllerReplaySpeed() const {
  PATCHABLE(ControllerReplaySpeed);
  return _replaySpeed;
}

float GameTableController::TimeScaleOf(ReplaySpeed speed, bool& known) {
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

void GameTableController::SetReplaySpeed(ReplaySpeed speed) {
  PATCHABLE_VOID(SetReplaySpeed, speed);
  _replaySpeed = speed;
  bool known = false;
  const float scale = TimeScaleOf(speed, known);
  if (!known) return;
  if (engine::Runtime* runtime = engine::Runtime::Current()) runtime->SetTimeScale(scale);
}

void GameTableController::Jump(int32_t stepIndex) {
  PATCHABLE_VOID(Jump, stepIndex);
  Store::Root()->Do(BoardKeys::REPLAY_SKIP, MakeObject({{"step", stepIndex}}));
}

void GameTableController::ToNext() {
  PATCHABLE_VOID(ToNext);
  if (IsDestroyed()) return;
  StartRoutine(Next());
}

engine::Routine GameTableController::Next() {
  PATCHABLE_ROUTINE(Next);
  // Hosted by the director: it ends with it, so `this` stays valid throughout.
  while (!_isBeginWaiting) co_await engine::NextFrame();
  _isBeginWaiting = false;
}

engine::Routine GameTableController::Replaying() {
  PATCHABLE_ROUTINE(Replaying);
  while (!_stop) {
    while (_isPause) co_await engine::NextFrame();
    co_await Next();
    co_await engine::WaitSeconds(_waitingTime);
  }
}

}  // namespace qemo::mahjong
