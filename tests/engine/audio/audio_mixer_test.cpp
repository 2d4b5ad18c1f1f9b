#include "engine/audio/audio_mixer.h"

#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using AudioMixerTest = EngineTest;

TEST_F(AudioMixerTest, TheMixerRecordsEveryNamedSoundInOrder) {
  AudioMixer::Clear();
  AudioMixer::Play("PlayDice");
  AudioMixer::Play("Thunder", 0.5f, 0.1f);
  AudioMixer::Play("PlayDice");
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
  AudioMixer::PlayMusic("Lobby");
  AudioMixer::PlayMusic("");
  EXPECT_EQ(AudioMixer::PlayedNames(), "Lobby Table Lobby");
  EXPECT_EQ(AudioMixer::CurrentMusic(), "Lobby");
  EXPECT_EQ(log.Count(LogLevel::Warning, "without a name"), 1u);
  AudioMixer::Clear();
  EXPECT_EQ(AudioMixer::CurrentMusic(), "");
}

}  // namespace
}  // namespace qemo::engine::test
