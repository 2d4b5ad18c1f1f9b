/*
 * Builds mixer sound names from a sex, a voice type and an event, and serves the quick-chat table.
 * Card and operation calls go through Spoken, which joins sex prefix, base word and voice suffix;
 * SyCall uses the prefix alone. Chat entries carry their sound name already, so there the voice
 * type picks the entry instead, through the case of the key's first letter. The table is built on
 * the first use of Chats and not changed afterwards, so the entry pointers handed out stay valid.
 */
#include "chat/sound_player.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "chat/setting_controller.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/log.h"
#include "ui/windows/helpers/background_music.h"

namespace qemo {

#define PATCH_CLASS ChatMap

void SoundPlayer::ChatMap::AddChatData(const ChatData& entry) {
  PATCHABLE_VOID(AddChatData, entry);
  // Without this check emplace would still keep the first entry, but _order would list it a second
  // time.
  if (_byKey.count(entry.Key)) {
    engine::Log::Error("！！！");
    return;
  }
  // The pointer goes to the entry inside the map's node, which keeps its address when the table
  // rehashes, so _order stays valid as entries are added.
  _order.push_back(&_byKey.emplace(entry.Key, entry).first->second);
}

const ChatData* SoundPlayer::ChatMap::Find(const std::string& key) const {
  PATCHABLE(Find, key);
  auto it = _byKey.find(key);
  return it == _byKey.end() ? nullptr : &it->second;
}

#undef PATCH_CLASS
#define PATCH_CLASS SoundPlayer

namespace {

struct Phrase {
  int number;
  const char* male;
  const char* female;
};

// The numbered phrases of both sexes; there are no phrases 8 and 12.
constexpr Phrase PHRASES[] = {
    {1, "大家好，初次见面，还请多多关照，一起发财！", "大家好，初次见面，本姑娘有礼了！"},
    {2, "墨迹半天，鸡犬升天，快点出牌啊！", "快点出牌嘛！无尽的等待让本姑娘寂寞！"},
    {3, "土豪，你可真是有求必应，太厉害了！", "土豪，要什么您就给什么，求包养，爱你噢！"},
    {4, "看来今天要把通宵搞起，谁都不许跑！", "房都开好了，今晚谁走我跟谁急！"},
    {5, "4G不行就还wifi喽，有个好网络才能赢得多！", "一直看您在断线，叫人揪心啊！"},
    {6, "土豪留个联系方式呗，下回再凑一桌！", "额呵，土豪怎么联系啊，下回再约！"},
    {7, "你们好吵啊，还能不能让我安静的做个美男子呢！", "本姑娘如此闭月羞花，你们却把本姑娘吵成渣！"},
    {9, "呃，不好意思，我可能需要离开一会儿！", "哎呀，不好意思，我需要离开一会儿！"},
    {10, "各位，忽然有点急事儿，牌局解散可好？", "各位，忽然有点儿急事儿，牌局解散了吧！"},
    {11, "你们打个字来碰一下呗，不然我就胡七对了！", "哎呀，你们就不能打个来碰下么？对子都快发霉了！"},
    {13, "你们搞来搞去还让不让我打牌啊？", "哎呀，你们怎么忍心就让我酱油啦！"},
};

// The position is the key: "anger" becomes E1 and "vomit" E20, so inserting or moving a name
// changes what the keys after it mean.
constexpr const char* EMOTICONS[] = {"anger",  "burn",       "confused", "cool",     "cry",   "fire",   "grimace",
                                     "love",   "miao",       "prettiness", "question", "shout", "slobber", "smile",
                                     "spook",  "startle",    "surprise", "sweat",    "thirst", "vomit"};

// "M" and "F" phrases are the official voice's, "m" and "f" the local one's; the local
// phrase 13 of both sexes plays sound 12.
SoundPlayer::ChatMap BuildChats() {
  SoundPlayer::ChatMap map;
  struct Group {
    const char* key;
    const char* sound;
    bool female;
    bool local;
  };
  constexpr Group GROUPS[] = {{"M", "m_chat_", false, false},
                              {"F", "f_chat_", true, false},
                              {"m", "m_chat_local_", false, true},
                              {"f", "f_chat_local_", true, true}};
  for (const Group& group : GROUPS) {
    for (const Phrase& phrase : PHRASES) {
      // Only the sound number shifts, not the key: "m13" plays "m_chat_local_12" while "M13" plays
      // "m_chat_13".
      const int sound = group.local && phrase.number == 13 ? 12 : phrase.number;
      map.AddChatData({group.key + std::to_string(phrase.number), ChatData::DataType::Sound,
                       group.female ? phrase.female : phrase.male, group.sound + std::to_string(sound), ""});
    }
  }
  int number = 0;
  for (const char* sprite : EMOTICONS) {
    map.AddChatData({"E" + std::to_string(++number), ChatData::DataType::Emoticon, "", "", sprite});
  }
  // Returned by elision or move, both of which keep the map's nodes where they are; a copied
  // ChatMap would have an _order that points into the source.
  return map;
}

// "f_" for Female, "m_" for Male and Unknown, nothing for a value that is no sex.
bool Prefix(Sex sex, std::string& prefix) {
  switch (sex) {
    case Sex::Female: prefix = "f_"; return true;
    case Sex::Unknown:
    case Sex::Male: prefix = "m_"; return true;
  }
  prefix.clear();
  return false;
}

// prefix + base, "_local" after it in the local voice; empty for a voice type that is none.
std::string Spoken(Sex sex, const std::string& base) {
  std::string prefix;
  const std::string name = Prefix(sex, prefix) ? prefix + base : "";
  switch (SoundPlayer::GameVoiceType()) {
    case VoiceType::Official: return name;
    case VoiceType::Localized: return name + "_local";
  }
  return "";
}

std::string Cased(std::string key, bool upper) {
  // The unsigned char parameter matters: toupper and tolower are undefined for negative values,
  // which a plain char can hold. Digits pass unchanged, so "m5" becomes "M5".
  std::transform(key.begin(), key.end(), key.begin(), [upper](unsigned char c) {
    return static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
  });
  return key;
}

}  // namespace

const SoundPlayer::ChatMap& SoundPlayer::Chats() {
  static const ChatMap chats = BuildChats();
  return chats;
}

VoiceType SoundPlayer::GameVoiceType() {
  PATCHABLE_STATIC(GameVoiceType);
  return SettingController::VoiceType();
}

void SoundPlayer::ReadCard(const mahjong::Card& card, Sex sex) {
  PATCHABLE_STATIC_VOID(ReadCard, card.Id(), sex);
  // Integer division drops the last digit, so ids that differ only there share a sound: 114 gives
  // "m_11" for a male speaker in the official voice.
  engine::AudioMixer::Play(Spoken(sex, std::to_string(card.Id() / 10)));
}

void SoundPlayer::ReadOperation(MahjongOperation operation, Sex sex, float delay) {
  PATCHABLE_STATIC_VOID(ReadOperation, operation, sex, delay);
  const char* word = "";
  switch (operation) {
    case MahjongOperation::Chi: word = "chi"; break;
    case MahjongOperation::Peng: word = "peng"; break;
    case MahjongOperation::Gang:
    case MahjongOperation::AnGang: word = "gang"; break;
    case MahjongOperation::Hu:
    case MahjongOperation::Zimo: word = "hu"; break;
  }
  // The name is settled now, not when the delay ends, so a voice type changed in between does not
  // affect this call.
  engine::AudioMixer::Play(Spoken(sex, word), 1, delay);
}

void SoundPlayer::SyCall(int32_t stateCode, Sex sex) {
  PATCHABLE_STATIC_VOID(SyCall, stateCode, sex);
  static const std::pair<int32_t, const char*> CALLS[] = {
      {101, "KaiPai"}, {102, "GaiPai"},         {103, "Sha"},     {104, "Zou"},
      {201, "ZouShaBuXin"}, {202, "Kai"},       {203, "ZhuangTouXiang"}, {204, "ShaXin"},
      {205, "ShaBuXin"},    {206, "ZouXin"},    {207, "ZouBuXin"},       {208, "ShuiYu"}};
  std::string name;
  if (Prefix(sex, name)) {
    // Codes are unique, so at most one call is appended: 103 for a male speaker gives "m_Sha".
    for (const auto& [code, call] : CALLS) {
      if (code == stateCode) name += call;
    }
  }
  engine::AudioMixer::Play(name);
}

void SoundPlayer::SetBGM() {
  PATCHABLE_STATIC_VOID(SetBGM);
  BackgroundMusic::SetBGM();
}

const ChatData* SoundPlayer::PlayChat(const std::string& key) {
  PATCHABLE_STATIC(PlayChat, key);
  const ChatData* entry = Chats().Find(key);
  if (!entry) return nullptr;
  if (entry->Type == ChatData::DataType::Sound) {
    const VoiceType voice = GameVoiceType();
    if (voice != VoiceType::Official && voice != VoiceType::Localized) return nullptr;
    // The first lookup only settled the type; this one finds the same phrase in the viewer's set.
    // Emoticon keys must skip it, since a lower-cased "E3" is in no entry.
    entry = Chats().Find(Cased(key, voice == VoiceType::Official));
    if (!entry) return nullptr;
  }
  // Emoticons have no sound name, so they are returned without a call to the mixer.
  if (!entry->SoundName.empty()) engine::AudioMixer::Play(entry->SoundName);
  return entry;
}

std::vector<const ChatData*> SoundPlayer::GetSoundsBySex(Sex sex) {
  PATCHABLE_STATIC(GetSoundsBySex, sex);
  std::vector<const ChatData*> list;
  char initial = 0;
  if (sex == Sex::Female) initial = 'f';
  if (sex == Sex::Male || sex == Sex::Unknown) initial = 'm';
  const VoiceType voice = GameVoiceType();
  if (!initial || (voice != VoiceType::Official && voice != VoiceType::Localized)) return list;
  if (voice == VoiceType::Official) initial = static_cast<char>(std::toupper(static_cast<unsigned char>(initial)));
  for (const ChatData* entry : Chats().ChatDatas()) {
    if (entry->Type == ChatData::DataType::Sound && entry->Key.front() == initial) list.push_back(entry);
  }
  return list;
}

std::vector<const ChatData*> SoundPlayer::GetEmoticons() {
  PATCHABLE_STATIC(GetEmoticons);
  std::vector<const ChatData*> list;
  for (const ChatData* entry : Chats().ChatDatas()) {
    if (entry->Type == ChatData::DataType::Emoticon) list.push_back(entry);
  }
  return list;
}

Sex SoundPlayer::SexOf(int32_t value) {
  PATCHABLE_STATIC(SexOf, value);
  // Compared rather than cast, so the result is a declared Sex and Prefix accepts it.
  return value == 1 ? Sex::Male : value == 2 ? Sex::Female : Sex::Unknown;
}

}  // namespace qemo
