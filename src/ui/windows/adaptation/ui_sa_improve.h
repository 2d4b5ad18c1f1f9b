// The toolkit's sprite frame animation, clocked by game time so that it follows the
// engine's time scale (pauses with it at 0).
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/widgets/sprite_animation.h"

namespace qemo {

class UISAImprove : public engine::SpriteAnimation {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~UISAImprove() override;

 protected:
  void Update() override;
};

}  // namespace qemo
