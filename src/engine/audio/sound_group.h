// A set of sounds the mixer offers while the group's object is active, on one bus (scene
// data): {"class": "Engine.SoundGroup", "fields": {"Bus": "Sound", "Sounds": ["m_11", ...]}}.
// The mixer knows the group while it exists; its sounds are available while it is active.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class SoundGroup : public Component {
 public:
  SoundGroup();
  ~SoundGroup() override;
  static void Bind(ClassBinder<SoundGroup>& c);

  bool Lists(std::string_view sound) const;
  // Active and enabled.
  bool Available() const { return IsActiveAndEnabled(); }

  std::string Bus;
  std::vector<std::string> Sounds;
};

}  // namespace qemo::engine
