// The player's audio and table settings, kept in the local preferences (the preferences
// are the only copy: every getter reads afresh) and applied to the audio mixer. The music
// and sound setters apply at once, reading the stored value back; Init applies all four
// (at launch, and again when a table scene starts with a mixer set up anew). Main thread
// only.
#pragma once

#include "chat/voice_type.h"

namespace qemo {

class SettingController {
 public:
  static constexpr const char* MUSIC_ENABLE_CACHE_KEY = "MusicEnable";
  static constexpr const char* MUSIC_LEVEL_CACHE_KEY = "MusicLevel";
  static constexpr const char* SOUND_ENABLE_CACHE_KEY = "SoundEnable";
  static constexpr const char* SOUND_LEVEL_CACHE_KEY = "SoundLevel";
  static constexpr const char* VOICE_TYPE_CACHE_KEY = "VoiceType";
  static constexpr const char* VIBRATION_ENABLE_CACHE_KEY = "VibrationEnable";
  static constexpr const char* HANDS_MODEL_ENABLE_CACHE_KEY = "HandsModelEnable";
  // The sound switch mutes these buses only.
  static constexpr const char* SOUND_BUS_NAME = "Sound";
  static constexpr const char* SOUND_BUS_NAME2 = "Sound2";

  // Music on: every playlist unmuted (default true).
  static bool MusicEnable();
  static void SetMusicEnable(bool enable);
  // The playlists' master volume, 0..1 (default 1).
  static float MusicLevel();
  static void SetMusicLevel(float level);
  // Sound on: the buses "Sound" and "Sound2" unmuted (default true).
  static bool SoundEnable();
  static void SetSoundEnable(bool enable);
  // The mixer's master volume of sounds, 0..1 (default 1).
  static float SoundLevel();
  static void SetSoundLevel(float level);
  // Stored by name; a missing or unknown name reads as Localized. Stored only.
  static qemo::VoiceType VoiceType();
  static void SetVoiceType(qemo::VoiceType type);
  // Stored only (default true).
  static bool VibrationEnable();
  static void SetVibrationEnable(bool enable);
  // Stored only (default true); the mahjong table shows its hand models by it.
  static bool HandsModelEnable();
  static void SetHandsModelEnable(bool enable);

  // The stored values to the mixer.
  static void UpdateMusicEnable();
  static void UpdateMusicLevel();
  static void UpdateSoundEnable();
  static void UpdateSoundLevel();
  // The four above, in that order.
  static void Init();
};

}  // namespace qemo
