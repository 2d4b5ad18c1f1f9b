/*
 * Keeps frame time, a steady clock for delays and a wall clock. BeginFrame advances the first two
 * under the manual clock, and the wall clock is derived from raw UTC ticks plus an offset.
 * UseRealTime switches the raw sources to the system once, for good, while SetWallClock and
 * OffsetWallClock move only the offset.
 */
#include "engine/runtime/clock.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/time_zone.h"
#include "engine/runtime/log.h"

namespace qemo::engine {

namespace {

int64_t SystemUtcTicks() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return DateTime::kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

int64_t ClampTicks(int64_t ticks) { return std::clamp<int64_t>(ticks, 0, DateTime::kMaxTicks); }

}  // namespace

Clock::Clock() : startUtcTicks_(SystemUtcTicks()) {}

void Clock::BeginFrame(double seconds) {
  ++frameCount_;
  unscaledDeltaTime_ = seconds;
  deltaTime_ = seconds * timeScale_;
  unscaledTime_ += unscaledDeltaTime_;
  time_ += deltaTime_;
  // Takes the unscaled seconds, so delays still run out at time scale 0.
  if (!realTime_) manualSteady_.store(manualSteady_.load() + seconds);
}

void Clock::SetTimeScale(double scale) {
  if (!std::isfinite(scale) || scale < 0) {
    Log::Error("time scale " + std::to_string(scale) + " refused: it must be 0 or more");
    return;
  }
  timeScale_ = scale;
}

double Clock::SteadySeconds() const {
  if (!realTime_) return manualSteady_;
  return steadyAtRealStart_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
}

void Clock::UseRealTime() {
  if (realTime_) return;
  // Taken before the switch, as RawUtcTicks changes its source with it. With 10 s stepped while 4
  // s really passed, the offset grows by 6 s.
  const int64_t wallNow = RawUtcTicks() + wallOffsetTicks_;
  steadyAtRealStart_ = manualSteady_.load();
  realStart_ = std::chrono::steady_clock::now();
  realTime_.store(true);  // publishes the two fields above
  wallOffsetTicks_ = wallNow - RawUtcTicks();  // the wall clock goes on without a jump
}

int64_t Clock::RawUtcTicks() const {
  if (realTime_) return SystemUtcTicks();
  return startUtcTicks_ + std::llround(manualSteady_ * static_cast<double>(DateTime::kTicksPerSecond));
}

// Only the result is clamped; the offset keeps its out-of-range value.
DateTime Clock::UtcNow() const { return DateTime{ClampTicks(RawUtcTicks() + wallOffsetTicks_), DateTimeKind::Utc}; }

DateTime Clock::Now() const { return TimeZone::Local().ToLocal(UtcNow()); }

void Clock::SetWallClock(const DateTime& date) {
  const DateTime utc = date.kind == DateTimeKind::Utc ? date : TimeZone::Local().ToUtc(date);
  // Replaces the offset, dropping earlier shifts; OffsetWallClock adds to it.
  wallOffsetTicks_ = utc.ticks - RawUtcTicks();
}

void Clock::OffsetWallClock(double seconds) {
  wallOffsetTicks_.fetch_add(std::llround(seconds * static_cast<double>(DateTime::kTicksPerSecond)));
}

}  // namespace qemo::engine
