/*
 * Keeps the player's settings in the cache and passes the audio ones on to the mixer. A setter for
 * music or sound stores the value first and then calls its Update method, which reads it back
 * through the getter, so the cache is the one source for both. Init runs the same Update methods
 * to bring the mixer in line with what was saved.
 */
#include "chat/setting_controller.h"

#include <string>

#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "services/cache.h"

namespace qemo {

// The PATCHABLE lines below name only the method; the class is named here.
#define PATCH_CLASS SettingController

bool SettingController::MusicEnable() {
  PATCHABLE_STATIC(MusicEnable);
  return Cache::GetBool(MUSIC_ENABLE_CACHE_KEY, true);
}

void SettingController::SetMusicEnable(bool enable) {
  PATCHABLE_STATIC_VOID(SetMusicEnable, enable);
  // The store must come before the update, which takes no argument and would otherwise apply the
  // old value.
  Cache::SetBool(MUSIC_ENABLE_CACHE_KEY, enable);
  UpdateMusicEnable();
}

float SettingController::MusicLevel() {
  PATCHABLE_STATIC(MusicLevel);
  // With nothing saved the level is 1.0. It is kept apart from the on/off setting, so switching
  // music off and on again does not lose it.
  return Cache::GetFloat(MUSIC_LEVEL_CACHE_KEY, 1.0f);
}

void SettingController::SetMusicLevel(float level) {
  PATCHABLE_STATIC_VOID(SetMusicLevel, level);
  Cache::SetFloat(MUSIC_LEVEL_CACHE_KEY, level);
  UpdateMusicLevel();
}

bool SettingController::SoundEnable() {
  PATCHABLE_STATIC(SoundEnable);
  return Cache::GetBool(SOUND_ENABLE_CACHE_KEY, true);
}

void SettingController::SetSoundEnable(bool enable) {
  PATCHABLE_STATIC_VOID(SetSoundEnable, enable);
  Cache::SetBool(SOUND_ENABLE_CACHE_KEY, enable);
  UpdateSoundEnable();
}

float SettingController::SoundLevel() {
  PATCHABLE_STATIC(SoundLevel);
  return Cache::GetFloat(SOUND_LEVEL_CACHE_KEY, 1.0f);
}

void SettingController::SetSoundLevel(float level) {
  PATCHABLE_STATIC_VOID(SetSoundLevel, level);
  Cache::SetFloat(SOUND_LEVEL_CACHE_KEY, level);
  UpdateSoundLevel();
}

// The type is written with its namespace because inside the class the plain name means this
// method.
qemo::VoiceType SettingController::VoiceType() {
  PATCHABLE_STATIC(VoiceType);
  return Cache::GetEnum(VOICE_TYPE_CACHE_KEY, qemo::VoiceType::Localized);
}

void SettingController::SetVoiceType(qemo::VoiceType type) {
  PATCHABLE_STATIC_VOID(SetVoiceType, type);
  // Nothing is pushed to the mixer for this setting, nor for vibration and the hands model: a
  // change shows when the getter is next read.
  Cache::SetEnum(VOICE_TYPE_CACHE_KEY, type);
}

bool SettingController::VibrationEnable() {
  PATCHABLE_STATIC(VibrationEnable);
  return Cache::GetBool(VIBRATION_ENABLE_CACHE_KEY, true);
}

void SettingController::SetVibrationEnable(bool enable) {
  PATCHABLE_STATIC_VOID(SetVibrationEnable, enable);
  Cache::SetBool(VIBRATION_ENABLE_CACHE_KEY, enable);
}

bool SettingController::HandsModelEnable() {
  PATCHABLE_STATIC(HandsModelEnable);
  return Cache::GetBool(HANDS_MODEL_ENABLE_CACHE_KEY, true);
}

void SettingController::SetHandsModelEnable(bool enable) {
  PATCHABLE_STATIC_VOID(SetHandsModelEnable, enable);
  Cache::SetBool(HANDS_MODEL_ENABLE_CACHE_KEY, enable);
}

void SettingController::UpdateMusicEnable() {
  PATCHABLE_STATIC_VOID(UpdateMusicEnable);
  engine::AudioMixer::MuteAllPlaylists(!MusicEnable());
}

void SettingController::UpdateMusicLevel() {
  PATCHABLE_STATIC_VOID(UpdateMusicLevel);
  engine::AudioMixer::SetPlaylistMasterVolume(MusicLevel());
}

void SettingController::UpdateSoundEnable() {
  PATCHABLE_STATIC_VOID(UpdateSoundEnable);
  const bool enable = SoundEnable();
  // Only buses the mixer lists are muted, so a missing one is skipped, and buses with other names
  // are left alone.
  for (const std::string& bus : engine::AudioMixer::BusNames()) {
    if (bus == SOUND_BUS_NAME || bus == SOUND_BUS_NAME2) engine::AudioMixer::MuteBus(bus, !enable);
  }
}

void SettingController::UpdateSoundLevel() {
  PATCHABLE_STATIC_VOID(UpdateSoundLevel);
  // The level goes to the mixer's master volume, not to the two buses that UpdateSoundEnable
  // mutes.
  engine::AudioMixer::SetMasterVolume(SoundLevel());
}

void SettingController::Init() {
  PATCHABLE_STATIC_VOID(Init);
  UpdateMusicEnable();
  UpdateMusicLevel();
  UpdateSoundEnable();
  UpdateSoundLevel();
}

}  // namespace qemo
