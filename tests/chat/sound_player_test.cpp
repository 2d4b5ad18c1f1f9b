// The spoken names of tiles, meld calls and poker calls by the speaker's sex and the
// viewer's voice type, and the quick-chat table: its entries, their order, what a phrase
// plays for each voice type and which lists the chat window gets.
#include "chat/sound_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/chat_fixture.h"
#include "chat/setting_controller.h"
#include "mahjong/rules/card.h"

namespace qemo::test {
namespace {

using engine::AudioMixer;
using engine::LogLevel;
using mahjong::Card;
using Op = SoundPlayer::MahjongOperation;

using SoundPlayerTest = ChatTest;

// Joins the keys in list order with single spaces, so one string comparison checks the members,
// their order and their number together. An empty list gives an empty string.
std::string Keys(const std::vector<const ChatData*>& entries) {
  std::string text;
  for (const ChatData* entry : entries) text += (text.empty() ? "" : " ") + entry->Key;
  return text;
}

// Each row holds one call and the exact sound name it must produce. The card names leave out the
// last digit of the card number: 215 is heard as 21 and 411 as 41. An unknown sex speaks as a
// male. A value outside the enum gives no name at all, yet the localized voice still adds its
// ending, hence "_local". AnGang shares the sound of Gang, and Zimo that of Hu.
TEST_F(SoundPlayerTest, SpokenNamesFollowTheSpeakersSexAndTheViewersVoice) {
  struct Case {
    VoiceType voice;
    // Deferred as a function because the voice type must be set and the mixer emptied before the
    // call is made.
    std::function<void()> speak;
    const char* name;
  };
  const VoiceType O = VoiceType::Official;
  const VoiceType L = VoiceType::Localized;
  const std::vector<Case> cases = {
      {O, [] { SoundPlayer::ReadCard(Card(215), Sex::Male); }, "m_21"},
      {L, [] { SoundPlayer::ReadCard(Card(215), Sex::Male); }, "m_21_local"},
      {O, [] { SoundPlayer::ReadCard(Card(215), Sex::Female); }, "f_21"},
      {L, [] { SoundPlayer::ReadCard(Card(411), Sex::Unknown); }, "m_41_local"},
      {O, [] { SoundPlayer::ReadCard(Card(215), static_cast<Sex>(7)); }, ""},
      {L, [] { SoundPlayer::ReadCard(Card(215), static_cast<Sex>(7)); }, "_local"},
      {O, [] { SoundPlayer::ReadOperation(Op::Chi, Sex::Female, 0); }, "f_chi"},
      {L, [] { SoundPlayer::ReadOperation(Op::Peng, Sex::Male, 0); }, "m_peng_local"},
      {O, [] { SoundPlayer::ReadOperation(Op::Gang, Sex::Unknown, 0); }, "m_gang"},
      {L, [] { SoundPlayer::ReadOperation(Op::Hu, Sex::Female, 0); }, "f_hu_local"},
      {O, [] { SoundPlayer::ReadOperation(Op::AnGang, Sex::Male, 0); }, "m_gang"},
      {O, [] { SoundPlayer::ReadOperation(Op::Zimo, Sex::Female, 0); }, "f_hu"},
      // The poker calls have one voice only and keep their capitals.
      {L, [] { SoundPlayer::SyCall(208, Sex::Unknown); }, "m_ShuiYu"},
      {O, [] { SoundPlayer::SyCall(101, Sex::Female); }, "f_KaiPai"},
      {L, [] { SoundPlayer::SyCall(203, Sex::Male); }, "m_ZhuangTouXiang"},
      {O, [] { SoundPlayer::SyCall(207, Sex::Female); }, "f_ZouBuXin"},
      {O, [] { SoundPlayer::SyCall(0, Sex::Male); }, "m_"},
  };
  // The mixer is emptied for each row since PlayedNames would otherwise still hold the sounds of
  // the rows before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingController::SetVoiceType(c.voice);
    AudioMixer::Clear();
    c.speak();
    EXPECT_EQ(AudioMixer::PlayedNames(), c.name);
  }
}

// No voice type is set here, which is what makes the first check one of the default. The delay
// handed to ReadOperation must reach the mixer unchanged. SexOf turns the number 7 into Unknown,
// so it is then spoken as male, unlike the raw cast of 7 in the table above, which matches no sex.
TEST_F(SoundPlayerTest, AMeldCallWaitsItsDelayAndAnUnsetVoiceIsTheLocalOne) {
  EXPECT_EQ(SoundPlayer::GameVoiceType(), VoiceType::Localized);
  SoundPlayer::ReadOperation(Op::Hu, Sex::Female, 0.57f);
  // Stops the test here if nothing was played, because the next lines index the first element.
  ASSERT_EQ(AudioMixer::Played().size(), 1u);
  EXPECT_EQ(AudioMixer::Played()[0].name, "f_hu_local");
  EXPECT_FLOAT_EQ(AudioMixer::Played()[0].delay, 0.57f);
  EXPECT_EQ(SoundPlayer::SexOf(2), Sex::Female);
  EXPECT_EQ(SoundPlayer::SexOf(7), Sex::Unknown);
}

// Four groups of 11 phrases and 20 emoticons make the 64 entries. The phrase numbers skip 8 and
// 12, so they must not be taken for positions: M13 is the eleventh entry.
TEST_F(SoundPlayerTest, TheQuickChatTableHoldsItsEntriesInOrder) {
  const std::vector<const ChatData*>& all = SoundPlayer::Chats().ChatDatas();
  ASSERT_EQ(all.size(), 64u);
  const std::string numbers = "1 2 3 4 5 6 7 9 10 11 13";
  std::string expected;
  for (const char* group : {"M", "F", "m", "f"}) {
    for (const char* n : {"1", "2", "3", "4", "5", "6", "7", "9", "10", "11", "13"}) {
      expected += (expected.empty() ? "" : " ") + std::string(group) + n;
    }
  }
  // The phrases are already in the string, so each emoticon can bring its own leading space.
  for (int i = 1; i <= 20; ++i) expected += " E" + std::to_string(i);
  EXPECT_EQ(Keys(all), expected);

  struct Entry {
    const char* key;
    const char* sound;
    const char* text;
  };
  // The number in a key is not always the number in its sound: m13 and f13 play local sound 12,
  // while M13 plays 13. A sound name therefore can't be built from the key alone. M13 and m13
  // carry the same text.
  for (const Entry& e : std::vector<Entry>{
           {"M1", "m_chat_1", "大家好，初次见面，还请多多关照，一起发财！"},
           {"m13", "m_chat_local_12", "你们搞来搞去还让不让我打牌啊？"},
           {"M13", "m_chat_13", "你们搞来搞去还让不让我打牌啊？"},
           {"f13", "f_chat_local_12", "哎呀，你们怎么忍心就让我酱油啦！"},
           {"F11", "f_chat_11", "哎呀，你们就不能打个来碰下么？对子都快发霉了！"},
           {"m5", "m_chat_local_5", "4G不行就还wifi喽，有个好网络才能赢得多！"},
       }) {
    SCOPED_TRACE(e.key);
    const ChatData* entry = SoundPlayer::Chats().Find(e.key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Type, ChatData::DataType::Sound);
    EXPECT_EQ(entry->SoundName, e.sound);
    EXPECT_EQ(entry->Text, e.text);
    EXPECT_EQ(entry->SpriteName, "");
  }
  const ChatData* e3 = SoundPlayer::Chats().Find("E3");
  ASSERT_NE(e3, nullptr);
  EXPECT_EQ(e3->Type, ChatData::DataType::Emoticon);
  EXPECT_EQ(e3->SpriteName, "confused");
  EXPECT_EQ(SoundPlayer::Chats().Find("E20")->SpriteName, "vomit");
  EXPECT_TRUE(e3->Text.empty() && e3->SoundName.empty());
}

// Uses a map of its own, so the shared table is left as it is. The second add changes nothing in
// the stored entry and logs one error.
TEST_F(SoundPlayerTest, AKeyAddedTwiceKeepsTheFirstEntry) {
  SoundPlayer::ChatMap map;
  map.AddChatData({"K", ChatData::DataType::Sound, "first", "s1", ""});
  map.AddChatData({"K", ChatData::DataType::Sound, "second", "s2", ""});
  ASSERT_EQ(map.ChatDatas().size(), 1u);
  EXPECT_EQ(map.Find("K")->Text, "first");
  EXPECT_EQ(log.Count(LogLevel::Error, "！！！"), 1u);
}

// A capital key belongs to the official voice and a small one to the localized voice. PlayChat
// looks for the counterpart that fits the viewer: M13 sent to a localized viewer plays and returns
// m13. An emoticon is returned but plays nothing, and a key outside the table, such as M8, returns
// null.
TEST_F(SoundPlayerTest, APhraseIsHeardInTheViewersVoiceWithTheSameText) {
  struct Case {
    VoiceType voice;
    const char* key;
    const char* played;  // "" plays nothing
    const char* returned;  // nullptr returns none
  };
  for (const Case& c : std::vector<Case>{
           {VoiceType::Localized, "M13", "m_chat_local_12", "m13"},
           {VoiceType::Official, "m13", "m_chat_13", "M13"},
           {VoiceType::Official, "M5", "m_chat_5", "M5"},
           {VoiceType::Localized, "f2", "f_chat_local_2", "f2"},
           {VoiceType::Official, "E3", "", "E3"},
           {VoiceType::Localized, "M8", "", nullptr},
           {VoiceType::Localized, "nothing", "", nullptr},
       }) {
    SCOPED_TRACE(c.key);
    SettingController::SetVoiceType(c.voice);
    AudioMixer::Clear();
    const ChatData* entry = SoundPlayer::PlayChat(c.key);
    EXPECT_EQ(AudioMixer::PlayedNames(), c.played);
    // Rows that expect null end here, before the entry is read.
    if (!c.returned) {
      EXPECT_EQ(entry, nullptr);
      continue;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Key, c.returned);
    // Compared with the entry of the key that was sent, since the switch of voice must not change
    // the words on screen.
    EXPECT_EQ(entry->Text, SoundPlayer::Chats().Find(c.key)->Text);
  }
}

// The lists are asked for again after the voice type changes, so they have to follow the current
// setting. Unknown gets the male list, and a value outside the enum gets an empty one.
TEST_F(SoundPlayerTest, TheWindowListsFollowTheSexAndTheVoiceType) {
  SettingController::SetVoiceType(VoiceType::Official);
  EXPECT_EQ(Keys(SoundPlayer::GetSoundsBySex(Sex::Male)), "M1 M2 M3 M4 M5 M6 M7 M9 M10 M11 M13");
  EXPECT_EQ(Keys(SoundPlayer::GetSoundsBySex(Sex::Unknown)), Keys(SoundPlayer::GetSoundsBySex(Sex::Male)));
  EXPECT_EQ(Keys(SoundPlayer::GetSoundsBySex(Sex::Female)), "F1 F2 F3 F4 F5 F6 F7 F9 F10 F11 F13");
  EXPECT_EQ(Keys(SoundPlayer::GetSoundsBySex(static_cast<Sex>(3))), "");
  SettingController::SetVoiceType(VoiceType::Localized);
  EXPECT_EQ(Keys(SoundPlayer::GetSoundsBySex(Sex::Female)), "f1 f2 f3 f4 f5 f6 f7 f9 f10 f11 f13");
  EXPECT_EQ(Keys(SoundPlayer::GetSoundsBySex(Sex::Unknown)), "m1 m2 m3 m4 m5 m6 m7 m9 m10 m11 m13");
  EXPECT_EQ(SoundPlayer::GetEmoticons().size(), 20u);
  EXPECT_EQ(SoundPlayer::GetEmoticons().front()->Key, "E1");
  EXPECT_EQ(SoundPlayer::GetEmoticons().back()->Key, "E20");
}

}  // namespace
}  // namespace qemo::test
