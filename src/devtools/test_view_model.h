// A test-scene component: each frame, a set flag is cleared and acted on, in this order:
// CreateWindow creates the window "TestWindow" shown, HideWindow hides it, ShowWindow shows it.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::devtools {

class TestViewModel : public engine::Component {
 public:
  static constexpr const char* WINDOW_NAME = "TestWindow";
  static void Bind(engine::ClassBinder<TestViewModel>& c);

  bool CreateWindow = false;
  bool HideWindow = false;
  bool ShowWindow = false;

 protected:
  void Update() override;
};

}  // namespace qemo::devtools
