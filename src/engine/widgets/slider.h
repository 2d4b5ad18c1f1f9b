// A bar the player sets by dragging along it: a drag moves the value by the share of the
// full width dragged (the change callbacks of ProgressBar run).
#pragma once

#include "engine/widgets/progress_bar.h"

namespace qemo::engine {

class Slider : public ProgressBar {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~Slider() override;

  bool TakesDrags() const override { return true; }
  void OnDragged(Vector2 delta) override;
};

}  // namespace qemo::engine
