#include "engine/widgets/slider.h"

namespace qemo::engine {

ENGINE_CLASS(Slider, ProgressBar, "Engine.Slider");

Slider::~Slider() = default;

void Slider::OnDragged(Vector2 delta) {
  if (FullWidth() <= 0) return;
  SetValue(Value() + delta.x / static_cast<float>(FullWidth()));
}

}  // namespace qemo::engine
