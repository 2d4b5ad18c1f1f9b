// Frame stepping for tests whose results come from real threads (transfers, sockets).
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/runtime/runtime.h"

namespace qemo::test {

// Steps frames of frameSeconds on the manual clock, sleeping a little real time between
// them, until the condition holds; false once realSeconds of real time have passed.
inline bool StepUntil(engine::Runtime& runtime, const std::function<bool()>& condition, double realSeconds = 5,
                      double frameSeconds = 0.01, std::chrono::milliseconds sleep = std::chrono::milliseconds(1)) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    runtime.Step(frameSeconds);
    std::this_thread::sleep_for(sleep);
  }
  return true;
}

}  // namespace qemo::test
