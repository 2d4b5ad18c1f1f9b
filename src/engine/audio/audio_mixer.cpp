/*
 * Decides for each requested sound whether it would be heard, then stores and logs that decision.
 * Play and PlayMusic build a PlayedSound from the mixer's state at that moment, append it to the
 * records and pass it to LogStarted; the query methods read the same records. All state sits in
 * one Mixer, which sound groups join and leave through AddSoundGroup and RemoveSoundGroup. Later
 * changes to mutes or volumes do not alter records already made.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cstdio>

#include "engine/audio/sound_group.h"
#include "engine/runtime/live_instances.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

// The groups are held by pointer and not owned. A bus has no object of its own: it exists as a
// name in a group and, while muted, as an entry in mutedBuses.
struct Mixer {
  std::vector<PlayedSound> records;
  std::string music;
  std::vector<std::string> mutedBuses;
  LiveInstances<SoundGroup> groups;
  float masterVolume = 1;
  bool playlistsMuted = false;
  float playlistVolume = 1;
};

// Built on first use, so a caller need not set the mixer up or care about the order of static
// initialisation.
Mixer& TheMixer() {
  static Mixer mixer;
  return mixer;
}

bool Muted(std::string_view bus) {
  const std::vector<std::string>& muted = TheMixer().mutedBuses;
  return std::find(muted.begin(), muted.end(), bus) != muted.end();
}

// Brings a level into 0..1: 1.7 gives 1 and -0.2 gives 0.
float Clamped(float volume) { return volume > 0 ? std::min(volume, 1.0f) : 0.0f; }  // NaN reads as 0

// "AudioMixer: 12.340 s "m_chat_5" volume 1 bus Sound heard" (after "delay 0.5 s" when delayed).
void LogStarted(const PlayedSound& sound, const char* where) {
  const Runtime* runtime = Runtime::Current();
  char head[64];
  // Without a running runtime the time reads 0.000.
  std::snprintf(head, sizeof head, "AudioMixer: %.3f s ", runtime ? runtime->Time() : 0.0);
  char numbers[96];
  if (sound.delay > 0) {
    std::snprintf(numbers, sizeof numbers, " volume %g delay %g s ", sound.volume, sound.delay);
  } else {
    std::snprintf(numbers, sizeof numbers, " volume %g ", sound.volume);
  }
  // The inner parentheses make a std::string first; head and the opening quote are both char
  // arrays, which cannot be added to each other.
  Log::Info(head + ("\"" + sound.name + "\"") + numbers + where + (sound.heard ? " heard" : " not heard"));
}

}  // namespace

void AudioMixer::PlayMusic(std::string_view name) {
  Mixer& m = TheMixer();
  if (name.empty()) {
    Log::Warning("AudioMixer: a music clip without a name is not played");
    return;
  }
  // Asking again for the current clip adds neither a record nor a log line.
  if (m.music == name) return;
  m.music = std::string(name);
  // The record's volume stays 1 whatever the playlist volume is; that level only decides whether
  // the music counts as heard.
  PlayedSound sound{std::string(name), 1, 0, "", !m.playlistsMuted && m.playlistVolume > 0};
  m.records.push_back(sound);
  LogStarted(sound, "playlist");
}

const std::string& AudioMixer::CurrentMusic() { return TheMixer().music; }

void AudioMixer::Play(std::string_view name, float volume, float delay) {
  Mixer& m = TheMixer();
  if (name.empty()) {
    Log::Warning("AudioMixer: a sound without a name is not played");
    return;
  }
  PlayedSound sound{std::string(name), volume, delay, "", true};
  const SoundGroup* routed = nullptr;
  const SoundGroup* listed = nullptr;
  // The first available group that lists the name wins. The first listing group of any state is
  // kept as a fallback: if an inactive group on bus A and an active one on bus B both list the
  // name, it goes to B; with both inactive it is recorded on A as not heard.
  for (const SoundGroup* group : m.groups.List()) {
    if (!group->Lists(name)) continue;
    if (!listed) listed = group;
    if (group->Available()) {
      routed = group;
      break;
    }
  }
  bool available = true;
  if (routed) {
    sound.bus = routed->Bus;
  } else if (listed) {
    sound.bus = listed->Bus;
    available = false;
  }
  // A sound without a bus cannot be muted by one. The levels multiply, so volume 0.5 at master
  // volume 0 is not heard. Clamping applies to this test only: a requested volume of 2 is recorded
  // as 2.
  sound.heard = available && !(!sound.bus.empty() && Muted(sound.bus)) && Clamped(volume) * m.masterVolume > 0;
  m.records.push_back(sound);
  // The temporary bus string lives until the end of this statement, so the pointer stays valid
  // during the call.
  LogStarted(sound, sound.bus.empty() ? "no bus" : ("bus " + sound.bus).c_str());
}

const std::vector<PlayedSound>& AudioMixer::Played() { return TheMixer().records; }

std::string AudioMixer::PlayedNames() {
  std::string text;
  for (const PlayedSound& sound : TheMixer().records) text += (text.empty() ? "" : " ") + sound.name;
  return text;
}

int AudioMixer::Count(std::string_view name) {
  const std::vector<PlayedSound>& records = TheMixer().records;
  return static_cast<int>(
      std::count_if(records.begin(), records.end(), [name](const PlayedSound& s) { return s.name == name; }));
}

// Dropping the music name also means that the next PlayMusic of the same clip is recorded afresh.
// Mutes and volumes stay.
void AudioMixer::Clear() {
  TheMixer().records.clear();
  TheMixer().music.clear();
}

// The groups stay registered, because each one removes itself only when it is destroyed.
void AudioMixer::Reset() {
  Mixer& m = TheMixer();
  Clear();
  m.mutedBuses.clear();
  m.masterVolume = 1;
  m.playlistsMuted = false;
  m.playlistVolume = 1;
}

std::vector<std::string> AudioMixer::BusNames() {
  std::vector<std::string> names;
  for (const SoundGroup* group : TheMixer().groups.List()) {
    // Groups without a bus are skipped, and a bus shared by several groups is listed once, at its
    // first place.
    if (!group->Bus.empty() && std::find(names.begin(), names.end(), group->Bus) == names.end()) {
      names.push_back(group->Bus);
    }
  }
  return names;
}

bool AudioMixer::MuteBus(std::string_view name, bool mute) {
  const std::vector<std::string> buses = BusNames();
  // This applies to unmuting too: a muted bus that no live group names stays muted until a group
  // names it again or Reset runs.
  if (std::find(buses.begin(), buses.end(), name) == buses.end()) return false;
  std::vector<std::string>& muted = TheMixer().mutedBuses;
  // Removing the name first keeps at most one entry per bus, so muting twice needs only one
  // unmute.
  std::erase(muted, name);
  if (mute) muted.emplace_back(name);
  return true;
}

// Looks at the mute list alone, so it also answers for a bus that no group names now.
bool AudioMixer::IsBusMuted(std::string_view name) { return Muted(name); }

void AudioMixer::SetMasterVolume(float volume) { TheMixer().masterVolume = Clamped(volume); }

float AudioMixer::MasterVolume() { return TheMixer().masterVolume; }

void AudioMixer::MuteAllPlaylists(bool mute) { TheMixer().playlistsMuted = mute; }

bool AudioMixer::PlaylistsMuted() { return TheMixer().playlistsMuted; }

void AudioMixer::SetPlaylistMasterVolume(float volume) { TheMixer().playlistVolume = Clamped(volume); }

float AudioMixer::PlaylistMasterVolume() { return TheMixer().playlistVolume; }

void AudioMixer::AddSoundGroup(SoundGroup* group) { TheMixer().groups.Add(group); }

void AudioMixer::RemoveSoundGroup(const SoundGroup* group) { TheMixer().groups.Remove(group); }

}  // namespace qemo::engine
