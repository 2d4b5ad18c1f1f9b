/*
 * Converts between calendar parts and a single tick count, and writes dates as text. FromParts
 * checks its parts, turns the date into a day number and adds the time of day. The part getters go
 * the other way, splitting ticks into a day number for the calendar fields and a remainder for the
 * clock fields. The plain text methods fill digits into a fixed layout, while the pattern version
 * of ToString walks a format string, calls the getters and asks the local TimeZone for offsets.
 * The date's kind is stored as given and matters here just for the offset letters of a pattern.
 */
#include "core/date_time.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/patch_slot.h"
#include "core/time_zone.h"

namespace qemo {

namespace {

constexpr int64_t kTicksPerMinute = 60 * DateTime::kTicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = DateTime::kUnixEpochTicks / DateTime::kTicksPerDay;

// Rounds towards negative infinity, where C++ division rounds towards zero: -1 / 400 is 0, but the
// floor is -1. The calendar code needs this so that the remainder it derives is never negative,
// even for days before its base.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The table is indexed with month - 1, so the caller must have checked that month is 1 to 12.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Proleptic Gregorian calendar, days counted from 1970-01-01 (after H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // The year is counted from March, which puts the leap day at the end. January and February
  // therefore belong to the year before.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  // Day of the March-based year, counted from 0. The 153 stands for the days in five months from
  // March to July, a pattern that repeats and so gives month starts without a table. For 1
  // January, month 10 of that year, (153 * 10 + 2) / 5 is 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days, after which the calendar repeats. Subtracting 719468 moves
  // day 0 from 0000-03-01 to 1970-01-01: that date has era 4 and day 135080 within it, and 4 *
  // 146097 + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int year;
  int month;
  int day;
};

// Inverse of DaysFromCivil, taking the same steps backwards; the constants in the two must stay in
// line.
Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365, so that the last day of a leap year isn't
  // counted into the next year. Day 135080 gives 134991 / 365, which is year 369 of the era.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the ordinary calendar year: 369 + 1600 + 1 is 1970.
  const int64_t y = yoe + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// Ticks count from 0001-01-01 but CivilFromDays expects days from 1970-01-01, so the epoch's day
// number is taken off.
Civil CivilOf(int64_t ticks) { return CivilFromDays(FloorDiv(ticks, DateTime::kTicksPerDay) - kUnixEpochDays); }

// Ticks since midnight, from 0 up to one less than kTicksPerDay. The floor keeps this true for
// negative ticks too: tick -1 is the last tick of the day before.
int64_t TimeOfDay(int64_t ticks) { return ticks - FloorDiv(ticks, DateTime::kTicksPerDay) * DateTime::kTicksPerDay; }

}  // namespace

#define PATCH_CLASS DateTime
DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             DateTimeKind kind) {
  PATCHABLE_STATIC(FromParts, year, month, day, hour, minute, second, millisecond, kind);
  if (year < 1 || year > 9999) throw std::out_of_range("DateTime: year out of range: " + std::to_string(year));
  if (month < 1 || month > 12) throw std::out_of_range("DateTime: month out of range: " + std::to_string(month));
  // Must follow the month check, because DaysInMonth uses the month as a table index. 2024-02-29
  // passes and 2023-02-29 raises.
  if (day < 1 || day > DaysInMonth(year, month)) {
    throw std::out_of_range("DateTime: day out of range: " + std::to_string(day));
  }
  // Second 60 is refused, so a leap second can't be expressed.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999) {
    throw std::out_of_range("DateTime: time of day out of range");
  }
  // Moves the day number from the 1970 base to the 0001 base: 1970-01-01 gives 0 + 719162.
  const int64_t days = DaysFromCivil(year, month, day) + kUnixEpochDays;
  DateTime result;
  result.ticks = days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute + second * kTicksPerSecond +
                 millisecond * kTicksPerMillisecond;
  result.kind = kind;
  return result;
}

