// Keeps only the voice set of the chosen voice type available in the mixer: two objects of
// sound groups set in the scene, one per voice type. Follows the settings window while
// active. Main thread only.
#pragma once

#include "chat/voice_type.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"

namespace qemo {

class SoundSwitch : public engine::Component {
 public:
  ~SoundSwitch() override;
  static void Bind(engine::ClassBinder<SoundSwitch>& c);

  engine::Handle<engine::GameObject> Official;
  engine::Handle<engine::GameObject> Localized;

  // The other set off, then this type's set on; a value that is no type changes nothing.
  void SetVoiceType(VoiceType type);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int _subscription = 0;
};

}  // namespace qemo
