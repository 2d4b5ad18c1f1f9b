/*
 * Writes the run's time scale back only when the engine's differs, outside replays.
 */
#include "app/run_speed.h"

#include "board/board_info.h"

namespace qemo::app {

void RunSpeed::Frame(engine::Runtime& runtime) const {
  if (runtime.TimeScale() == speed_ || BoardInfo::IsReplay()) return;
  runtime.SetTimeScale(speed_);
}

}  // namespace qemo::app
