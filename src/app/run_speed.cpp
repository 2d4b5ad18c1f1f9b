#include "app/run_speed.h"

#include "store/store.h"

namespace qemo::app {

void RunSpeed::Frame(engine::Runtime& runtime) const {
  if (runtime.TimeScale() == speed_ || Store::Root()->GetBool("board.isReplay")) return;
  runtime.SetTimeScale(speed_);
}

}  // namespace qemo::app
