/*
 * Reads enum indexes, vectors and colours from JSON and writes the vectors and colours back. The
 * fixed-size types share one checked reader and one writer, and what does not fit ends in
 * ThrowJsonMismatch.
 */
#include "engine/runtime/json_convert.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace qemo::engine {

void ThrowJsonMismatch(const JsonValue& value, const char* wanted) {
  throw std::invalid_argument(std::string("expected ") + wanted + ", got " + JsonKindName(value.kind()) + " " +
                              WriteJson(value));
}

size_t NamedIndexFromJson(const JsonValue& value, std::span<const char* const> names, const char* badName,
                          const char* badNumber) {
  // Text must equal a name exactly, case included; a number written as text is not read as an
  // index.
  if (const std::string* name = value.String()) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (*name == names[i]) return i;
    }
    ThrowJsonMismatch(value, badName);
  }
  // With three names, 0 to 2 pass while -1 and 3 raise badNumber. FromJson<int> turns null into 0,
  // which selects the first name, and raises its own mismatch for a fraction such as 1.5.
  const int index = FromJson<int>(value);
  if (index < 0 || static_cast<size_t>(index) >= names.size()) ThrowJsonMismatch(value, badNumber);
  return static_cast<size_t>(index);
}

namespace {

template <size_t N>
std::array<float, N> Numbers(const JsonValue& value, const char* wanted) {
  const JsonArray* items = value.ArrayRaw();
  // The length must match exactly: [1, 2] for a Vector3 is refused, not padded with zero. The
  // mismatch quotes the whole array, also when a single element is at fault.
  if (!items || items->size() != N) ThrowJsonMismatch(value, wanted);
  std::array<float, N> numbers{};
  for (size_t i = 0; i < N; ++i) {
    if (!(*items)[i].IsNumber()) ThrowJsonMismatch(value, wanted);
    numbers[i] = static_cast<float>((*items)[i].NumberAsDouble());
  }
  return numbers;
}

JsonValue Array(std::initializer_list<float> numbers) {
  JsonArrayPtr array = MakeArray();
  array->reserve(numbers.size());
  for (float n : numbers) array->emplace_back(n);
  return JsonValue(array);
}

}  // namespace

Vector2 JsonConvert<Vector2>::From(const JsonValue& value) {
  auto n = Numbers<2>(value, "[x, y]");
  return {n[0], n[1]};
}
JsonValue JsonConvert<Vector2>::To(Vector2 v) { return Array({v.x, v.y}); }

Vector3 JsonConvert<Vector3>::From(const JsonValue& value) {
  auto n = Numbers<3>(value, "[x, y, z]");
  return {n[0], n[1], n[2]};
}
JsonValue JsonConvert<Vector3>::To(Vector3 v) { return Array({v.x, v.y, v.z}); }

Vector4 JsonConvert<Vector4>::From(const JsonValue& value) {
  auto n = Numbers<4>(value, "[x, y, z, w]");
  return {n[0], n[1], n[2], n[3]};
}
JsonValue JsonConvert<Vector4>::To(Vector4 v) { return Array({v.x, v.y, v.z, v.w}); }

Color JsonConvert<Color>::From(const JsonValue& value) {
  auto n = Numbers<4>(value, "[r, g, b, a]");
  return {n[0], n[1], n[2], n[3]};
}
JsonValue JsonConvert<Color>::To(Color c) { return Array({c.r, c.g, c.b, c.a}); }

}  // namespace qemo::engine
