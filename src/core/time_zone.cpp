#include "core/time_zone.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <vector>

#include "core/patch_slot.h"

namespace qemo {

namespace {

constexpr int64_t kTicksPerMinute = 60 * DateTime::kTicksPerSecond;

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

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
