// One option of an option group: the toggle on its object, the value it stands for and
// its caption.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"
#include "engine/widgets/toggle.h"

namespace qemo {

class UITargetValueGroup;

class UITargetValue : public engine::Component {
 public:
  ~UITargetValue() override;
  static void Bind(engine::ClassBinder<UITargetValue>& c);

  // The toggle's state (its start state until it has started); false without a toggle.
  bool Value();
  // Switches the toggle and notifies its change listeners.
  void SetValue(bool value);
  // The toggle on this object, looked up on first use and kept.
  engine::Toggle* Toggle();
  // Sets the caption text; nothing without a caption.
  void SetLabel(const std::string& context);

  // Set in scene data; read by no code.
  engine::Handle<UITargetValueGroup> Group;
  int32_t IntValue = 0;
  std::string StringValue;
  float FloatValue = 0.0f;
  engine::Handle<engine::Label> Label;

 protected:
  void OnEnable() override;

 private:
  engine::Handle<engine::Toggle> _toggle;
};

}  // namespace qemo
