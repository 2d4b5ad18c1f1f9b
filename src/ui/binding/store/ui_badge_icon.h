// The red dot of a badge: shown while the root's "badges.<Key>.value" is above 0; a click
// asks the badge service to clear it (StorePath::BADGES, StorePath::BADGE_TRIGGER).
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/sprite.h"

namespace qemo {

class UIBadgeIcon : public engine::Component {
 public:
  ~UIBadgeIcon() override;
  static void Bind(engine::ClassBinder<UIBadgeIcon>& c);

  // No value hides the icon; a 32-bit integer shows it when above 0.
  void OnValueUpdated(const JsonValue& value);
  void OnClick();

  engine::Handle<engine::Sprite> Icon;
  std::string Key;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void SetIconActive(bool active);
};

}  // namespace qemo
