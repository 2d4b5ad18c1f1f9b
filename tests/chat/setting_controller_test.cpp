// The player's settings: their first-run values, what each control change stores and does
// to the mixer, Init applying what is stored, the voice type kept by name, the voice-set
// switch and the two interface sounds.
#include "chat/setting_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chat/chat_fixture.h"
#include "chat/sound_switch.h"
#include "chat/ui_play_sound_on_click.h"
#include "chat/ui_play_sound_on_enable.h"
#include "chat/ui_setting_window.h"
#include "engine/audio/sound_group.h"
#include "engine/input/input.h"
#include "engine/platform/preferences.h"

namespace qemo::test {
namespace {

using engine::AudioMixer;
using engine::GameObject;
using engine::Preferences;
using engine::SoundGroup;
using S = SettingController;

class SettingControllerTest : public ChatTest {
 protected:
  // Each sound belongs to one bus, so a test can tell from a sound's name which bus let it
  // through. Sounds in no group are on no bus.
  SettingControllerTest() {
    // The mixer's set-up, as a table scene has it: voices, table sounds, and a bus the
    // sound switch leaves alone.
    Group("Voices", "Sound", {"m_21"});
    Group("Table", "Sound2", {"PlayDice"});
    Group("Alerts", "Other", {"Thunder"});
  }
  // Switching the object off and on again makes the group start up once more, now with its bus and
  // sounds filled in; at AddComponent both were still empty.
  SoundGroup* Group(const std::string& name, const std::string& bus, std::vector<std::string> sounds) {
    GameObject* object = runtime.CreateObject(name);
    auto* group = object->AddComponent<SoundGroup>();
    group->Bus = bus;
    group->Sounds = std::move(sounds);
    object->SetActive(false);  // fields first, as scene data sets them
    object->SetActive(true);
    return group;
  }
  // "name:heard" for each sound played since the last call.
  std::string Heard() {
    std::string text;
    for (const engine::PlayedSound& s : AudioMixer::Played()) {
      text += (text.empty() ? "" : " ") + s.name + (s.heard ? ":heard" : ":silent");
    }
    // Without this the next call would report the same sounds again, and an expected empty text
    // could not show that nothing was played.
    AudioMixer::Clear();
    return text;
  }
  // Puts the mixer's whole state into one line, so a case also notices a change it did not expect.
  // A bus is named only while muted, and %g shortens the levels: 1.0f reads "1" and 0.3f reads
  // "0.3".
  std::string Mixer() {
    char levels[64];
    std::snprintf(levels, sizeof levels, "music %g sound %g", AudioMixer::PlaylistMasterVolume(),
                  AudioMixer::MasterVolume());
    return std::string(AudioMixer::PlaylistsMuted() ? "playlists muted " : "playlists on ") +
           (AudioMixer::IsBusMuted("Sound") ? "Sound muted " : "") +
           (AudioMixer::IsBusMuted("Sound2") ? "Sound2 muted " : "") +
           (AudioMixer::IsBusMuted("Other") ? "Other muted " : "") + levels;
  }
};

// The fixture deletes all preferences beforehand, so the getters have nothing stored to read and
// must answer with their defaults. Init then has to leave the mixer fully on with those same
// values.
TEST_F(SettingControllerTest, AFirstRunHasEverythingOnAtFullLevelInTheLocalVoice) {
  EXPECT_TRUE(S::MusicEnable());
  EXPECT_TRUE(S::SoundEnable());
  EXPECT_FLOAT_EQ(S::MusicLevel(), 1.0f);
  EXPECT_FLOAT_EQ(S::SoundLevel(), 1.0f);
  EXPECT_EQ(S::VoiceType(), VoiceType::Localized);
  EXPECT_TRUE(S::VibrationEnable());
  EXPECT_TRUE(S::HandsModelEnable());
  S::Init();
  EXPECT_EQ(Mixer(), "playlists on music 1 sound 1");
}

TEST_F(SettingControllerTest, EachControlStoresItsValueAndAppliesWhatIsStored) {
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* key;
    const char* stored;  // the preference as text
    const char* mixer;
  };
  // The cases build on each other and must stay in this order: the mixer text of each row includes
  // what earlier rows left, such as music 0.25 from the second row on. The levels 0.25 and 0.5 are
  // exact in binary, so they print without rounding.
  const std::vector<Case> cases = {
      {"music off", [] { S::SetMusicEnable(false); }, S::MUSIC_ENABLE_CACHE_KEY, "0",
       "playlists muted music 1 sound 1"},
      // A level set while the music is off changes the volume; the playlists stay muted.
      {"music level while off", [] { S::SetMusicLevel(0.25f); }, S::MUSIC_LEVEL_CACHE_KEY, "0.25",
       "playlists muted music 0.25 sound 1"},
      {"music on", [] { S::SetMusicEnable(true); }, S::MUSIC_ENABLE_CACHE_KEY, "1", "playlists on music 0.25 sound 1"},
      {"sound off", [] { S::SetSoundEnable(false); }, S::SOUND_ENABLE_CACHE_KEY, "0",
       "playlists on Sound muted Sound2 muted music 0.25 sound 1"},
      {"sound level", [] { S::SetSoundLevel(0.5f); }, S::SOUND_LEVEL_CACHE_KEY, "0.5",
       "playlists on Sound muted Sound2 muted music 0.25 sound 0.5"},
      {"sound on", [] { S::SetSoundEnable(true); }, S::SOUND_ENABLE_CACHE_KEY, "1", "playlists on music 0.25 sound 0.5"},
      // Stored only.
      {"vibration", [] { S::SetVibrationEnable(false); }, S::VIBRATION_ENABLE_CACHE_KEY, "0",
       "playlists on music 0.25 sound 0.5"},
      {"hands", [] { S::SetHandsModelEnable(false); }, S::HANDS_MODEL_ENABLE_CACHE_KEY, "0",
       "playlists on music 0.25 sound 0.5"},
      {"voice", [] { S::SetVoiceType(VoiceType::Official); }, S::VOICE_TYPE_CACHE_KEY, "Official",
       "playlists on music 0.25 sound 0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // Each preference is read back by the kind it was stored as: the voice type as text, a key
    // containing "Level" as a float, the rest as integers. The default of -1 keeps a missing
    // switch from passing as a stored 0.
    const std::string stored = std::string(c.key) == S::VOICE_TYPE_CACHE_KEY ? Preferences::GetString(c.key)
                               : std::string(c.key).find("Level") != std::string::npos
                                   ? (std::ostringstream() << Preferences::GetFloat(c.key)).str()
                                   : std::to_string(Preferences::GetInt(c.key, -1));
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(Mixer(), c.mixer);
  }
  EXPECT_EQ(S::VoiceType(), VoiceType::Official);
  EXPECT_FALSE(S::VibrationEnable());
  EXPECT_FALSE(S::HandsModelEnable());
}

TEST_F(SettingControllerTest, InitAppliesTheStoredValuesToAMixerSetUpAnew) {
  // The preferences are written directly, past the setters, so the mixer knows nothing of them
  // until Init runs.
  Preferences::SetInt(S::MUSIC_ENABLE_CACHE_KEY, 0);
  Preferences::SetFloat(S::MUSIC_LEVEL_CACHE_KEY, 0.3f);
  Preferences::SetInt(S::SOUND_ENABLE_CACHE_KEY, 0);
  Preferences::SetFloat(S::SOUND_LEVEL_CACHE_KEY, 0.4f);
  S::Init();
  EXPECT_EQ(Mixer(), "playlists muted Sound muted Sound2 muted music 0.3 sound 0.4");
  // The next scene's mixer starts unmuted; applying again restores the player's values.
  AudioMixer::Reset();
  // Shows that the reset really lost the values; otherwise the second Init could pass without
  // doing anything.
  EXPECT_EQ(Mixer(), "playlists on music 1 sound 1");
  S::Init();
  EXPECT_EQ(Mixer(), "playlists muted Sound muted Sound2 muted music 0.3 sound 0.4");
}

TEST_F(SettingControllerTest, SoundOffSilencesOnlyItsBusesAndThePlaySoundBehaviours) {
  GameObject* button = runtime.CreateObject("Button");
  button->AddComponent<UIPlaySoundOnClick>()->SoundName = "Thunder";
  GameObject* popup = runtime.CreateObject("Popup");
  // Off before the component is added, so that the popup's sound waits until the test shows the
  // popup and the name is set by then.
  popup->SetActive(false);
  popup->AddComponent<UIPlaySoundOnEnable>()->SoundName = "Thunder";

  S::SetSoundEnable(false);
  AudioMixer::Play("m_21");
  AudioMixer::Play("PlayDice");
  AudioMixer::Play("Thunder");
  AudioMixer::Play("Unlisted");
  // Thunder is on a bus that the switch does not mute and Unlisted is in no group, so both are
  // still heard.
  EXPECT_EQ(Heard(), "m_21:silent PlayDice:silent Thunder:heard Unlisted:heard");
  engine::Input::Click(button);
  popup->SetActive(true);
  // Thunder's own bus is open, as the line above shows, so an empty list means the two behaviours
  // looked at the setting and never asked the mixer to play. A muted sound would appear as
  // "Thunder:silent".
  EXPECT_EQ(Heard(), "");

  S::SetSoundEnable(true);
  engine::Input::Click(button);
  // The popup has been active since the silent attempt; only a fresh change from off to on
  // triggers its sound.
  popup->SetActive(false);
  popup->SetActive(true);
  EXPECT_EQ(Heard(), "Thunder:heard Thunder:heard");
  // Level 0 silences without muting: sound is still enabled, yet the voice is not heard.
  S::SetSoundLevel(0);
  AudioMixer::Play("m_21");
  EXPECT_EQ(Heard(), "m_21:silent");
}

TEST_F(SettingControllerTest, TheVoiceTypeIsKeptByNameAndAnUnknownNameIsTheLocalVoice) {
  S::SetVoiceType(VoiceType::Official);
  EXPECT_EQ(Preferences::GetString(S::VOICE_TYPE_CACHE_KEY), "Official");
  EXPECT_EQ(S::VoiceType(), VoiceType::Official);
  S::SetVoiceType(VoiceType::Localized);
  EXPECT_EQ(Preferences::GetString(S::VOICE_TYPE_CACHE_KEY), "Localized");
  // None of these is a known name. "1" is among them to show that a number in text form is not
  // taken as an enum value.
  for (const char* broken : {"Mandarin", "1", ""}) {
    Preferences::SetString(S::VOICE_TYPE_CACHE_KEY, broken);
    EXPECT_EQ(S::VoiceType(), VoiceType::Localized) << broken;
  }
  // The same key holding an integer instead of text must also end at the default.
  Preferences::SetInt(S::VOICE_TYPE_CACHE_KEY, 0);
  EXPECT_EQ(S::VoiceType(), VoiceType::Localized);
}

TEST_F(SettingControllerTest, TheSoundSwitchKeepsOnlyTheChosenVoiceSetAvailable) {
  GameObject* voices = runtime.CreateObject("VoiceSets");
  // The parent stays off while the children, the switch and the groups are put together, so
  // nothing starts up with empty fields. Turning it on later starts them all complete.
  voices->SetActive(false);
  GameObject* official = runtime.CreateObject("Official", voices);
  GameObject* localized = runtime.CreateObject("Localized", voices);
  auto* switcher = voices->AddComponent<SoundSwitch>();
  switcher->Official = official;
  switcher->Localized = localized;
  // No off-and-on as in Group() is needed here, since the parent is still inactive when the group
  // is added.
  auto set = [](GameObject* object, std::vector<std::string> sounds) {
    auto* group = object->AddComponent<SoundGroup>();
    group->Bus = "Sound";
    group->Sounds = std::move(sounds);
  };
  set(official, {"m_chat_5"});
  set(localized, {"m_chat_local_5"});
  // Plays both sets' sounds and reads the outcome in one go. The sound of a set that is switched
  // off still reaches the played list, but as silent.
  auto available = [&] {
    AudioMixer::Play("m_chat_5");
    AudioMixer::Play("m_chat_local_5");
    return Heard();
  };

  // Stored before the switch is active, so the first activation has to read the setting itself; no
  // notice reaches it.
  S::SetVoiceType(VoiceType::Official);
  voices->SetActive(true);
  EXPECT_EQ(available(), "m_chat_5:heard m_chat_local_5:silent");
  // While active it follows the settings window.
  UISettingWindow::SetVoiceType(VoiceType::Localized);
  EXPECT_EQ(available(), "m_chat_5:silent m_chat_local_5:heard");
  // Changed while inactive: the switch shows the stored type when it comes back.
  voices->SetActive(false);
  // The switch is inactive and does not hear this change, so Official keeps its own flag off until
  // the parent returns. ActiveSelf looks at that flag alone; the parent being off does not affect
  // it.
  UISettingWindow::SetVoiceType(VoiceType::Official);
  EXPECT_FALSE(official->ActiveSelf());
  voices->SetActive(true);
  EXPECT_TRUE(official->ActiveSelf());
  EXPECT_FALSE(localized->ActiveSelf());
  EXPECT_EQ(available(), "m_chat_5:heard m_chat_local_5:silent");
  voices->SetActive(false);
  // The listener list is reached through the class, not an object, so a switch that stayed
  // subscribed after being turned off could still be called later.
  EXPECT_EQ(UISettingWindow::OnSetVoiceType().Count(), 0u);
}

}  // namespace
}  // namespace qemo::test
