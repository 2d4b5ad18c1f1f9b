#include "engine/audio/audio_mixer.h"

#include <algorithm>

#include "engine/runtime/log.h"

namespace qemo::engine {

namespace {

std::vector<PlayedSound>& Records() {
  static std::vector<PlayedSound> records;
  return records;
}

std::string& Music() {
  static std::string music;
  return music;
}

}  // namespace

void AudioMixer::PlayMusic(std::string_view name) {
  if (name.empty()) {
    Log::Warning("AudioMixer: a music clip without a name is not played");
    return;
  }
  if (Music() == name) return;
  Music() = std::string(name);
  Records().push_back({std::string(name), 1, 0});
}

const std::string& AudioMixer::CurrentMusic() { return Music(); }

void AudioMixer::Play(std::string_view name, float volume, float delay) {
  if (name.empty()) {
    Log::Warning("AudioMixer: a sound without a name is not played");
    return;
  }
  Records().push_back({std::string(name), volume, delay});
}

const std::vector<PlayedSound>& AudioMixer::Played() { return Records(); }

std::string AudioMixer::PlayedNames() {
  std::string text;
  for (const PlayedSound& sound : Records()) text += (text.empty() ? "" : " ") + sound.name;
  return text;
}

int AudioMixer::Count(std::string_view name) {
  return static_cast<int>(
      std::count_if(Records().begin(), Records().end(), [name](const PlayedSound& s) { return s.name == name; }));
}

void AudioMixer::Clear() {
  Records().clear();
  Music().clear();
}

}  // namespace qemo::engine
