// A curve of values over time through keys, straight lines between them; before the
// first key and after the last it keeps their values. In data: [{"time": 0, "value": 1}].
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/runtime/json_convert.h"

namespace qemo::engine {

struct Keyframe {
  float time = 0;
  float value = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are kept sorted by time.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  const std::vector<Keyframe>& Keys() const { return keys_; }
  // 0 for a curve without keys.
  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

template <>
struct JsonConvert<AnimationCurve> {
  static AnimationCurve From(const JsonValue& value);
  static JsonValue To(const AnimationCurve& curve);
};

}  // namespace qemo::engine
