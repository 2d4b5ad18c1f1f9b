// A button that shows a mask with a text when clicked.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

class UIShowMaskButton : public engine::Component {
 public:
  ~UIShowMaskButton() override;
  static void Bind(engine::ClassBinder<UIShowMaskButton>& c);

  // The toolkit's click on this button's object.
  void OnClick();

  std::string Key;
  std::string Content;
};

}  // namespace qemo
