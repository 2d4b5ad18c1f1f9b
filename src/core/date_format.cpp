// The one date formatter: every pattern the client shows a date in (labels, list rows,
// formatted window texts) goes through DateTime::ToString(format).
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/patch_slot.h"

#define PATCH_CLASS DateTime

namespace qemo {

namespace {

// Indexed by dayOfWeek in ToString, so Sunday must stay at 0.
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// The width is a minimum, not a limit: 7 at width 2 gives "07", while 2024 at width 3 stays
// "2024". A minus sign goes before the padding and doesn't count towards the width.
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
  // The offset lookup takes UTC ticks, so the date is converted first. A date of Unspecified kind
  // takes this path as well and gets an offset from the local zone.
  const DateTime utc = TimeZone::Local().ToUtc(date);
  return TimeZone::Local().OffsetTicksAtUtc(utc.ticks) / (60 * DateTime::kTicksPerSecond);
}

// The sign is written from the whole offset rather than from the hours, so -30 minutes with three
// letters gives "-00:30" although its hour part is zero. One letter gives "+5", two "+05", three
// or more "+05:30".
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

// Walks the pattern from left to right. A run of one letter is handled as a unit whose length
// picks the form, and each case must move i forward before it continues, or the loop would never
// end.
std::string DateTime::ToString(std::string_view format) const {
  PATCHABLE(ToString/1, format);
  const int64_t fraction = ticks % kTicksPerSecond;  // 100-nanosecond units, 7 digits
  // Tick 0 falls on day 0, and (0 + 1) % 7 is 1, which is Monday in kDayNames.
  const int64_t dayOfWeek = (ticks / kTicksPerDay + 1) % 7;  // 0001-01-01 was a Monday
  std::string out;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    const size_t n = RunLength(format, i);
    switch (c) {
      case 'y': {
        const int year = Year();
        // Up to two letters keep the last two digits of the year: 2005 gives "5" for "y" and "05"
        // for "yy". Longer runs print the full year padded to the run's length.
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
        // Midnight and noon both show as 12 on the 12-hour clock, and 13 shows as 1.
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
        // The fraction is padded to seven digits before the cut so that leading zeros survive: 50
        // ms is 500000 ticks, "0500000", and "ff" gives "05". The cut drops digits without
        // rounding.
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
        // A UTC date ends in "Z", a local one in an offset such as "+02:00", and an Unspecified
        // one adds nothing.
        if (kind == DateTimeKind::Utc) out += 'Z';
        else if (kind == DateTimeKind::Local) AppendOffset(out, OffsetMinutes(*this), 3);
        ++i;
        continue;
      case '\'':
      case '"': {
        // Looks for the same quote character that opened the text, so the other kind may stand
        // inside. A backslash has no special meaning between quotes.
        const size_t close = format.find(c, i + 1);
        if (close == std::string_view::npos) {
          throw std::invalid_argument("date pattern: unclosed quote in \"" + std::string(format) + "\"");
        }
        out += format.substr(i + 1, close - i - 1);
        i = close + 1;
        continue;
      }
      case '\\':
        // A backslash at the very end of the pattern has nothing to escape and adds nothing;
        // stepping by two still ends the loop.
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
