// The value types of the binding tree and the conversions the bindings read values with.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/json.h"

namespace qemo {

// How a binding reads or writes a value.
enum class DataValueType : int32_t { Bool = 0, Float = 1, Int = 2, Long = 3, String = 4 };

// The conversions raise std::invalid_argument for a value they do not take.
class DataValue {
 public:
  // A boolean; a number (true when not zero); "True" or "False" in any letter case with
  // blanks around; null false.
  static bool ToBool(const JsonValue& value);
  // A number to the nearest float; a boolean 1 or 0; a decimal text in the device culture;
  // null 0.
  static float ToFloat(const JsonValue& value);
  // A whole number in range; a fraction to the nearest whole number, halves to even; a
  // boolean 1 or 0; a text of a whole number with optional sign and blanks; null 0.
  static int32_t ToInt32(const JsonValue& value);
  static int64_t ToInt64(const JsonValue& value);
  // The text form: text unchanged, numbers in decimal, "True" or "False", JSON text of
  // objects and arrays, null empty.
  static std::string ToText(const JsonValue& value);
  // A text as a float in the device culture; false when it is none.
  static bool ParseFloat(const std::string& text, float& result);
};

}  // namespace qemo
