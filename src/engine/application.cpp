/*
 * Holds the current platform as one process-wide atomic value, so threads may read and set it
 * without a data race.
 */
#include "engine/application.h"

#include <atomic>

namespace qemo::engine {

namespace {
std::atomic<RuntimePlatform> thePlatform{RuntimePlatform::Android};
}

RuntimePlatform Application::Platform() { return thePlatform.load(); }

void Application::SetPlatform(RuntimePlatform platform) { thePlatform.store(platform); }

// Judges only the platform passed in; the stored setting plays no part.
bool Application::IsWindows(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::WSAPlayerX86:
    case RuntimePlatform::WSAPlayerX64:
    case RuntimePlatform::WSAPlayerARM:
      return true;
    default:
      return false;
  }
}

}  // namespace qemo::engine
