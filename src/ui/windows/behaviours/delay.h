// Hides its object when it first starts and shows it again, with every descendant, after
// delayTime seconds.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"

namespace qemo {

class Delay : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<Delay>& c);

  // Called by name once the delay is over.
  void DelayFunc();

  float delayTime = 1;

 protected:
  void Start() override;

 private:
  // The object's own flag and that of every descendant.
  static void SetActiveRecursively(engine::GameObject* object, bool active);
};

}  // namespace qemo
