// A test-scene component: OnClick (bound in the scene) logs one line for each option group
// on its object or below it: the group's key, two spaces, then its values by the group's
// value type (the integers, floats or texts of the options that are on, joined by ",", or
// the one bool).
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "ui/windows/behaviours/ui_target_value_group.h"

namespace qemo::devtools {

class TestWindow : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<TestWindow>& c);

  void OnClick();
  // The group's line as OnClick logs it.
  static std::string GroupLine(const UITargetValueGroup& group);
};

}  // namespace qemo::devtools
