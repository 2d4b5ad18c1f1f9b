/*
 * Maps each pivot to its offset on the rectangle and to its name, both by the enum's numeric
 * value.
 */
#include "engine/widgets/pivot.h"

#include <array>

namespace qemo::engine {

namespace {

// The order must match the enum, since names are looked up by index.
constexpr std::array<const char*, 9> kNames = {"TopLeft", "Top",        "TopRight", "Left",       "Center",
                                               "Right",   "BottomLeft", "Bottom",   "BottomRight"};

}  // namespace

Vector2 PivotOffset(Pivot pivot) {
  const auto index = static_cast<int>(pivot);
  if (index < 0 || index >= 9) return {0.5f, 0.5f};
  // The values run row by row from the top: BottomLeft is 6, so x is 0 and y is 1 - 2 * 0.5 = 0.
  return {static_cast<float>(index % 3) * 0.5f, 1 - static_cast<float>(index / 3) * 0.5f};
}

const char* PivotName(Pivot pivot) {
  const auto index = static_cast<size_t>(pivot);
  return index < kNames.size() ? kNames[index] : "Center";
}

Pivot JsonConvert<Pivot>::From(const JsonValue& value) {
  return static_cast<Pivot>(NamedIndexFromJson(value, kNames, "pivot name", "pivot 0..8"));
}

JsonValue JsonConvert<Pivot>::To(Pivot pivot) { return JsonValue(PivotName(pivot)); }

}  // namespace qemo::engine
