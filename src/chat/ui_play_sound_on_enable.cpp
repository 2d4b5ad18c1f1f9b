/*
 * Hands SoundName to the mixer from OnEnable, reading the sound setting at that moment: turning
 * sound on later plays nothing until the object is enabled again.
 */
#include "chat/ui_play_sound_on_enable.h"

#include "chat/setting_controller.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"

#define PATCH_CLASS UIPlaySoundOnEnable

namespace qemo {

UIPlaySoundOnEnable::~UIPlaySoundOnEnable() = default;

void UIPlaySoundOnEnable::Bind(engine::ClassBinder<UIPlaySoundOnEnable>& c) {
  c.Field("SoundName", &UIPlaySoundOnEnable::SoundName);
}

void UIPlaySoundOnEnable::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (SettingController::SoundEnable()) engine::AudioMixer::Play(SoundName);
}

}  // namespace qemo