int DateTime::Year() const {
  PATCHABLE(Year);
  return CivilOf(ticks).year;
}

int DateTime::Month() const {
  PATCHABLE(Month);
  return CivilOf(ticks).month;
}

int DateTime::Day() const {
  PATCHABLE(Day);
  return CivilOf(ticks).day;
}

int DateTime::Hour() const {
  PATCHABLE(Hour);
  return static_cast<int>(TimeOfDay(ticks) / kTicksPerHour);
}

int DateTime::Minute() const {
  PATCHABLE(Minute);
  // The division gives minutes since midnight and the remainder drops whole hours: 13:45 is minute
  // 825, and 825 % 60 is 45.
  return static_cast<int>(TimeOfDay(ticks) / kTicksPerMinute % 60);
}

int DateTime::Second() const {
  PATCHABLE(Second);
  return static_cast<int>(TimeOfDay(ticks) / kTicksPerSecond % 60);
}

int DateTime::Millisecond() const {
  PATCHABLE(Millisecond);
  return static_cast<int>(TimeOfDay(ticks) / kTicksPerMillisecond % 1000);
}

namespace {

// Fixed-width digits; every log line of server traffic formats times, so no printf here.
void PutDigits(char* at, int64_t value, int width) {
  // Fills from the right and overwrites exactly width characters in place. The value must not be
  // negative, and digits beyond the width are lost.
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

std::string DateTime::ToString() const {
  PATCHABLE(ToString);
  const Civil c = CivilOf(ticks);
  // The placeholder text already has its final length and separators, so the offsets 0, 5 and 8
  // below must match its layout.
  std::string text = "0000-00-00 " + ToClockString();
  PutDigits(text.data(), c.year, 4);
  PutDigits(text.data() + 5, c.month, 2);
  PutDigits(text.data() + 8, c.day, 2);
  return text;
}

std::string DateTime::ToClockString() const {
  PATCHABLE(ToClockString);
  const int64_t t = TimeOfDay(ticks);
  std::string text = "00:00:00.000";
  PutDigits(text.data(), t / kTicksPerHour, 2);
  PutDigits(text.data() + 3, t / kTicksPerMinute % 60, 2);
  PutDigits(text.data() + 6, t / kTicksPerSecond % 60, 2);
  PutDigits(text.data() + 9, t / kTicksPerMillisecond % 1000, 3);
  return text;
}

// The one date formatter: every pattern the client shows a date in (labels, list rows,
// formatted window texts) goes through DateTime::ToString(format).
namespace {

// Order matters: the pattern code uses 0 for Sunday, and three-letter patterns take the first
// three characters of a name.
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// Pads with zeros up to the width but never shortens the number; the sign comes before the zeros.
void AppendNumber(std::string& out, int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

// The length of the run of `c` starting at `at`.
size_t RunLength(std::string_view format, size_t at) {
  size_t end = at;
  while (end < format.size() && format[end] == format[at]) ++end;
  return end - at;
}

// Offset of the date from UTC in minutes: none for a UTC date, else the local zone's.
int64_t OffsetMinutes(const DateTime& date) {
  if (date.kind == DateTimeKind::Utc) return 0;
  // OffsetTicksAtUtc is asked about a UTC instant, so local ticks have to be converted before the
  // lookup.
  const DateTime utc = TimeZone::Local().ToUtc(date);
  return TimeZone::Local().OffsetTicksAtUtc(utc.ticks) / (60 * DateTime::kTicksPerSecond);
}

// Hours and minutes are taken from the magnitude, with the sign written once in front: -210
// minutes gives "-3", "-03" or "-03:30" for one, two or three letters.
void AppendOffset(std::string& out, int64_t minutes, size_t letters) {
  out += minutes < 0 ? '-' : '+';
  const int64_t magnitude = minutes < 0 ? -minutes : minutes;
  AppendNumber(out, magnitude / 60, letters == 1 ? 1 : 2);
  if (letters >= 3) {
    out += ':';
    AppendNumber(out, magnitude % 60, 2);
  }
}

}  // namespace

// Each pass handles one pattern element and advances i past it. Letter runs are consumed whole,
// whereas "K", "%" and plain characters go one at a time.
std::string DateTime::ToString(std::string_view format) const {
  PATCHABLE(ToString/1, format);
  const int64_t fraction = ticks % kTicksPerSecond;  // 100-nanosecond units, 7 digits
  const int64_t dayOfWeek = (ticks / kTicksPerDay + 1) % 7;  // 0001-01-01 was a Monday
  std::string out;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    const size_t n = RunLength(format, i);
    switch (c) {
      case 'y': {
        const int year = Year();
        // Year 2024 gives "24" for "yy" and "2024" for "yyyy"; "yyyyy" pads it to "02024".
        if (n <= 2) AppendNumber(out, year % 100, static_cast<int>(n));
        else AppendNumber(out, year, static_cast<int>(n));
        i += n;
        continue;
      }
      case 'M':
        if (n <= 2) AppendNumber(out, Month(), static_cast<int>(n));
        else out += n == 3 ? std::string(kMonthNames[Month() - 1], 3) : kMonthNames[Month() - 1];
        i += n;
        continue;
      case 'd':
        if (n <= 2) AppendNumber(out, Day(), static_cast<int>(n));
        else out += n == 3 ? std::string(kDayNames[dayOfWeek], 3) : kDayNames[dayOfWeek];
        i += n;
        continue;
      case 'H':
        AppendNumber(out, Hour(), n >= 2 ? 2 : 1);
        i += n;
        continue;
      case 'h':
        AppendNumber(out, Hour() % 12 == 0 ? 12 : Hour() % 12, n >= 2 ? 2 : 1);
        i += n;
        continue;
      case 'm':
        AppendNumber(out, Minute(), n >= 2 ? 2 : 1);
        i += n;
        continue;
      case 's':
        AppendNumber(out, Second(), n >= 2 ? 2 : 1);
        i += n;
        continue;
      case 'f':
      case 'F': {
        if (n > 7) throw std::invalid_argument("date pattern: more than 7 fraction letters in \"" + std::string(format) + "\"");
        std::string digits;
        AppendNumber(digits, fraction, 7);
        // For 120 ms the digits are "1200000": "fff" keeps "120", and "FFF" then trims that to
        // "12".
        digits.resize(n);
        if (c == 'F') {
          while (!digits.empty() && digits.back() == '0') digits.pop_back();
          // A fraction that shows nothing takes its separator with it.
          if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
        }
        out += digits;
        i += n;
        continue;
      }
      case 't':
        out += n == 1 ? (Hour() < 12 ? "A" : "P") : (Hour() < 12 ? "AM" : "PM");
        i += n;
        continue;
      case 'z':
        AppendOffset(out, OffsetMinutes(*this), n);
        i += n;
        continue;
      case 'K':
        if (kind == DateTimeKind::Utc) out += 'Z';
        else if (kind == DateTimeKind::Local) AppendOffset(out, OffsetMinutes(*this), 3);
        ++i;
        continue;
      case '\'':
      case '"': {
        const size_t close = format.find(c, i + 1);
        if (close == std::string_view::npos) {
          throw std::invalid_argument("date pattern: unclosed quote in \"" + std::string(format) + "\"");
        }
        out += format.substr(i + 1, close - i - 1);
        // Continues after the closing quote, so an empty pair of quotes adds nothing.
        i = close + 1;
        continue;
      }
      case '\\':
        if (i + 1 < format.size()) out += format[i + 1];
        i += 2;
        continue;
      case '%':
        // Marks a lone letter as a pattern letter; the letter itself follows.
        ++i;
        continue;
      default:
        out += c;
        ++i;
        continue;
    }
  }
  return out;
}

}  // namespace qemo
