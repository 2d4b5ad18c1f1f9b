// A bar the player sets by dragging along it: a drag moves the value by the share of the
// full width dragged (the change callbacks of ProgressBar run).
#pragma once

#include "engine/widgets/progress_bar.h"

namespace qemo::engine {

class Slider : public ProgressBar {
 public:
  bool TakesDrags() const override { return true; }
  void OnDragged(Vector2 delta) override;
};

}  // namespace qemo::engine
