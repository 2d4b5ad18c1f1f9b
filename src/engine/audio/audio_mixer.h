// The audio mixer as state: nothing sounds headless, but every named sound it is asked to
// play is recorded, in order, with its volume and delay, so that tests and dumps can read
// what a player would have heard. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qemo::engine {

struct PlayedSound {
  std::string name;
  float volume = 1;
  float delay = 0;
};

class AudioMixer {
 public:
  // Records the sound; an empty name is refused with a logged warning.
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
};

}  // namespace qemo::engine
