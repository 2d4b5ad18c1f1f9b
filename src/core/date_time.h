// Dates as the client shows them: a count of 100-nanosecond ticks since 0001-01-01 00:00
// with a mark telling whether it is UTC or the device's local time (TimeZone converts).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qemo {

enum class DateTimeKind : uint8_t { Unspecified, Utc, Local };

struct DateTime {
  static constexpr int64_t kTicksPerMillisecond = 10000;
  static constexpr int64_t kTicksPerSecond = 10000000;
  static constexpr int64_t kTicksPerDay = 864000000000;
  // Ticks of 1970-01-01 00:00:00.
  static constexpr int64_t kUnixEpochTicks = 621355968000000000;
  // Ticks of 9999-12-31 23:59:59.9999999.
  static constexpr int64_t kMaxTicks = 3155378975999999999;

  int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;

  // Raises std::out_of_range outside the years 1 to 9999.
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  // "yyyy-MM-dd HH:mm:ss.fff"
  std::string ToString() const;
  // "HH:mm:ss.fff"
  std::string ToClockString() const;
  // The text in a custom pattern: y, M, d, H, h, m, s, f, F, t, z, K, ':'
  // and '/' as letters; quoted text, '\\' and '%' escapes; any other character copied. Day,
  // month and AM/PM names are English. An unclosed quote raises std::invalid_argument.
  std::string ToString(std::string_view format) const;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

}  // namespace qemo
