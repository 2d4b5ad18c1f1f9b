// Plays an interface sound each time its object becomes active, while sound is on. Main
// thread only.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

class UIPlaySoundOnEnable : public engine::Component {
 public:
  ~UIPlaySoundOnEnable() override;
  static void Bind(engine::ClassBinder<UIPlaySoundOnEnable>& c);

  std::string SoundName;

 protected:
  void OnEnable() override;
};

}  // namespace qemo
