#include "core/date_time.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/patch_slot.h"

namespace qemo {

namespace {

constexpr int64_t kTicksPerMinute = 60 * DateTime::kTicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = DateTime::kUnixEpochTicks / DateTime::kTicksPerDay;

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Proleptic Gregorian calendar, days counted from 1970-01-01 (after H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int year;
  int month;
  int day;
};

Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

Civil CivilOf(int64_t ticks) { return CivilFromDays(FloorDiv(ticks, DateTime::kTicksPerDay) - kUnixEpochDays); }

int64_t TimeOfDay(int64_t ticks) { return ticks - FloorDiv(ticks, DateTime::kTicksPerDay) * DateTime::kTicksPerDay; }

// A conversion that would leave the date range stops at its ends.
int64_t ClampTicks(int64_t ticks) {
  if (ticks < 0) return 0;
  if (ticks > DateTime::kMaxTicks) return DateTime::kMaxTicks;
  return ticks;
}

#define PATCH_CLASS SystemTimeZone
class SystemTimeZone : public TimeZone {
 public:
  int64_t OffsetTicksAtUtc(int64_t utcTicks) const override {
    PATCHABLE(OffsetTicksAtUtc, utcTicks);
    const auto seconds = static_cast<time_t>(FloorDiv(utcTicks - DateTime::kUnixEpochTicks, DateTime::kTicksPerSecond));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return 0;
    return static_cast<int64_t>(local.tm_gmtoff) * DateTime::kTicksPerSecond;
  }
};

#undef PATCH_CLASS
#define PATCH_CLASS FixedTimeZone
class FixedTimeZone : public TimeZone {
 public:
  explicit FixedTimeZone(int offsetMinutes) : offset_(offsetMinutes * kTicksPerMinute) {}
  int64_t OffsetTicksAtUtc(int64_t utcTicks) const override {
    PATCHABLE(OffsetTicksAtUtc, utcTicks);
    return offset_;
  }

 private:
  int64_t offset_;
};

const SystemTimeZone& SystemZone() {
  static const SystemTimeZone zone;
  return zone;
}

// Local() hands out references, so every zone ever installed stays alive; tests install
// only a handful.
struct LocalZoneSetting {
  std::atomic<const TimeZone*> current{&SystemZone()};
  std::mutex mutex;
  std::vector<std::shared_ptr<const TimeZone>> installed;
};

LocalZoneSetting& LocalSetting() {
  static LocalZoneSetting setting;
  return setting;
}

}  // namespace

#undef PATCH_CLASS
#define PATCH_CLASS DateTime
DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             DateTimeKind kind) {
  PATCHABLE_STATIC(FromParts, year, month, day, hour, minute, second, millisecond, kind);
  if (year < 1 || year > 9999) throw std::out_of_range("DateTime: year out of range: " + std::to_string(year));
  if (month < 1 || month > 12) throw std::out_of_range("DateTime: month out of range: " + std::to_string(month));
  if (day < 1 || day > DaysInMonth(year, month)) {
    throw std::out_of_range("DateTime: day out of range: " + std::to_string(day));
  }
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999) {
    throw std::out_of_range("DateTime: time of day out of range");
  }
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
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

std::string DateTime::ToString() const {
  PATCHABLE(ToString);
  const Civil c = CivilOf(ticks);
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

// No patch slot: a body cannot hand back a reference. SetLocal is the way to replace the zone.
const TimeZone& TimeZone::Local() {
  return *LocalSetting().current.load(std::memory_order_acquire);
}

#undef PATCH_CLASS
#define PATCH_CLASS TimeZone
void TimeZone::SetLocal(std::shared_ptr<const TimeZone> zone) {
  PATCHABLE_STATIC_VOID(SetLocal, zone);
  LocalZoneSetting& setting = LocalSetting();
  std::lock_guard lock(setting.mutex);
  if (!zone) {
    setting.current.store(&SystemZone(), std::memory_order_release);
    return;
  }
  setting.installed.push_back(zone);
  setting.current.store(zone.get(), std::memory_order_release);
}

std::shared_ptr<const TimeZone> TimeZone::Fixed(int offsetMinutes) {
  PATCHABLE_STATIC(Fixed, offsetMinutes);
  return std::make_shared<FixedTimeZone>(offsetMinutes);
}

DateTime TimeZone::ToLocal(const DateTime& utc) const {
  PATCHABLE(ToLocal, utc);
  if (utc.kind == DateTimeKind::Local) return utc;
  return DateTime{ClampTicks(utc.ticks + OffsetTicksAtUtc(utc.ticks)), DateTimeKind::Local};
}

DateTime TimeZone::ToUtc(const DateTime& date) const {
  PATCHABLE(ToUtc, date);
  if (date.kind == DateTimeKind::Utc) return date;
  // The offset in force at the instant whose local time this is. Guessing from the local
  // ticks settles in one or two rounds; a wall time skipped by a change of offset has no
  // such instant and is read with the offset from before the change.
  const int64_t local = date.ticks;
  const int64_t first = OffsetTicksAtUtc(local);
  const int64_t second = OffsetTicksAtUtc(local - first);
  int64_t offset = second;
  if (second != first && OffsetTicksAtUtc(local - second) != second) {
    offset = OffsetTicksAtUtc(std::min(local - first, local - second));
  }
  return DateTime{ClampTicks(date.ticks - offset), DateTimeKind::Utc};
}

}  // namespace qemo
