// What the client knows about the device it runs on. There is no real device here: the
// platform is a setting, Android unless the app's options or a test choose another.
#pragma once

namespace qemo::engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, WindowsEditor, WSAPlayerX86, WSAPlayerX64,
                             WSAPlayerARM, OSXPlayer, OSXEditor, WebGLPlayer, LinuxPlayer };

class Application {
 public:
  static RuntimePlatform Platform();
  static void SetPlatform(RuntimePlatform platform);
  // Windows editor and player and the Windows Store players.
  static bool IsWindows(RuntimePlatform platform);
};

}  // namespace qemo::engine
