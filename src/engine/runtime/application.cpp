/*
 * Keeps two process-wide settings, the platform and the device model, and converts platforms to
 * and from their names. The platform is a single atomic value, while the model is a string guarded
 * by a mutex and filled in on first reading if nothing has set it.
 */
#include "engine/runtime/application.h"

#include <sys/utsname.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace qemo::engine {

namespace {
std::atomic<RuntimePlatform> thePlatform{RuntimePlatform::Android};
std::mutex theDeviceModelMutex;
std::optional<std::string> theDeviceModel;

std::string SystemName() {
  utsname names{};
  if (uname(&names) != 0) return "unknown";
  return names.sysname;
}
}  // namespace

// Returns a copy made under the lock, so a later SetDeviceModel cannot change what the caller
// holds. A model set earlier, even an empty one, means the system is not asked.
std::string Application::DeviceModel() {
  std::lock_guard lock(theDeviceModelMutex);
  if (!theDeviceModel) theDeviceModel = SystemName();
  return *theDeviceModel;
}

void Application::SetDeviceModel(std::string model) {
  std::lock_guard lock(theDeviceModelMutex);
  theDeviceModel = std::move(model);
}

RuntimePlatform Application::Platform() { return thePlatform.load(); }

void Application::SetPlatform(RuntimePlatform platform) { thePlatform.store(platform); }

bool Application::IsWindows(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::WSAPlayerX86:
    case RuntimePlatform::WSAPlayerX64:
    case RuntimePlatform::WSAPlayerARM:
      return true;
    // A platform added to the enumeration counts as not Windows until it is listed above.
    default:
      return false;
  }
}

const char* Application::PlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor: return "WindowsEditor";
    case RuntimePlatform::WSAPlayerX86: return "WSAPlayerX86";
    case RuntimePlatform::WSAPlayerX64: return "WSAPlayerX64";
    case RuntimePlatform::WSAPlayerARM: return "WSAPlayerARM";
    case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    case RuntimePlatform::OSXEditor: return "OSXEditor";
    case RuntimePlatform::WebGLPlayer: return "WebGLPlayer";
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
  }
  // Reached only for a value outside the enumerators listed above.
  return "Unknown";
}

// Compares against PlatformName, so the spellings live in one place. The match is exact and
// case-sensitive, and a platform missing from kPlatforms is not found.
std::optional<RuntimePlatform> Application::PlatformByName(std::string_view name) {
  for (RuntimePlatform platform : kPlatforms) {
    if (name == PlatformName(platform)) return platform;
  }
  return std::nullopt;
}

}  // namespace qemo::engine
