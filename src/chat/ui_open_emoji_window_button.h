// The emoji button beside a seat's panel: a click opens the emoji window for that seat
// (its index as the window data).
#pragma once

#include <cstdint>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

class UIOpenEmojiWindowButton : public engine::Component {
 public:
  ~UIOpenEmojiWindowButton() override;
  static void Bind(engine::ClassBinder<UIOpenEmojiWindowButton>& c);

  // The toolkit's click on this button's object.
  void OnClick();

  // The seat, 0 being the viewer's.
  int32_t Index = 0;
};

}  // namespace qemo
