// qemo-client --speed: the engine's time scale for the whole run. The table director puts the
// scale back to 1 when its scene goes (it undoes a replay's own speed there), so the run's
// scale is set again after every frame, except while a replay shows, whose speed buttons own
// the scale then.
#pragma once

#include "engine/runtime/runtime.h"

namespace qemo::app {

class RunSpeed {
 public:
  explicit RunSpeed(double speed) : speed_(speed) {}
  void Frame(engine::Runtime& runtime) const;

 private:
  double speed_;
};

}  // namespace qemo::app
