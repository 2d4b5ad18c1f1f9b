/*
 * Scales a frame count by a speed, truncating toward zero, behind a slot.
 */
#include "core/patch_slot.h"
#include "net/session.h"

#define PATCH_CLASS Runner

namespace qemo::app {

class Runner {
 public:
  int Run(int frames, double speed) {
    PATCHABLE(Run, frames, speed);
    return static_cast<int>(frames * speed);
  }
};

}  // namespace qemo::app
