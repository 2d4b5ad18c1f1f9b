/*
 * Checks the static AudioMixer through its record of started sounds: their names, volume, bus and
 * whether each was heard. SoundGroup components on objects of the fixture's runtime decide which
 * bus a sound goes to, and the fixture's log shows the warnings and the line written for each
 * start. The mixer's state is static and is not tied to one test, so each test begins with Clear
 * or Reset. Clear empties the record and the current music, while Reset also drops mutes and the
 * master volume.
 */
#include "engine/audio/audio_mixer.h"

#include <string>

#include "engine/audio/sound_group.h"

#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using AudioMixerTest = EngineTest;

TEST_F(AudioMixerTest, TheMixerRecordsEveryNamedSoundInOrder) {
  AudioMixer::Clear();
  AudioMixer::Play("PlayDice");
  AudioMixer::Play("Thunder", 0.5f, 0.1f);
  AudioMixer::Play("PlayDice");
  // An empty name is not recorded and only adds a warning, so four calls leave three names.
  AudioMixer::Play("");
  EXPECT_EQ(AudioMixer::PlayedNames(), "PlayDice Thunder PlayDice");
  EXPECT_EQ(AudioMixer::Count("PlayDice"), 2);
  EXPECT_FLOAT_EQ(AudioMixer::Played()[1].volume, 0.5f);
  EXPECT_EQ(log.Count(LogLevel::Warning, "without a name"), 1u);
  AudioMixer::Clear();
  EXPECT_TRUE(AudioMixer::Played().empty());
}

TEST_F(AudioMixerTest, TheMusicStartsOnlyWhenItIsAnotherClip) {
  AudioMixer::Clear();
  AudioMixer::PlayMusic("Lobby");
  AudioMixer::PlayMusic("Lobby");
  AudioMixer::PlayMusic("Table");
  // Only the current clip is compared: the second "Lobby" was dropped, but this one starts again
  // because "Table" came between. The empty name below warns and leaves "Lobby" current.
  AudioMixer::PlayMusic("Lobby");
  AudioMixer::PlayMusic("");
  EXPECT_EQ(AudioMixer::PlayedNames(), "Lobby Table Lobby");
  EXPECT_EQ(AudioMixer::CurrentMusic(), "Lobby");
  EXPECT_EQ(log.Count(LogLevel::Warning, "without a name"), 1u);
  AudioMixer::Clear();
  EXPECT_EQ(AudioMixer::CurrentMusic(), "");
}

// What a sound plays on and whether it is heard: "name@bus:heard" for each since the last call.
std::string Routes() {
  std::string text;
  for (const PlayedSound& s : AudioMixer::Played()) {
    text += (text.empty() ? "" : " ") + s.name + "@" + s.bus + (s.heard ? ":heard" : ":silent");
  }
  // Limits the next call to sounds played after this one. Mutes and groups survive a Clear, which
  // the later checks rely on.
  AudioMixer::Clear();
  return text;
}

TEST_F(AudioMixerTest, SoundsGoToTheBusOfAnActiveGroupAndMutesKeepForTheRun) {
  AudioMixer::Reset();
  GameObject* voices = runtime.CreateObject("Voices");
  auto* voice = voices->AddComponent<SoundGroup>();
  voice->Bus = "Sound";
  voice->Sounds = {"m_11", "f_11"};
  GameObject* table = runtime.CreateObject("Table");
  table->SetActive(false);  // known while inactive, its sounds unavailable
  auto* effects = table->AddComponent<SoundGroup>();
  effects->Bus = "Sound2";
  effects->Sounds = {"PlayDice"};
  EXPECT_EQ(AudioMixer::BusNames(), (std::vector<std::string>{"Sound", "Sound2"}));

  AudioMixer::Play("m_11");
  AudioMixer::Play("PlayDice");
  AudioMixer::Play("Other");
  // "Other" is in no group, so its bus is empty and it is still heard.
  EXPECT_EQ(Routes(), "m_11@Sound:heard PlayDice@Sound2:silent Other@:heard");
  table->SetActive(true);
  EXPECT_TRUE(AudioMixer::MuteBus("Sound", true));
  // Muting reports false for a bus that no group names.
  EXPECT_FALSE(AudioMixer::MuteBus("Music", true));
  AudioMixer::Play("f_11");
  AudioMixer::Play("PlayDice");
  // Volume 0 is still recorded, but as silent, although the bus is active and not muted.
  AudioMixer::Play("PlayDice", 0);
  EXPECT_EQ(Routes(), "f_11@Sound:silent PlayDice@Sound2:heard PlayDice@Sound2:silent");
  // A bus no group names any more keeps its mute for the next scene's groups.
  runtime.Destroy(voices);
  runtime.Step(0.02);
  EXPECT_EQ(AudioMixer::BusNames(), (std::vector<std::string>{"Sound2"}));
  GameObject* again = runtime.CreateObject("Voices2");
  auto* next = again->AddComponent<SoundGroup>();
  next->Bus = "Sound";
  next->Sounds = {"m_11"};
  AudioMixer::Play("m_11");
  EXPECT_EQ(Routes(), "m_11@Sound:silent");
  // The master volume also silences sounds that have no bus.
  AudioMixer::SetMasterVolume(0);
  AudioMixer::Play("Other");
  EXPECT_EQ(Routes(), "Other@:silent");
  AudioMixer::Reset();
  EXPECT_FALSE(AudioMixer::IsBusMuted("Sound"));
  EXPECT_FLOAT_EQ(AudioMixer::MasterVolume(), 1);
}

TEST_F(AudioMixerTest, EachStartedSoundIsALogLineWithItsTimeVolumeBusAndWhetherItIsHeard) {
  AudioMixer::Reset();
  runtime.Step(1.25);
  GameObject* voices = runtime.CreateObject("Voices");
  auto* voice = voices->AddComponent<SoundGroup>();
  voice->Bus = "Sound";
  voice->Sounds = {"m_hu"};
  AudioMixer::MuteBus("Sound", true);
  AudioMixer::Play("m_hu", 0.5f, 0.57f);
  AudioMixer::Play("Thunder");
  // Muted only now, and it concerns music: "Lobby" is logged as a playlist sound that is not
  // heard.
  AudioMixer::MuteAllPlaylists(true);
  AudioMixer::PlayMusic("Lobby");
  // std::to_string writes six decimals, so a time of 1.25 gives "1.250000" and the five characters
  // kept are "1.250".
  const std::string at = "AudioMixer: " + std::to_string(runtime.Time()).substr(0, 5) + " s ";
  EXPECT_EQ(log.Count(LogLevel::Log, at + "\"m_hu\" volume 0.5 delay 0.57 s bus Sound not heard"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Log, at + "\"Thunder\" volume 1 no bus heard"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Log, at + "\"Lobby\" volume 1 playlist not heard"), 1u);
  AudioMixer::Reset();
}

}  // namespace
}  // namespace qemo::engine::test
