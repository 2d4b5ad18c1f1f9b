// Small services many parts share: identities, the text hash, timestamps, enum parsing,
// distance, version text, step progress, the device id, the URL test and folder helpers.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/date_time.h"
#include "core/json.h"
#include "core/patch_slot.h"

#define PATCH_CLASS DataUtil

namespace qemo {

// The defined values of an enumeration, for ParseEnum. Each enumeration parsed from
// numbers specialises it next to its definition:
//   template <> struct EnumValues<BoardType> { static constexpr std::array values{...}; };
template <class T>
struct EnumValues;

class DataUtil {
 public:
  // 1, 2, ... 2147483647, -2147483648, ... -1, then 1 again; never 0. Safe from any thread.
  static int32_t GenerateIdentity();
  // Makes `next` the value the following GenerateIdentity call starts from (0 as at start).
  static void SetIdentityForTest(int32_t next);
  // Hash over the UTF-16 code units of the text: "abc" gives 193415941.
  static uint32_t GetStringHash(std::string_view value);

  // 1970-01-01 00:00 UTC plus the milliseconds, in local time. Raises std::out_of_range
  // outside the years 1 to 9999.
  static DateTime ParseDateTime(double timestamp);
  // The text read as a number; no value for null, non-numeric text or any failure.
  static std::optional<DateTime> ParseDateTime(const std::optional<std::string>& timestamp);
  static double ToTimestamp(const DateTime& date);
  static std::string ToTimestampString(const DateTime& date);

  // The member of T with that value, else T's smallest value.
  template <class T>
  static T ParseEnum(int32_t value) {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(ParseEnum, value);
    constexpr auto& values = EnumValues<T>::values;
    for (T v : values) {
      if (static_cast<int32_t>(v) == value) return v;
    }
    return *std::min_element(values.begin(), values.end(),
                             [](T a, T b) { return static_cast<int32_t>(a) < static_cast<int32_t>(b); });
  }

  // Great-circle distance in metres between two points given in degrees.
  static double Distance(double lat1, double lon1, double lat2, double lon2);
  static bool IsNumeric(const JsonValue& value) {
    PATCHABLE_STATIC(IsNumeric, value);
    return value.IsNumber();
  }
  template <class T>
  static constexpr bool IsNumeric() {
    using U = std::remove_cv_t<T>;
    return std::is_arithmetic_v<U> && !std::is_same_v<U, bool> && !std::is_same_v<U, char> &&
           !std::is_same_v<U, char8_t> && !std::is_same_v<U, char16_t> && !std::is_same_v<U, char32_t> &&
           !std::is_same_v<U, wchar_t>;
  }
  // The text form of a value as labels show it: text unchanged, whole numbers in decimal,
  // doubles in the general format with at most 15 significant digits and floats with 7,
  // booleans "True" or "False", objects and arrays as JSON text, null empty.
  static std::string ToText(const JsonValue& value);
  // At most that many significant digits, trailing zeros dropped, no group separators;
  // exponent form ("1.5E+07", "1E-06") from a decimal exponent of `significantDigits` up
  // or below -5.
  static std::string FormatGeneral(double value, int significantDigits);
  // 10800 gives "1.8.0".
  static std::string ToVersionString(int32_t versionCode);
  // (processIndex + processProgress) / processCount.
  static float CalculateProgress(int32_t processCount, int32_t processIndex, float processProgress);
  static std::string GetDeviceId();
  // An absolute http or https address (any letter case).
  static bool IsUrl(std::string_view value);
  // Not empty, and only ASCII letters, digits and '_': names from the server that become
  // store paths, scene, window or bundle names.
  static bool IsPlainIdentifier(std::string_view name);
  // Creates the folder that would hold filePath, with its parents.
  static void ValidateDirectory(const std::string& filePath);
  // Deletes everything inside the folder; the folder stays. A missing folder raises.
  static void ClearDirectory(const std::string& directoryPath);

 private:
  // The next identity to hand out; 0 means the next one is 1.
  static std::atomic<int32_t> _identity;
};

}  // namespace qemo

#undef PATCH_CLASS
