/*
 * Adds the horizontal drag, as a share of the full width, to the value.
 */
#include "engine/widgets/slider.h"

namespace qemo::engine {

void Slider::OnDragged(Vector2 delta) {
  if (FullWidth() <= 0) return;
  SetValue(Value() + delta.x / static_cast<float>(FullWidth()));
}

}  // namespace qemo::engine
