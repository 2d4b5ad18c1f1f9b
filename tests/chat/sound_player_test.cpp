// The spoken names of tiles and meld calls by the speaker's sex and the viewer's voice.
#include "chat/sound_player.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/runtime/runtime.h"
#include "mahjong/rules/card.h"

namespace qemo::test {
namespace {

using engine::AudioMixer;
using mahjong::Card;

TEST(SoundPlayerTest, VoiceLinesAreNamedBySexAndVoice) {
  engine::Runtime runtime;
  AudioMixer::Clear();
  SoundPlayer::ReadCard(Card(233), Sex::Female);
  SoundPlayer::ReadCard(Card(233), Sex::Male);
  SoundPlayer::ReadCard(Card(411), Sex::Unknown);
  SoundPlayer::ReadOperation(SoundPlayer::MahjongOperation::Chi, Sex::Female, 0.42f);
  SoundPlayer::ReadOperation(SoundPlayer::MahjongOperation::AnGang, Sex::Male, 0);
  SoundPlayer::ReadOperation(SoundPlayer::MahjongOperation::Zimo, Sex::Male, 0);
  SoundPlayer::SetVoice(SoundPlayer::VoiceType::Local);
  SoundPlayer::ReadCard(Card(111), Sex::Female);
  SoundPlayer::ReadOperation(SoundPlayer::MahjongOperation::Peng, Sex::Male, 0);
  SoundPlayer::SetVoice(SoundPlayer::VoiceType::Mandarin);
  EXPECT_EQ(AudioMixer::PlayedNames(), "f_23 m_23 m_41 f_chi m_gang m_hu f_11_local m_peng_local");
  EXPECT_FLOAT_EQ(AudioMixer::Played()[3].delay, 0.42f);
  EXPECT_EQ(SoundPlayer::SexOf(2), Sex::Female);
  EXPECT_EQ(SoundPlayer::SexOf(7), Sex::Unknown);
}

}  // namespace
}  // namespace qemo::test
