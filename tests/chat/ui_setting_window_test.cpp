// The settings window from its built-in template: opening it rewrites no setting, a control
// changed before the window has filled itself stores nothing (only the overlays and the
// voice event follow), and after that each change reaches the preference, the overlay, the
// events and the mixer; the sliders keep showing the stored levels.
#include "chat/ui_setting_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "chat/chat_fixture.h"
#include "chat/setting_controller.h"
#include "engine/audio/sound_group.h"
#include "engine/platform/preferences.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/toggle.h"

namespace qemo::test {
namespace {

using engine::AudioMixer;
using engine::GameObject;
using engine::Preferences;
using S = SettingController;

// Collects both window events as text in one list, so a test checks their order as well as their
// content. Each test opens its own window, because some need it before its first step and others
// after it.
class UISettingWindowTest : public ChatTest {
 public:
  UISettingWindowTest() {
    // The bus the sound switch mutes, as a table scene's voices set it up.
    GameObject* voices = runtime.CreateObject("Voices");
    auto* group = voices->AddComponent<engine::SoundGroup>();
    group->Bus = S::SOUND_BUS_NAME;
    group->Sounds = {"m_21"};
    // Off and on again after the fields are set, so that the group is enabled with its bus name
    // and sound already in place.
    voices->SetActive(false);
    voices->SetActive(true);
    voiceSubscription = UISettingWindow::OnSetVoiceType().Subscribe([this](VoiceType type) {
      events.push_back(type == VoiceType::Official ? "voice Official" : "voice Localized");
    });
    handsSubscription = UISettingWindow::OnSetHandsEnable().Subscribe(
        [this](bool on) { events.push_back(on ? "hands on" : "hands off"); });
  }
  // The two events are reached through the class and outlive the fixture. The handlers capture
  // this, so they must be gone before the next test builds its own fixture.
  ~UISettingWindowTest() override {
    UISettingWindow::OnSetVoiceType().Unsubscribe(voiceSubscription);
    UISettingWindow::OnSetHandsEnable().Unsubscribe(handsSubscription);
  }
  // A fresh copy of the template; not started yet unless asked.
  void Open(bool start, bool withHands = true) {
    // The old copy gets a frame to go away before the next one is built, so a test can call Open
    // once per case.
    if (window) {
      runtime.Destroy(window);
      runtime.Step(0.1);
    }
    auto tree = engine::BuiltinResources::FindWindow("SettingWindow");
    ASSERT_TRUE(tree.has_value());
    window = engine::SceneData::Instantiate(*tree, nullptr);
    ASSERT_NE(window, nullptr);
    logic = window->GetComponent<UISettingWindow>();
    ASSERT_NE(logic, nullptr);
    // Cleared before the first step, so the window already fills itself without a hands switch.
    if (!withHands) logic->HandsModel = nullptr;
    if (start) runtime.Step(0.1);
    // Drops what the opening itself reported. With start false nothing has been filled yet, so the
    // events of the first later step are kept for the test.
    events.clear();
  }
  // The path is relative to the window and must exist in the template: the child is used without a
  // null check.
  engine::Toggle* ToggleAt(const std::string& path) { return window->FindChild(path)->GetComponent<engine::Toggle>(); }
  engine::Slider* SliderAt(const std::string& path) { return window->FindChild(path)->GetComponent<engine::Slider>(); }
  // Every stored setting, by key, "-" for one never written.
  static std::string Stored() {
    auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
    auto level = [](float value) {
      char text[32];
      // %g drops trailing zeros, so 0.25f reads "0.25" and 1.0f reads "1", the form the expected
      // strings use.
      std::snprintf(text, sizeof text, "%g", value);
      return std::string(text);
    };
    // Each key is paired with a way to read it. The voice type is read as the raw stored string,
    // so the tests also fix the text it is saved as, such as "Official".
    const std::vector<std::pair<const char*, std::function<std::string()>>> settings = {
        {S::MUSIC_ENABLE_CACHE_KEY, [&] { return flag(S::MusicEnable()); }},
        {S::MUSIC_LEVEL_CACHE_KEY, [&] { return level(S::MusicLevel()); }},
        {S::SOUND_ENABLE_CACHE_KEY, [&] { return flag(S::SoundEnable()); }},
        {S::SOUND_LEVEL_CACHE_KEY, [&] { return level(S::SoundLevel()); }},
        {S::VOICE_TYPE_CACHE_KEY, [] { return Preferences::GetString(S::VOICE_TYPE_CACHE_KEY); }},
        {S::HANDS_MODEL_ENABLE_CACHE_KEY, [&] { return flag(S::HandsModelEnable()); }},
    };
    std::string text;
    for (const auto& [key, read] : settings) {
      // The key is asked for first because the getters return a value even when nothing was
      // stored. Two stored settings give "MusicEnable=false SoundLevel=0.5", in the order of the
      // table above.
      if (Preferences::HasKey(key)) text += (text.empty() ? "" : " ") + std::string(key) + "=" + read();
    }
    return text.empty() ? "-" : text;
  }
  std::string Overlays() const {
    // The space belongs to the second word and stays when it stands alone: sound off by itself
    // gives " sound-off", as the case table expects, and both give "music-off sound-off".
    return std::string(window->FindChild("Music/Off")->ActiveSelf() ? "music-off" : "") +
           (window->FindChild("Sound/Off")->ActiveSelf() ? " sound-off" : "");
  }
  static std::string Mixer() {
    char levels[48];
    std::snprintf(levels, sizeof levels, "music %g sound %g", AudioMixer::PlaylistMasterVolume(), AudioMixer::MasterVolume());
    // Muting and volume are told apart: switching the music off gives "playlists muted music 1
    // sound 1", with the volume still at 1.
    return std::string(AudioMixer::PlaylistsMuted() ? "playlists muted " : "") +
           (AudioMixer::IsBusMuted("Sound") ? "Sound muted " : "") + levels;
  }
  // Reading empties the list, so a second call tells only what happened since the first.
  std::string Events() {
    std::string text;
    for (const auto& e : events) text += (text.empty() ? "" : ", ") + e;
    events.clear();
    return text;
  }

