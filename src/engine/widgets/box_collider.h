// What makes a widget's object catch taps. Switched off (the component disabled), taps on
// its object do nothing.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class BoxCollider : public Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~BoxCollider() override;

  bool RefusesTaps() const override { return !Enabled(); }
};

}  // namespace qemo::engine
