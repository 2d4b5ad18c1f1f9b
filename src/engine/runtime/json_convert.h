// Strict conversions between JSON values and the C++ types of fields and arguments:
// null gives the type's empty value; any other kind must fit, or std::invalid_argument
// names the mismatch.
#pragma once

#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/json.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace qemo::engine {

[[noreturn]] void ThrowJsonMismatch(const JsonValue& value, const char* wanted);

// The index of an enum value in data, given as one of its names (in the enum's order) or
// as its number; an unknown name or a number out of range raises std::invalid_argument
// wanting badName or badNumber.
size_t NamedIndexFromJson(const JsonValue& value, std::span<const char* const> names, const char* badName,
                          const char* badNumber);

// The JSON form of a value type of fields: a specialisation with static From and To.
template <class T>
struct JsonConvert;
// Vectors and colours are arrays of numbers: [x, y], [x, y, z], [x, y, z, w], [r, g, b, a].
template <>
struct JsonConvert<Vector2> {
  static Vector2 From(const JsonValue& value);
  static JsonValue To(Vector2 v);
};
template <>
struct JsonConvert<Vector3> {
  static Vector3 From(const JsonValue& value);
  static JsonValue To(Vector3 v);
};
template <>
struct JsonConvert<Vector4> {
  static Vector4 From(const JsonValue& value);
  static JsonValue To(Vector4 v);
};
template <>
struct JsonConvert<Color> {
  static Color From(const JsonValue& value);
  static JsonValue To(Color c);
};

// Whether FromJson<T> reads T.
template <class T>
inline constexpr bool kFromJson = std::is_same_v<T, JsonValue> || requires(const JsonValue& v) {
  JsonConvert<T>::From(v);
} || std::is_same_v<T, JsonObjectPtr> || std::is_same_v<T, JsonArrayPtr> || std::is_same_v<T, std::string> ||
                                 std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <class T>
T FromJson(const JsonValue& value) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, JsonValue>) {
    return value;
  } else {
    if (value.IsNull()) return D{};
    if constexpr (requires { JsonConvert<D>::From(value); }) {
      return JsonConvert<D>::From(value);
    } else if constexpr (std::is_same_v<D, JsonObjectPtr>) {
      if (!value.IsObject()) ThrowJsonMismatch(value, "object");
      return value.Object();
    } else if constexpr (std::is_same_v<D, JsonArrayPtr>) {
      if (!value.IsArray()) ThrowJsonMismatch(value, "array");
      return value.Array();
    } else if constexpr (std::is_same_v<D, std::string>) {
      if (!value.IsString()) ThrowJsonMismatch(value, "text");
      return *value.String();
    } else if constexpr (std::is_same_v<D, bool>) {
      if (!value.IsBool()) ThrowJsonMismatch(value, "bool");
      return *value.If<bool>();
    } else if constexpr (std::is_enum_v<D>) {
      return static_cast<D>(FromJson<std::underlying_type_t<D>>(value));
    } else if constexpr (std::is_floating_point_v<D>) {
      if (!value.IsNumber()) ThrowJsonMismatch(value, "number");
      return static_cast<D>(value.NumberAsDouble());
    } else if constexpr (std::is_integral_v<D>) {
      if (!value.IsNumber()) ThrowJsonMismatch(value, "integer");
      if (auto i = value.If<int64_t>()) {
        bool fits;
        if constexpr (std::is_unsigned_v<D>) {
          fits = *i >= 0 && static_cast<uint64_t>(*i) <= std::numeric_limits<D>::max();
        } else {
          fits = *i >= std::numeric_limits<D>::min() && *i <= std::numeric_limits<D>::max();
        }
        if (!fits) ThrowJsonMismatch(value, "integer in range");
        return static_cast<D>(*i);
      }
      const double d = value.NumberAsDouble();
      if (d != std::floor(d) || d < static_cast<double>(std::numeric_limits<D>::min()) ||
          d >= static_cast<double>(std::numeric_limits<D>::max()) + 1.0) {
        ThrowJsonMismatch(value, "integer in range");
      }
      return static_cast<D>(d);
    } else {
      static_assert(std::is_same_v<D, void>, "no JSON conversion for this type");
    }
  }
}

// Lists of convertible values are JSON arrays.
template <class T>
  requires kFromJson<T>
struct JsonConvert<std::vector<T>> {
  static std::vector<T> From(const JsonValue& value);
  static JsonValue To(const std::vector<T>& list);
};

template <class T>
JsonValue ToJson(const T& value) {
  using D = std::remove_cvref_t<T>;
  if constexpr (requires { JsonConvert<D>::To(value); }) {
    return JsonConvert<D>::To(value);
  } else if constexpr (std::is_enum_v<D>) {
    return ToJson(static_cast<std::underlying_type_t<D>>(value));
  } else if constexpr (std::is_same_v<D, bool> || std::is_floating_point_v<D>) {
    return JsonValue(value);
  } else if constexpr (std::is_integral_v<D>) {
    if constexpr (std::is_signed_v<D> && sizeof(D) <= 4) return JsonValue(static_cast<int32_t>(value));
    else if constexpr (std::is_unsigned_v<D> && sizeof(D) <= 4) return JsonValue(static_cast<uint32_t>(value));
    else return JsonValue(static_cast<int64_t>(value));
  } else {
    return JsonValue(value);
  }
}

template <class T>
  requires kFromJson<T>
std::vector<T> JsonConvert<std::vector<T>>::From(const JsonValue& value) {
  const JsonArray* items = value.ArrayRaw();
  if (!items) ThrowJsonMismatch(value, "array");
  std::vector<T> list;
  list.reserve(items->size());
  for (const JsonValue& item : *items) list.push_back(FromJson<T>(item));
  return list;
}

template <class T>
  requires kFromJson<T>
JsonValue JsonConvert<std::vector<T>>::To(const std::vector<T>& list) {
  JsonArrayPtr items = MakeArray();
  for (const T& item : list) items->push_back(ToJson(item));
  return JsonValue(items);
}

}  // namespace qemo::engine
