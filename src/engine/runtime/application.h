// What the client knows about the device it runs on. There is no real device here: the
// platform is a setting, Android unless the app's options or a test choose another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qemo::engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, WindowsEditor, WSAPlayerX86, WSAPlayerX64,
                             WSAPlayerARM, OSXPlayer, OSXEditor, WebGLPlayer, LinuxPlayer };

class Application {
 public:
  static RuntimePlatform Platform();
  static void SetPlatform(RuntimePlatform platform);
  // Windows editor and player and the Windows Store players.
  static bool IsWindows(RuntimePlatform platform);
  // The platform's name as the enumeration spells it ("Android", "IPhonePlayer", ...), and back.
  static const char* PlatformName(RuntimePlatform platform);
  static std::optional<RuntimePlatform> PlatformByName(std::string_view name);
  // The device's model as reports name it: the system's name (uname) unless set. Any thread.
  static std::string DeviceModel();
  static void SetDeviceModel(std::string model);
  static constexpr RuntimePlatform kPlatforms[] = {
      RuntimePlatform::Android,      RuntimePlatform::IPhonePlayer, RuntimePlatform::WindowsPlayer,
      RuntimePlatform::WindowsEditor, RuntimePlatform::WSAPlayerX86, RuntimePlatform::WSAPlayerX64,
      RuntimePlatform::WSAPlayerARM, RuntimePlatform::OSXPlayer,    RuntimePlatform::OSXEditor,
      RuntimePlatform::WebGLPlayer,  RuntimePlatform::LinuxPlayer};
};

}  // namespace qemo::engine
