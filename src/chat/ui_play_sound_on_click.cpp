/*
 * On a click, hands SoundName to the mixer if SettingController has sound on; both are read at the
 * click, so a change of either counts from the next click.
 */
#include "chat/ui_play_sound_on_click.h"

#include "chat/setting_controller.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"

#define PATCH_CLASS UIPlaySoundOnClick

namespace qemo {

UIPlaySoundOnClick::~UIPlaySoundOnClick() = default;

void UIPlaySoundOnClick::Bind(engine::ClassBinder<UIPlaySoundOnClick>& c) {
  c.Field("SoundName", &UIPlaySoundOnClick::SoundName).Method("OnClick", &UIPlaySoundOnClick::OnClick);
}

void UIPlaySoundOnClick::OnClick() {
  PATCHABLE_VOID(OnClick);
  if (SettingController::SoundEnable()) engine::AudioMixer::Play(SoundName);
}

}  // namespace qemo