  GameObject* window = nullptr;
  // Belongs to the current window and is replaced with it at each Open, so a pointer kept from
  // before an Open is stale.
  UISettingWindow* logic = nullptr;
  std::vector<std::string> events;
  int voiceSubscription = 0;
  int handsSubscription = 0;
};

TEST_F(UISettingWindowTest, OpeningFillsTheControlsAndStoresNothing) {
  S::SetMusicEnable(false);
  S::SetSoundLevel(0.5f);
  S::SetVoiceType(VoiceType::Official);
  const std::string before = Stored();
  // Opened without a step, so that the events raised while the window fills itself in the next
  // step are still in the list below.
  Open(false);
  runtime.Step(0.1);
  EXPECT_TRUE(logic->HasInit());
  EXPECT_EQ(Stored(), before);
  EXPECT_FALSE(ToggleAt("Music/Switch")->Value());
  // The sound switch was not set above, so this one shows the value used when nothing is stored.
  EXPECT_TRUE(ToggleAt("Sound/Switch")->Value());
  EXPECT_FLOAT_EQ(SliderAt("Sound/Level")->Value(), 0.5f);
  EXPECT_TRUE(ToggleAt("Voice/Putonghua")->Value());
  EXPECT_FALSE(ToggleAt("Voice/Difanghua")->Value());
  EXPECT_EQ(Overlays(), "music-off");
  // The voice event comes with the unchanged type; the hands event only from the player.
  ASSERT_FALSE(events.empty());
  // The number of events is left open; at least one must come, and a hands event or the other
  // voice type among them fails the test.
  for (const std::string& e : events) EXPECT_EQ(e, "voice Official");
}

TEST_F(UISettingWindowTest, EachControlChangeBeforeAndAfterTheWindowFilledItself) {
  struct Case {
    const char* name;
    bool started;
    // Gets the fixture as an argument, since the table's lambdas capture nothing. The fixture's
    // members are public for this: a test body may not reach protected ones through a reference to
    // the base class.
    std::function<void(UISettingWindowTest&)> change;
    const char* stored;
    const char* overlays;
    const char* events;
    const char* mixer;
  };
  // The early cases pair with a started one making the same change. Early, the stored text stays
  // "-" and the mixer stays at 1 and 1, which shows that the window ignores its controls until it
  // is filled.
  const Case cases[] = {
      {"music off, early", false, [](auto& t) { t.ToggleAt("Music/Switch")->Set(false, true); }, "-", "music-off", "",
       "music 1 sound 1"},
      {"music off", true, [](auto& t) { t.ToggleAt("Music/Switch")->Set(false, true); }, "MusicEnable=false",
       "music-off", "", "playlists muted music 1 sound 1"},
      {"sound off", true, [](auto& t) { t.ToggleAt("Sound/Switch")->Set(false, true); }, "SoundEnable=false",
       " sound-off", "", "Sound muted music 1 sound 1"},
      {"music level, early", false, [](auto& t) { t.SliderAt("Music/Level")->SetValue(0.25f); }, "-", "", "",
       "music 1 sound 1"},
      {"music level", true, [](auto& t) { t.SliderAt("Music/Level")->SetValue(0.25f); }, "MusicLevel=0.25", "", "",
       "music 0.25 sound 1"},
      {"sound level", true, [](auto& t) { t.SliderAt("Sound/Level")->SetValue(0.75f); }, "SoundLevel=0.75", "", "",
       "music 1 sound 0.75"},
      // Early, the event still tells the type as stored.
      {"standard speech, early", false, [](auto& t) { t.ToggleAt("Voice/Putonghua")->Set(true, true); }, "-", "",
       "voice Localized, voice Localized", "music 1 sound 1"},
      {"standard speech", true, [](auto& t) { t.ToggleAt("Voice/Putonghua")->Set(true, true); }, "VoiceType=Official",
       "", "voice Official, voice Official", "music 1 sound 1"},
      {"hands off, early", false, [](auto& t) { t.ToggleAt("Hands/Switch")->Set(false, true); }, "-", "", "",
       "music 1 sound 1"},
      {"hands off", true, [](auto& t) { t.ToggleAt("Hands/Switch")->Set(false, true); }, "HandsModelEnable=false", "",
       "hands off", "music 1 sound 1"},
      // A template without the hands switch still tells the tables the stored value.
      {"hands without a switch", true, [](auto& t) { t.logic->SetHands(); }, "-", "", "hands on", "music 1 sound 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings and mixer are cleared before Init and before the new window, so no case starts from
    // values left by the one before it.
    Preferences::DeleteAll();
    AudioMixer::Reset();
    S::Init();
    // The last case is picked out by its name, so renaming it in the table means renaming it here
    // too.
    Open(c.started, std::string(c.name) != "hands without a switch");
    // No step runs between the change and the checks, so each effect has to be there as soon as
    // the control's call returns.
    c.change(*this);
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(Overlays(), c.overlays);
    EXPECT_EQ(Events(), c.events);
    EXPECT_EQ(Mixer(), c.mixer);
  }
}

TEST_F(UISettingWindowTest, TheSlidersKeepShowingTheStoredLevels) {
  Open(true);
  // Set past the slider, directly in the settings. The slider has to pick up 0.4 in the next step
  // without being touched.
  S::SetMusicLevel(0.4f);
  runtime.Step(0.1);
  EXPECT_FLOAT_EQ(SliderAt("Music/Level")->Value(), 0.4f);
  // Moved and stored by the player: the slider stays where it was put.
  SliderAt("Sound/Level")->SetValue(0.2f);
  // A full frame passes, so a slider that fell back to the level from before the move would show
  // here.
  runtime.Step(0.1);
  EXPECT_FLOAT_EQ(SliderAt("Sound/Level")->Value(), 0.2f);
  EXPECT_FLOAT_EQ(S::SoundLevel(), 0.2f);
}

}  // namespace
}  // namespace qemo::test
