/*
 * Checks the tick arithmetic of DateTime and the conversions of TimeZone between UTC and local
 * time. Dates are built from parts and read back, then zones with a fixed or a changing offset
 * convert them in both directions. The local zone is process-wide, so each zone test installs the
 * one it needs and the fixture puts the system's zone back.
 */
#include "core/date_time.h"
#include "core/time_zone.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include <gtest/gtest.h>

namespace qemo {
namespace {

constexpr int64_t kHour = 3600 * DateTime::kTicksPerSecond;

// Ticks count from 0001-01-01, which is 0. The rows sit around leap years and at both ends of the
// range; the last one stops 9999 ticks short of the maximum because a millisecond has 10000 ticks
// and the parts go no finer.
TEST(DateTimeTest, PartsRoundTripThroughTicks) {
  struct Case {
    int year, month, day, hour, minute, second, millisecond;
    int64_t ticks;
    const char* text;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0, 0, 0, "0001-01-01 00:00:00.000"},
      {1970, 1, 1, 0, 0, 0, 0, DateTime::kUnixEpochTicks, "1970-01-01 00:00:00.000"},
      {1900, 3, 1, 0, 0, 0, 0, 599317056000000000, "1900-03-01 00:00:00.000"},
      {2000, 2, 29, 12, 34, 56, 789, 630874244967890000, "2000-02-29 12:34:56.789"},
      {2024, 12, 31, 23, 59, 59, 999, 638712863999990000, "2024-12-31 23:59:59.999"},
      {9999, 12, 31, 23, 59, 59, 999, DateTime::kMaxTicks - 9999, "9999-12-31 23:59:59.999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DateTime d = DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond,
                                     DateTimeKind::Utc);
    EXPECT_EQ(d.ticks, c.ticks);
    EXPECT_EQ(d.kind, DateTimeKind::Utc);
    EXPECT_EQ(d.Year(), c.year);
    EXPECT_EQ(d.Month(), c.month);
    EXPECT_EQ(d.Day(), c.day);
    EXPECT_EQ(d.Hour(), c.hour);
    EXPECT_EQ(d.Minute(), c.minute);
    EXPECT_EQ(d.Second(), c.second);
    EXPECT_EQ(d.Millisecond(), c.millisecond);
    EXPECT_EQ(d.ToString(), c.text);
  }
}

// 1900 is not a leap year although it is divisible by 4, so its 29 February is refused, as is 30
// February in the leap year 2000.
TEST(DateTimeTest, FromPartsRejectsFieldsOutOfRange) {
  struct Case {
    int year, month, day, hour, minute, second, millisecond;
  };
  const Case cases[] = {
      {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0}, {2000, 0, 1, 0, 0, 0, 0},  {2000, 13, 1, 0, 0, 0, 0},
      {2000, 1, 0, 0, 0, 0, 0},  {2000, 4, 31, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0}, {2000, 2, 30, 0, 0, 0, 0},
      {2000, 1, 1, 24, 0, 0, 0}, {2000, 1, 1, -1, 0, 0, 0}, {2000, 1, 1, 0, 60, 0, 0}, {2000, 1, 1, 0, 0, 60, 0},
      {2000, 1, 1, 0, 0, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute
                                    << ":" << c.second << "." << c.millisecond);
    EXPECT_THROW(DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond),
                 std::out_of_range);
  }
}

// Installs a local zone for one test and restores the system's afterwards.
class LocalZoneTest : public ::testing::Test {
 protected:
  void TearDown() override { TimeZone::SetLocal(nullptr); }
};

// 20:30 UTC plus eight hours crosses midnight and gives 04:30 on the next day.
TEST_F(LocalZoneTest, FixedZoneConvertsBothWays) {
  TimeZone::SetLocal(TimeZone::Fixed(8 * 60));
  const TimeZone& zone = TimeZone::Local();
  DateTime utc = DateTime::FromParts(2024, 1, 1, 20, 30, 0, 0, DateTimeKind::Utc);
  DateTime local = zone.ToLocal(utc);
  EXPECT_EQ(local, DateTime::FromParts(2024, 1, 2, 4, 30, 0, 0, DateTimeKind::Local));
  EXPECT_EQ(zone.ToUtc(local), utc);
  // An unmarked date is read as local time; a UTC date stays; a local one is not shifted twice.
  EXPECT_EQ(zone.ToUtc(DateTime{local.ticks, DateTimeKind::Unspecified}), utc);
  EXPECT_EQ(zone.ToUtc(utc), utc);
  EXPECT_EQ(zone.ToLocal(local), local);
}

// A shift that would leave the range is clamped to its end instead of overflowing or throwing,
// whichever sign the offset has.
TEST_F(LocalZoneTest, ConversionsStopAtTheEndsOfTheRange) {
  TimeZone::SetLocal(TimeZone::Fixed(8 * 60));
  EXPECT_EQ(TimeZone::Local().ToLocal(DateTime{DateTime::kMaxTicks, DateTimeKind::Utc}).ticks, DateTime::kMaxTicks);
  EXPECT_EQ(TimeZone::Local().ToUtc(DateTime{0, DateTimeKind::Local}).ticks, 0);
  TimeZone::SetLocal(TimeZone::Fixed(-8 * 60));
  EXPECT_EQ(TimeZone::Local().ToLocal(DateTime{0, DateTimeKind::Utc}).ticks, 0);
}

