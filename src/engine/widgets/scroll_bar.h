// A scroll bar as state: where the view is along the content (value, 0 to 1) and the
// share of the content that is visible (barSize, 0 to 1). A scroll view sets both.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class ScrollBar : public Component {
 public:
  static void Bind(ClassBinder<ScrollBar>& c);

  float Value() const { return value_; }
  // Clamped to 0 to 1, as is the bar size.
  void SetValue(float value);
  float BarSize() const { return barSize_; }
  void SetBarSize(float size);

 private:
  float value_ = 0;
  float barSize_ = 1;
};

}  // namespace qemo::engine
