/*
 * Chooses the music clip from the current context scene's id and hands it to the audio mixer; the
 * id is matched exactly, so an empty or unknown one gets the lobby clip.
 */
#include "ui/windows/helpers/background_music.h"

#include "content/navigation.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"

#define PATCH_CLASS BackgroundMusic

namespace qemo {

void BackgroundMusic::SetBGM() {
  PATCHABLE_STATIC_VOID(SetBGM);
  engine::AudioMixer::PlayMusic(BGMOf(Navigation::Instance()->CurrentSceneContextSceneId()));
}

std::string BackgroundMusic::BGMOf(const std::string& sceneId) {
  PATCHABLE_STATIC(BGMOf, sceneId);
  return sceneId == "sy" || sceneId == "dhsy" ? PLAZA_BGM : LOBBY_BGM;
}

}  // namespace qemo