// A zone whose offset changes at one instant, like a daylight-saving switch.
class SwitchingZone : public TimeZone {
 public:
  SwitchingZone(int64_t switchUtc, int64_t before, int64_t after)
      : switch_(switchUtc), before_(before), after_(after) {}
  // The new offset already applies at the switching instant itself, as the comparison is strict.
  int64_t OffsetTicksAtUtc(int64_t utcTicks) const override { return utcTicks < switch_ ? before_ : after_; }

 private:
  int64_t switch_, before_, after_;
};

TEST_F(LocalZoneTest, LocalToUtcUsesTheOffsetInForceAtThatLocalTime) {
  const int64_t change = DateTime::FromParts(2024, 3, 31, 1, 0, 0, 0, DateTimeKind::Utc).ticks;
  struct Case {
    const char* name;
    int64_t before, after;
  };
  const Case zones[] = {{"forward", 1 * kHour, 2 * kHour}, {"back", 2 * kHour, 1 * kHour},
                        {"west forward", -5 * kHour, -4 * kHour}, {"west back", -4 * kHour, -5 * kHour}};
  for (const Case& z : zones) {
    SCOPED_TRACE(z.name);
    TimeZone::SetLocal(std::make_shared<SwitchingZone>(change, z.before, z.after));
    // Instants next to the change, but not those whose wall time happens twice.
    const int64_t backStep = std::max<int64_t>(z.before - z.after, 0);
    // For "back" the step is one hour, and the wall times repeated are those of the hour on either
    // side of the change. The probes therefore sit one tick before the first such hour and right
    // at the end of the second. Going forward the step is 0, so they are the last tick before the
    // change and the change itself.
    for (int64_t utc : {change - 3 * kHour, change - backStep - 1, change + backStep, change + 3 * kHour}) {
      DateTime local = TimeZone::Local().ToLocal(DateTime{utc, DateTimeKind::Utc});
      // Checked on its own first, so that two errors that cancel out in the round trip cannot
      // hide.
      EXPECT_EQ(local.ticks, utc + (utc < change ? z.before : z.after));
      EXPECT_EQ(TimeZone::Local().ToUtc(local).ticks, utc) << local.ToString();
    }
  }
}

TEST_F(LocalZoneTest, SkippedAndRepeatedWallTimesGetAConsistentInstant) {
  const int64_t change = DateTime::FromParts(2024, 3, 31, 1, 0, 0, 0, DateTimeKind::Utc).ticks;
  // Clocks go from 02:00 to 03:00 local: 02:30 never happens and is read with the old offset.
  TimeZone::SetLocal(std::make_shared<SwitchingZone>(change, 1 * kHour, 2 * kHour));
  const int64_t skipped = change + kHour + kHour / 2;
  // 02:30 less the old offset is 01:30 UTC, half an hour after the change. Converted back it would
  // read 03:30, so skipped times do not round trip.
  EXPECT_EQ(TimeZone::Local().ToUtc(DateTime{skipped, DateTimeKind::Local}).ticks, skipped - 1 * kHour);
  // Clocks go from 03:00 back to 02:00 local: 02:30 happens twice; either reading will do.
  TimeZone::SetLocal(std::make_shared<SwitchingZone>(change, 2 * kHour, 1 * kHour));
  const int64_t repeated = change + kHour + kHour / 2;
  const int64_t utc = TimeZone::Local().ToUtc(DateTime{repeated, DateTimeKind::Local}).ticks;
  // The two readings are 00:30 UTC with the old offset and 01:30 UTC with the new one.
  EXPECT_TRUE(utc == repeated - 2 * kHour || utc == repeated - 1 * kHour) << utc;
}

TEST_F(LocalZoneTest, NullRestoresTheSystemZone) {
  TimeZone::SetLocal(TimeZone::Fixed(13 * 60 + 45));
  // Offsets need not be whole hours: 13:45 is 825 minutes, or 49500 seconds.
  EXPECT_EQ(TimeZone::Local().OffsetTicksAtUtc(DateTime::kUnixEpochTicks), (13 * 60 + 45) * 60 * DateTime::kTicksPerSecond);
  TimeZone::SetLocal(nullptr);
  const time_t instant = 1700000000;
  std::tm tm{};
  ASSERT_NE(localtime_r(&instant, &tm), nullptr);
  // The C library serves as the reference. Its tm_gmtoff is in seconds east of UTC, so it is
  // scaled to ticks, and the test holds in whatever zone the machine uses.
  EXPECT_EQ(TimeZone::Local().OffsetTicksAtUtc(DateTime::kUnixEpochTicks + instant * DateTime::kTicksPerSecond),
            tm.tm_gmtoff * DateTime::kTicksPerSecond);
}

}  // namespace
}  // namespace qemo
