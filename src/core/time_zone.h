// The device's local time zone: a setting, so that tests can fix it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/date_time.h"

namespace qemo {

// The device's local time zone. The default follows the system's; tests install a fixed one.
class TimeZone {
 public:
  virtual ~TimeZone() = default;
  // The offset of local time from UTC, in ticks, at the given UTC instant.
  virtual int64_t OffsetTicksAtUtc(int64_t utcTicks) const = 0;

  static const TimeZone& Local();
  static void SetLocal(std::shared_ptr<const TimeZone> zone);  // null restores the system's
  static std::shared_ptr<const TimeZone> Fixed(int offsetMinutes);

  DateTime ToLocal(const DateTime& utc) const;
  // Local (or unmarked) to UTC; a UTC date is returned unchanged.
  DateTime ToUtc(const DateTime& date) const;
};

}  // namespace qemo
