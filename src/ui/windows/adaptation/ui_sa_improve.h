// The toolkit's sprite frame animation, clocked by game time so that it follows the
// engine's time scale (pauses with it at 0).
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/widgets/sprite_animation.h"

namespace qemo {

class UISAImprove : public engine::SpriteAnimation {
 public:
 protected:
  void Update() override;
};

}  // namespace qemo
