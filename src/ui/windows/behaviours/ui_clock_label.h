// Shows the device's local time as "HH:mm" on a label, every frame.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"

namespace qemo {

class UIClockLabel : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIClockLabel>& c);

  engine::Handle<engine::Label> Label;

 protected:
  void Update() override;
};

}  // namespace qemo
