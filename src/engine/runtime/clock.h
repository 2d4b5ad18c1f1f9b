// Frame time and the clocks the engine offers. Under the manual clock (the default) every
// reading moves only by the frames stepped, so tests are exact; in real-time mode the
// steady and wall clocks follow the system's.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "core/date_time.h"

namespace qemo::engine {

// Float sums of decimal frame lengths (0.1 + 0.1 + 0.1) fall a hair short of the plain
// total; this much slack keeps timed waits to the expected frame.
inline constexpr double kTimeSlack = 1e-9;

class Clock {
 public:
  Clock();

  // Starts a frame of that many unscaled seconds.
  void BeginFrame(double seconds);

  // Scaled seconds since start, summed frame by frame.
  double Time() const { return time_; }
  double UnscaledTime() const { return unscaledTime_; }
  double DeltaTime() const { return deltaTime_; }
  double UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  // The number of the current frame: 0 before the first, 1 during and after the first.
  int64_t FrameCount() const { return frameCount_; }
  double TimeScale() const { return timeScale_; }
  // Negative or non-finite scales are refused with a logged error.
  void SetTimeScale(double scale);

  // Seconds for delays: exactly the stepped seconds under the manual clock, the steady
  // clock in real-time mode.
  double SteadySeconds() const;
  void UseRealTime();
  bool IsRealTime() const { return realTime_.load(); }

  // The device's wall clock, in local time (TimeZone::Local) and in UTC.
  DateTime Now() const;
  DateTime UtcNow() const;
  // Moves the wall clock to that date (local, or UTC when so marked), as a user setting
  // the device clock would; it goes on from there.
  void SetWallClock(const DateTime& date);
  void OffsetWallClock(double seconds);

 private:
  int64_t RawUtcTicks() const;

  double time_ = 0;
  double unscaledTime_ = 0;
  double deltaTime_ = 0;
  double unscaledDeltaTime_ = 0;
  int64_t frameCount_ = 0;
  double timeScale_ = 1;

  // The steady and wall clocks are read from any thread (timers queued by workers).
  std::atomic<bool> realTime_{false};
  std::atomic<double> manualSteady_{0};
  std::chrono::steady_clock::time_point realStart_;
  double steadyAtRealStart_ = 0;

  int64_t startUtcTicks_ = 0;
  std::atomic<int64_t> wallOffsetTicks_{0};
};

}  // namespace qemo::engine
