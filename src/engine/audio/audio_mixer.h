// The audio mixer as state: nothing sounds headless, but every named sound it is asked to
// play is recorded, in order, with its volume, delay, bus and whether a player would have
// heard it, and each is a log line, so that tests, dumps and the demo read what a player
// would have heard. Main thread only.
//
// Sounds come from sound groups (SoundGroup, scene data): a sound is routed to the bus of
// an active group that lists it, and is not available while only inactive groups list it;
// a name that no group lists plays on no bus. The buses are those the live groups name, in
// the groups' order; a bus keeps its mute for the run, also while no group names it. Music
// plays on the playlists, which mute and have a master volume of their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qemo::engine {

class SoundGroup;

struct PlayedSound {
  std::string name;
  float volume = 1;
  float delay = 0;
  // The bus it went to; empty for music and for a sound that no group lists.
  std::string bus;
  // Not muted, available, and at a level above zero.
  bool heard = true;
};

class AudioMixer {
 public:
  // Records the sound and logs it; an empty name is refused with a logged warning.
  static void Play(std::string_view name, float volume = 1, float delay = 0);
  // Everything played since the last Clear, oldest first.
  static const std::vector<PlayedSound>& Played();
  // The names played since the last Clear, joined by single spaces.
  static std::string PlayedNames();
  // How often a sound of that name was played since the last Clear.
  static int Count(std::string_view name);
  // The background music: recorded like a sound, unless that clip is already the current
  // music, which keeps playing instead of starting again.
  static void PlayMusic(std::string_view name);
  // The current music's name; empty when none has played since the last Clear.
  static const std::string& CurrentMusic();
  // Forgets the records and the current music.
  static void Clear();
  // Clear, and the mixer as it starts: nothing muted, both volumes 1.
  static void Reset();

  // ---- Buses.
  static std::vector<std::string> BusNames();
  // False when no group names that bus.
  static bool MuteBus(std::string_view bus, bool mute);
  static bool IsBusMuted(std::string_view bus);

  // ---- Levels and playlists. Levels are clamped to 0..1.
  static void SetMasterVolume(float volume);
  static float MasterVolume();
  static void MuteAllPlaylists(bool mute);
  static bool PlaylistsMuted();
  static void SetPlaylistMasterVolume(float volume);
  static float PlaylistMasterVolume();

  // ---- Sound groups (each SoundGroup while it exists).
  static void AddSoundGroup(SoundGroup* group);
  static void RemoveSoundGroup(const SoundGroup* group);
};

}  // namespace qemo::engine
