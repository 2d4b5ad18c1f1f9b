/*
 * Turns loosely typed JSON values into the bool, float, integer or text a binding wants. Each
 * conversion switches on the kind of the value; what it cannot take goes to Reject, which raises
 * with the JSON text of the value in the message. Both integer conversions share ToWhole, with the
 * target type setting the range. ParseFloat reports failure by its return value instead, and
 * ToFloat turns that into a rejection.
 */
#include "ui/binding/tree/data_value.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/culture.h"
#include "core/data_util.h"
#include "core/decimal.h"
#include "core/patch_slot.h"

#define PATCH_CLASS DataValue

namespace qemo {

namespace {

// Being noreturn, it lets the switches of the callers end in a Reject without a return value after
// it.
[[noreturn]] void Reject(const JsonValue& value, const char* wanted) {
  throw std::invalid_argument("cannot read " + WriteJson(value) + " as " + wanted);
}

// Folds only the ASCII letters, so the result does not depend on a locale; other bytes must match
// exactly.
bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char a = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    const char b = (word[i] >= 'A' && word[i] <= 'Z') ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
    if (a != b) return false;
  }
  return true;
}

// Gives nullopt for an empty text, a sign alone, a character that is no digit, or a number outside
// 64 bits.
std::optional<int64_t> ParseInt64(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  // The digits are gathered as an unsigned magnitude, and the negative side reaches one further:
  // 2^63 against 2^63 - 1.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, so value * 10 + digit cannot pass the limit. For a positive text
    // with value 922337203685477580, digit 7 gives a quotient of 922337203685477580 and passes;
    // digit 8 gives 922337203685477579 and is refused.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // Negating while still unsigned lets the magnitude 2^63 become the smallest int64_t without a
  // signed overflow.
  return negative ? static_cast<int64_t>(uint64_t{0} - value) : static_cast<int64_t>(value);
}

template <class T>
T ToWhole(const JsonValue& value, const char* wanted) {
  constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
  // The largest int64_t has no exact double, so the upper bound is the power of two above it and
  // is compared with a strict less-than.
  constexpr double high = -low;  // one past the largest
  switch (value.kind()) {
    case JsonKind::Null:
      return 0;
    case JsonKind::Bool:
      return *value.If<bool>() ? 1 : 0;
    case JsonKind::Int32:
    case JsonKind::UInt32:
    case JsonKind::Int64: {
      int64_t whole = 0;
      if (const auto* i = value.If<int32_t>()) whole = *i;
      else if (const auto* u = value.If<uint32_t>()) whole = *u;
      else whole = *value.If<int64_t>();
      // The value was widened to 64 bits first, so an unsigned 4000000000 is seen as too large for
      // int32_t instead of turning negative.
      if (whole < std::numeric_limits<T>::min() || whole > std::numeric_limits<T>::max()) Reject(value, wanted);
      return static_cast<T>(whole);
    }
    case JsonKind::Float:
    case JsonKind::Double: {
      // Rounding comes before the range check: 2.5 gives 2 and 3.5 gives 4 in the default rounding
      // mode, while 2147483647.5 rounds to 2147483648 and is refused for int32_t.
      const double rounded = std::nearbyint(value.NumberAsDouble());
      // Written as a negated range so that NaN, for which both comparisons are false, is refused
      // too.
      if (!(rounded >= low && rounded < high)) Reject(value, wanted);
      return static_cast<T>(rounded);
    }
    case JsonKind::String: {
      // A text must be whole: "2.5" is refused, although the number 2.5 is rounded.
      const auto parsed = ParseInt64(*value.String());
      if (!parsed || *parsed < std::numeric_limits<T>::min() || *parsed > std::numeric_limits<T>::max()) {
        Reject(value, wanted);
      }
      return static_cast<T>(*parsed);
    }
    default:
      Reject(value, wanted);
  }
}

}  // namespace

bool DataValue::ToBool(const JsonValue& value) {
  PATCHABLE_STATIC(ToBool, value);
  switch (value.kind()) {
    case JsonKind::Null:
      return false;
    case JsonKind::Bool:
      return *value.If<bool>();
    case JsonKind::String: {
      const std::string_view text = TrimBlanks(*value.String());
      if (EqualsIgnoringCase(text, "true")) return true;
      if (EqualsIgnoringCase(text, "false")) return false;
      Reject(value, "a boolean");
    }
    default:
      if (value.IsNumber()) return value.NumberAsDouble() != 0;
      // Reached by objects and arrays; a text such as "1" is refused in the String case above,
      // although the number 1 is true.
      Reject(value, "a boolean");
  }
}

bool DataValue::ParseFloat(const std::string& text, float& result) {
  PATCHABLE_STATIC(ParseFloat, text, result);
  const Culture* culture = Culture::Current();
  const std::string_view trimmed = TrimBlanks(text);
  // Group separators may stand among the whole digits; the decimal separator becomes '.'.
  std::string plain;
  bool seenPoint = false, seenDigit = false, seenExponent = false;
  for (char c : trimmed) {
    // A group separator is dropped after a first digit and before any decimal separator or
    // exponent. With ',' for groups and '.' for decimals, "1,234.5" becomes "1234.5"; group sizes
    // are not checked, so "1,2" reads as 12.
    if (c == culture->groupSeparator && !seenPoint && !seenExponent && seenDigit) continue;
    if (c == culture->decimalSeparator && !seenPoint && !seenExponent) {
      plain += '.';
      seenPoint = true;
      continue;
    }
    if (c >= '0' && c <= '9') seenDigit = true;
    else if (c == 'e' || c == 'E') seenExponent = true;
    else if (c != '+' && c != '-') return false;
    plain += c;
  }
  if (!seenDigit) return false;
  errno = 0;
  char* end = nullptr;
  const float parsed = std::strtof(plain.c_str(), &end);
  // The whole text must be used up, so "1-2" fails at the second sign; ERANGE refuses a number too
  // large for a float, such as "1e50". The result is left untouched on failure.
  if (end != plain.c_str() + plain.size() || errno == ERANGE) return false;
  result = parsed;
  return true;
}

float DataValue::ToFloat(const JsonValue& value) {
  PATCHABLE_STATIC(ToFloat, value);
  switch (value.kind()) {
    case JsonKind::Null:
      return 0;
    case JsonKind::Bool:
      return *value.If<bool>() ? 1.0f : 0.0f;
    case JsonKind::Float:
      return *value.If<float>();
    case JsonKind::String: {
      float parsed = 0;
      if (!ParseFloat(*value.String(), parsed)) Reject(value, "a number");
      return parsed;
    }
    default:
      if (value.IsNumber()) return static_cast<float>(value.NumberAsDouble());
      Reject(value, "a number");
  }
}

int32_t DataValue::ToInt32(const JsonValue& value) {
  PATCHABLE_STATIC(ToInt32, value);
  return ToWhole<int32_t>(value, "a 32-bit integer");
}

int64_t DataValue::ToInt64(const JsonValue& value) {
  PATCHABLE_STATIC(ToInt64, value);
  return ToWhole<int64_t>(value, "a 64-bit integer");
}

std::string DataValue::ToText(const JsonValue& value) {
  PATCHABLE_STATIC(ToText, value);
  return DataUtil::ToText(value);
}

}  // namespace qemo
