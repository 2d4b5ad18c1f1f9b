// Where a widget's transform position sits on its rectangle. In template data a name
// ("Center") or its number.
#pragma once

#include <cstdint>

#include "core/json.h"
#include "engine/math/vector2.h"
#include "engine/runtime/json_convert.h"

namespace qemo::engine {

enum class Pivot : uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// The pivot's place as shares of the width and height from the bottom-left corner
// (Center is (0.5, 0.5), TopRight (1, 1)).
Vector2 PivotOffset(Pivot pivot);
const char* PivotName(Pivot pivot);

template <>
struct JsonConvert<Pivot> {
  static Pivot From(const JsonValue& value);
  static JsonValue To(Pivot pivot);
};

}  // namespace qemo::engine
