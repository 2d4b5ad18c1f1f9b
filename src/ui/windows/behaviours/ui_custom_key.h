// One key of a keypad: a click sends its text to the target as "InputCode".
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"

namespace qemo {

class UICustomKey : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UICustomKey>& c);

  // The toolkit's click on this key's object.
  void OnClick();

  engine::GameObject* Target() const;
  void SetTarget(engine::GameObject* target);

  std::string Key;

 private:
  engine::Handle<engine::GameObject> _target;
};

}  // namespace qemo
