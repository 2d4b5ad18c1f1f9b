/*
 * Checks the runtime's clocks against hand-fed frames: scaled and unscaled time, the wall clock
 * with its time zone, and the loop that runs in real time. Time moves only when a frame is
 * stepped, so the expected values are exact.
 */
#include "core/date_time.h"
#include "core/time_zone.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using TimeTest = EngineTest;

TEST_F(TimeTest, FramesAdvanceScaledAndUnscaledTime) {
  EXPECT_EQ(runtime.FrameCount(), 0);
  runtime.Step(0.5);
  runtime.SetTimeScale(0.5);
  runtime.Step(0.5);
  EXPECT_EQ(runtime.FrameCount(), 2);
  EXPECT_DOUBLE_EQ(runtime.DeltaTime(), 0.25);
  EXPECT_DOUBLE_EQ(runtime.UnscaledDeltaTime(), 0.5);
  // The first frame counts in full and the second at half scale: 0.5 + 0.25. The unscaled clocks
  // get 0.5 twice.
  EXPECT_DOUBLE_EQ(runtime.Time(), 0.75);
  EXPECT_DOUBLE_EQ(runtime.UnscaledTime(), 1.0);
  EXPECT_DOUBLE_EQ(runtime.SteadySeconds(), 1.0);
  runtime.SetTimeScale(0);
  runtime.Step(1);
  EXPECT_DOUBLE_EQ(runtime.Time(), 0.75);
  EXPECT_DOUBLE_EQ(runtime.SteadySeconds(), 2.0);
}

TEST_F(TimeTest, BadTimeValuesAreRefused) {
  runtime.SetTimeScale(-1);
  EXPECT_EQ(runtime.TimeScale(), 1.0);
  // The frame still counts, but a negative length adds no time.
  runtime.Step(-3);
  EXPECT_EQ(runtime.FrameCount(), 1);
  EXPECT_EQ(runtime.Time(), 0.0);
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

// The local zone is global, so the destructor resets it even when a test ends early.
class FixedZone {
 public:
  explicit FixedZone(int minutes) { TimeZone::SetLocal(TimeZone::Fixed(minutes)); }
  ~FixedZone() { TimeZone::SetLocal(nullptr); }
};

TEST_F(TimeTest, TheWallClockCanBeSetAndAdvancesWithFrames) {
  FixedZone zone(8 * 60);
  runtime.SetWallClock(DateTime::FromParts(2024, 2, 29, 23, 59, 59, 500, DateTimeKind::Local));
  EXPECT_EQ(runtime.Now().ToString(), "2024-02-29 23:59:59.500");
  EXPECT_EQ(runtime.Now().kind, DateTimeKind::Local);
  EXPECT_EQ(runtime.UtcNow().ToString(), "2024-02-29 15:59:59.500");
  // Adding 0.75 seconds to 23:59:59.500 crosses midnight, and in a leap year February 29 is
  // followed by March 1.
  runtime.Step(0.75);
  EXPECT_EQ(runtime.Now().ToString(), "2024-03-01 00:00:00.250");
  // The offset is in seconds: one hour back.
  runtime.OffsetWallClock(-3600);
  EXPECT_EQ(runtime.Now().ToString(), "2024-02-29 23:00:00.250");
  // A UTC time is accepted too and is shown in the local zone, 8 hours ahead.
  runtime.SetWallClock(DateTime::FromParts(2030, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc));
  EXPECT_EQ(runtime.Now().ToString(), "2030-01-01 08:00:00.000");
}

TEST_F(TimeTest, ScreenSettingsAreKept) {
  EXPECT_EQ(runtime.TargetFrameRate(), 60);
  runtime.SetTargetFrameRate(30);
  runtime.SetNeverSleep(true);
  EXPECT_EQ(runtime.TargetFrameRate(), 30);
  EXPECT_TRUE(runtime.NeverSleep());
}

TEST_F(TimeTest, RealTimeFramesRunUntilToldToStop) {
  int frames = 0;
  runtime.AddFrameHook(FrameHook::PreUpdate, [&] {
    // Quits from inside the third frame, which still counts.
    if (++frames == 3) runtime.Quit();
  });
  runtime.RunRealTime(1000, [] { return true; });
  EXPECT_EQ(runtime.FrameCount(), 3);
  EXPECT_EQ(runtime.TargetFrameRate(), 1000);
  const double before = runtime.SteadySeconds();
  // The condition would allow more, as frames is still 3, but the earlier Quit stays in force.
  runtime.RunRealTime(1000, [&] { return frames < 5; });
  EXPECT_EQ(runtime.FrameCount(), 3) << "a quit runtime runs no more frames";
  EXPECT_GE(runtime.SteadySeconds(), before);
}

}  // namespace
}  // namespace qemo::engine::test
