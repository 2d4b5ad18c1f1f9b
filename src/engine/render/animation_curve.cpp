/*
 * Keeps keys sorted by time, reads values between them by linear interpolation, and converts the
 * curve from and to a JSON array. Parsing ends in the sorting constructor, so data may list its
 * keys in any order. Evaluate relies on that order for its binary search.
 */
#include "engine/render/animation_curve.h"

#include <algorithm>
#include <utility>

namespace qemo::engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Stable, so keys that share a time keep their given order and form a step.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // A number that passes both checks above lies strictly between the end keys, so the first later
  // key exists and has a predecessor.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& key) { return t < key.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  // Keys (0, 1) and (2, 5) at time 0.5 give 1 + 4 * 0.25 = 2.
  return a.value + (b.value - a.value) * ((time - a.time) / span);
}

AnimationCurve JsonConvert<AnimationCurve>::From(const JsonValue& value) {
  const JsonArray* items = value.ArrayRaw();
  if (!items) ThrowJsonMismatch(value, "array of {\"time\": number, \"value\": number}");
  std::vector<Keyframe> keys;
  for (const JsonValue& item : *items) {
    const JsonObject* key = item.ObjectRaw();
    if (!key) ThrowJsonMismatch(item, "{\"time\": number, \"value\": number}");
    Keyframe frame;
    if (const JsonValue* t = key->Find("time")) frame.time = FromJson<float>(*t);
    if (const JsonValue* v = key->Find("value")) frame.value = FromJson<float>(*v);
    keys.push_back(frame);
  }
  return AnimationCurve(std::move(keys));
}

JsonValue JsonConvert<AnimationCurve>::To(const AnimationCurve& curve) {
  JsonArrayPtr items = MakeArray();
  for (const Keyframe& key : curve.Keys()) {
    items->push_back(JsonValue(MakeObject({{"time", JsonValue(key.time)}, {"value", JsonValue(key.value)}})));
  }
  return JsonValue(items);
}

}  // namespace qemo::engine
