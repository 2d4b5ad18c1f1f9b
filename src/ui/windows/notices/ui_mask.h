// A keyed cover with a text line, prepared in the scene and shown and hidden by the mask
// controller above it. It has no behaviour of its own.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"

namespace qemo {

class UIMask : public engine::Component {
 public:
  ~UIMask() override;
  static void Bind(engine::ClassBinder<UIMask>& c);

  std::string Key;
  engine::Handle<engine::Label> Content;
  // Part of the mask's layout.
  engine::Handle<engine::GameObject> Mask;
};

}  // namespace qemo
