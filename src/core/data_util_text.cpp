/*
 * Turns numbers and JSON values into plain display text. ToText picks a rule by the value's kind
 * and sends floating-point kinds through FormatGeneral with a digit count that suits their
 * precision. FormatGeneral prints once in scientific form to learn the exponent, then chooses
 * between that form and fixed notation, and trims padding zeros from the result.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/data_util.h"
#include "core/json.h"

#define PATCH_CLASS DataUtil

namespace qemo {

namespace {

void StripTrailingZeros(std::string& digits) {
  // Without this guard a whole number would lose real digits: "100" would become "1".
  if (digits.find('.') == std::string::npos) return;
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
}

}  // namespace

std::string DataUtil::FormatGeneral(double value, int significantDigits) {
  PATCHABLE_STATIC(FormatGeneral, value, significantDigits);
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";
  // A precision of -1 would make printf fall back to its default of six decimals.
  if (significantDigits < 1) significantDigits = 1;
  // The exponent after rounding to the digits kept (9.9999999 with 7 digits is 1E+01).
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", significantDigits - 1, value);
  std::string scientific = buffer;
  const size_t e = scientific.find('E');
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  // With 7 digits, 12345678 has exponent 7 and gives "1.234568E+07", while 1234567 has exponent 6
  // and stays fixed.
  if (exponent >= significantDigits || exponent < -5) {
    std::string mantissa = scientific.substr(0, e);
    StripTrailingZeros(mantissa);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    return mantissa + "E" + (exponent < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
  }
  std::snprintf(buffer, sizeof buffer, "%.*f", significantDigits - 1 - exponent, value);
  std::string fixed = buffer;
  StripTrailingZeros(fixed);
  return fixed;
}

std::string DataUtil::ToText(const JsonValue& value) {
  PATCHABLE_STATIC(ToText, value);
  switch (value.kind()) {
    case JsonKind::Null:
      return {};
    case JsonKind::Bool:
      return *value.If<bool>() ? "True" : "False";
    case JsonKind::Int32:
      return std::to_string(*value.If<int32_t>());
    case JsonKind::UInt32:
      return std::to_string(*value.If<uint32_t>());
    case JsonKind::Int64:
      return std::to_string(*value.If<int64_t>());
    case JsonKind::Float:
      // Seven digits hide the noise of widening to double: 0.1f gives "0.1", not
      // "0.100000001490116".
      return FormatGeneral(*value.If<float>(), 7);
    case JsonKind::Double:
      return FormatGeneral(*value.If<double>(), 15);
    case JsonKind::String:
      return *value.String();
    case JsonKind::Object:
    case JsonKind::Array:
      return WriteJson(value);
  }
  return {};
}

}  // namespace qemo
