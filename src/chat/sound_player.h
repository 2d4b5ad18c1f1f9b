// The one place that turns game events into sound names for the audio mixer, and the owner
// of the quick-chat table (the phrases and emoticons players send at a table). Every spoken
// name follows the speaker's sex and the viewing player's voice type (SettingController),
// read afresh on each call. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "chat/chat_data.h"
#include "chat/voice_type.h"
#include "mahjong/rules/card.h"

namespace qemo {

enum class Sex : int32_t { Unknown = 0, Male = 1, Female = 2 };

class SoundPlayer {
 public:
  enum class MahjongOperation : int32_t { Chi = 0, Peng = 1, Gang = 2, AnGang = 3, Hu = 4, Zimo = 5 };

  // The quick-chat table: its entries by key, in the order they were added.
  class ChatMap {
   public:
    // Adds the entry under its key; a key already present logs the error "！！！" and the
    // first entry stays.
    void AddChatData(const ChatData& entry);
    // The entry of that key; null for none.
    const ChatData* Find(const std::string& key) const;
    const std::vector<const ChatData*>& ChatDatas() const { return _order; }

   private:
    std::unordered_map<std::string, ChatData> _byKey;
    std::vector<const ChatData*> _order;
  };

  // The viewing player's voice type, as stored.
  static VoiceType GameVoiceType();
  // "m_" or "f_" + tile id / 10 (+ "_local" in the local voice): female for Female, male
  // for Male and Unknown.
  static void ReadCard(const mahjong::Card& card, Sex sex);
  // "m_chi", "f_peng", … (+ "_local") after delay seconds; AnGang is a kong's call, Zimo a
  // win's.
  static void ReadOperation(MahjongOperation operation, Sex sex, float delay);
  // A call of the poker table's call states by its code (101 "KaiPai" … 208 "ShuiYu"),
  // in one voice only; another code leaves the bare prefix, which names no sound.
  static void SyCall(int32_t stateCode, Sex sex);
  // The background music of the current scene; one already playing is not restarted.
  static void SetBGM();
  // Plays a quick-chat entry and returns the entry played: a phrase is re-keyed by the
  // viewer's voice type ("M5" upper case for the official voice, "m5" lower case for the
  // local one), so each player hears it in their own voice set. Null for a key not in the
  // table.
  static const ChatData* PlayChat(const std::string& key);
  // The phrases of that sex in the viewer's voice type, in table order.
  static std::vector<const ChatData*> GetSoundsBySex(Sex sex);
  // Every emoticon, in table order.
  static std::vector<const ChatData*> GetEmoticons();
  // The quick-chat table, built on first use.
  static const ChatMap& Chats();

  // A whole number read from the board as a sex; an undefined one counts as Unknown.
  static Sex SexOf(int32_t value);
};

}  // namespace qemo
