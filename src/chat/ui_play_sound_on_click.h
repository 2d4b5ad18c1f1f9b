// Plays an interface sound when its object is clicked, while sound is on. Main thread only.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

class UIPlaySoundOnClick : public engine::Component {
 public:
  ~UIPlaySoundOnClick() override;
  static void Bind(engine::ClassBinder<UIPlaySoundOnClick>& c);

  std::string SoundName;

  // The toolkit's click on this object.
  void OnClick();
};

}  // namespace qemo
