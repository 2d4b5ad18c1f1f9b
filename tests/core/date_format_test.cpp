/*
 * Checks how DateTime::ToString expands date patterns, including literals, clock edges and
 * malformed input. The fixture fixes the local zone at +08:00, because the offset letters would
 * otherwise depend on the machine.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/date_time.h"
#include "core/time_zone.h"

namespace qemo {
namespace {

class DateFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { TimeZone::SetLocal(TimeZone::Fixed(8 * 60)); }
  void TearDown() override { TimeZone::SetLocal(nullptr); }
};

struct PatternCase {
  const char* pattern;
  const char* text;
};

TEST_F(DateFormatTest, PatternLettersOfAnAfternoonInMarch) {
  // Wednesday 2024-03-06 15:04:05.0123 local time.
  DateTime date = DateTime::FromParts(2024, 3, 6, 15, 4, 5, 12, DateTimeKind::Local);
  date.ticks += 3000;  // 0.3 ms more: fraction digits 0123000
  // Fraction letters cut rather than round, and the F form also drops trailing zeros. Quotes and a
  // backslash protect literal text, while the percent sign marks a single letter as a pattern of
  // its own.
  const PatternCase cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "2024-03-06 15:04:05"},
      {"yyyy/M/d H:m:s", "2024/3/6 15:4:5"},
      {"yy y yyy yyyyy", "24 24 2024 02024"},
      {"MMM MMMM", "Mar March"},
      {"ddd dddd", "Wed Wednesday"},
      {"h hh t tt", "3 03 P PM"},
      {"ss.fff ss.ffff ss.f", "05.012 05.0123 05.0"},
      {"ss.FFF ss.FFFFFFF", "05.012 05.0123"},
      {"z zz zzz K", "+8 +08 +08:00 +08:00"},
      {"MM月dd日 HH:mm", "03月06日 15:04"},
      {"'yyyy' \"MM\" \\d %d", "yyyy MM d 6"},
      {"", ""},
  };
  for (const PatternCase& c : cases) {
    EXPECT_EQ(date.ToString(c.pattern), c.text) << c.pattern;
  }
}

// Hour 0 shows as 12 AM and hour 12 as 12 PM. K depends on the kind of date: Z for UTC, nothing
// for an unmarked one.
TEST_F(DateFormatTest, EdgesOfTheClockAndTheCalendar) {
  const DateTime midnight = DateTime::FromParts(2000, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc);
  EXPECT_EQ(midnight.ToString("h tt dddd K zzz"), "12 AM Saturday Z +00:00");
  // A whole second shows no fraction, and its separator goes with it.
  EXPECT_EQ(midnight.ToString("HH:mm:ss.FFF"), "00:00:00");
  const DateTime noon = DateTime::FromParts(2024, 2, 29, 12, 0, 0, 0, DateTimeKind::Unspecified);
  EXPECT_EQ(noon.ToString("h tt d MMMM K"), "12 PM 29 February ");
  EXPECT_EQ(DateTime::FromParts(1, 1, 1).ToString("dddd yyyy"), "Monday 0001");
}

TEST_F(DateFormatTest, MalformedPatternsRaise) {
  const DateTime date = DateTime::FromParts(2024, 3, 6);
  EXPECT_THROW(date.ToString("yyyy 'open"), std::invalid_argument);
  // Ticks resolve seven fraction digits, so an eighth f is refused.
  EXPECT_THROW(date.ToString("ffffffff"), std::invalid_argument);
}

}  // namespace
}  // namespace qemo
