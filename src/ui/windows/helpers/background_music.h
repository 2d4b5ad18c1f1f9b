// The background music of the current scene, through the engine's audio mixer. (The table's
// voice lines are SoundPlayer's, above this layer.)
#pragma once

#include <string>

#define PATCH_CLASS BackgroundMusic

namespace qemo {

class BackgroundMusic {
 public:
  static constexpr const char* LOBBY_BGM = "SFX_lobby_BGM";
  static constexpr const char* PLAZA_BGM = "plazaMusic";

  // The clip of the current scene id; one already playing is not restarted.
  static void SetBGM();
  // "plazaMusic" for the poker scenes "sy" and "dhsy", "SFX_lobby_BGM" for any other.
  static std::string BGMOf(const std::string& sceneId);
};

}  // namespace qemo

#undef PATCH_CLASS
