#include "chat/sound_player.h"

#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"

#define PATCH_CLASS SoundPlayer

namespace qemo {

namespace {

SoundPlayer::VoiceType& TheVoice() {
  static SoundPlayer::VoiceType voice = SoundPlayer::VoiceType::Mandarin;
  return voice;
}

std::string Named(Sex sex, const std::string& rest) {
  std::string name = (sex == Sex::Female ? "f_" : "m_") + rest;
  if (TheVoice() == SoundPlayer::VoiceType::Local) name += "_local";
  return name;
}

}  // namespace

void SoundPlayer::ReadCard(const mahjong::Card& card, Sex sex) {
  PATCHABLE_STATIC_VOID(ReadCard, card.Id(), sex);
  engine::AudioMixer::Play(Named(sex, std::to_string(card.Id() / 10)));
}

void SoundPlayer::ReadOperation(MahjongOperation operation, Sex sex, float delay) {
  PATCHABLE_STATIC_VOID(ReadOperation, operation, sex, delay);
  const char* word = "chi";
  switch (operation) {
    case MahjongOperation::Chi: word = "chi"; break;
    case MahjongOperation::Peng: word = "peng"; break;
    case MahjongOperation::Gang:
    case MahjongOperation::AnGang: word = "gang"; break;
    case MahjongOperation::Hu:
    case MahjongOperation::Zimo: word = "hu"; break;
  }
  engine::AudioMixer::Play(Named(sex, word), 1, delay);
}

Sex SoundPlayer::SexOf(int32_t value) {
  PATCHABLE_STATIC(SexOf, value);
  return value == 1 ? Sex::Male : value == 2 ? Sex::Female : Sex::Unknown;
}

SoundPlayer::VoiceType SoundPlayer::Voice() {
  PATCHABLE_STATIC(Voice);
  return TheVoice();
}

void SoundPlayer::SetVoice(VoiceType voice) {
  PATCHABLE_STATIC_VOID(SetVoice, voice);
  TheVoice() = voice;
}

}  // namespace qemo
