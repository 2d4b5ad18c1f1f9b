/*
 * Stores a scroll position and a visible share; loading goes through the same clamping setters as
 * code does, so data cannot put either outside 0 to 1.
 */
#include "engine/widgets/scroll_bar.h"

#include <algorithm>

namespace qemo::engine {

void ScrollBar::Bind(ClassBinder<ScrollBar>& c) {
  c.Field(
       "value", [](const ScrollBar& s) { return s.value_; },
       [](ScrollBar& s, const JsonValue& v) { s.SetValue(FromJson<float>(v)); })
      .Field(
          "barSize", [](const ScrollBar& s) { return s.barSize_; },
          [](ScrollBar& s, const JsonValue& v) { s.SetBarSize(FromJson<float>(v)); });
}

// NaN (no content to measure) reads as 0.
void ScrollBar::SetValue(float value) { value_ = value > 0 ? std::min(value, 1.0f) : 0.0f; }

// NaN fails the comparison and gives 0; 1.5 becomes 1.
void ScrollBar::SetBarSize(float size) { barSize_ = size > 0 ? std::min(size, 1.0f) : 0.0f; }

}  // namespace qemo::engine
