// The table's voice lines: the spoken name of a discarded tile and the meld call-outs, in
// a male or female voice after the seat player's sex, through the audio mixer (which
// records them). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "mahjong/rules/card.h"

namespace qemo {

enum class Sex : int32_t { Unknown = 0, Male = 1, Female = 2 };

class SoundPlayer {
 public:
  enum class MahjongOperation : int32_t { Chi = 0, Peng = 1, Gang = 2, AnGang = 3, Hu = 4, Zimo = 5 };
  // The standard voice, or the local dialect's ("_local" after every name).
  enum class VoiceType : int32_t { Mandarin = 0, Local = 1 };

  // "m_" or "f_" + tile id / 10: female for Female, male otherwise.
  static void ReadCard(const mahjong::Card& card, Sex sex);
  // "m_chi", "f_peng", … after delay seconds; AnGang is a kong's call, Zimo a win's.
  static void ReadOperation(MahjongOperation operation, Sex sex, float delay);
  // A whole number read from the board as a sex; an undefined one counts as Unknown.
  static Sex SexOf(int32_t value);

  static VoiceType Voice();
  static void SetVoice(VoiceType voice);
};

}  // namespace qemo
