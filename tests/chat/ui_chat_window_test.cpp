// The quick-chat window from its template: the lists for the viewer's sex and voice type,
// left-out keys, a click sending its key, and the window closing on the viewer's own entry.
#include "chat/ui_chat_window.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board_keys.h"
#include "chat/chat_fixture.h"
#include "chat/setting_controller.h"
#include "core/json.h"
#include "engine/input/input.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "store/loom.h"
#include "ui/windows/controller/ui_window.h"

namespace qemo::test {
namespace {

// Runs the real window template against the global store: Open sets the players the window reads,
// and the helpers read its grids back as keys, texts or sprite names. What a click sends through
// EMOTE collects in sent.
class UIChatWindowTest : public ChatTest {
 protected:
  UIChatWindowTest() {
    Loom::Instantiate();
    Store::Root()->Register(this, BoardKeys::EMOTE, [this](Store*, ObserverCallbackEventArgs& e) {
      sent += (sent.empty() ? "" : " ") + WriteJson(e.Context.Json());
    });
  }
  // The root store outlives the test, and the observer captures this, so it must be unregistered
  // here; the players are cleared so that the next test does not start with them.
  ~UIChatWindowTest() override {
    Store::Root()->Unregister(this);
    Store::Root()->Set("board.players", JsonValue());
  }
  UIChatWindow* Open(const std::string& players) {
    Store::Root()->Set("board.players", ParseJson(players));
    const auto tree = engine::BuiltinResources::FindWindow("ChatWindow");
    EXPECT_TRUE(tree.has_value());
    // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value, so
    // a missing template returns null here and the callers assert on it.
    if (!tree) return nullptr;
    engine::GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
    runtime.Step(0.02);
    return object ? object->GetComponent<UIChatWindow>() : nullptr;
  }
  // The active buttons under the grid: their label texts or sprite names.
  static std::vector<UIChatButton*> Buttons(engine::Grid* grid) {
    std::vector<UIChatButton*> list;
    for (engine::GameObject* child : grid->gameObject()->Children()) {
      // Inactive children and those without a button are passed over, so indexes and counts refer
      // to what the window shows.
      if (auto* button = child->GetComponent<UIChatButton>(); button && child->ActiveSelf()) list.push_back(button);
    }
    return list;
  }
  static std::string Keys(engine::Grid* grid) {
    std::string text;
    for (UIChatButton* b : Buttons(grid)) text += (text.empty() ? "" : " ") + b->Data()->Key;
    return text;
  }
  static std::string Shown(UIChatButton* button) {
    engine::GameObject* view = button->View.Get();
    // A phrase's view carries a label and an emoticon's a sprite; the label is tried first.
    if (auto* label = view->GetComponent<engine::Label>()) return label->Text();
    return view->GetComponent<engine::Sprite>()->SpriteName();
  }

  std::string sent;
};

// The key's letter carries both choices: sex 2 gives F, while 1, a missing sex and the unknown 5
// give M; the localized voice makes it lower case. The numbers skip 8 and 12, which leaves 11
// phrases.
TEST_F(UIChatWindowTest, TheListsFollowTheViewersSexAndVoiceType) {
  struct Case {
    const char* players;
    VoiceType voice;
    const char* phrases;
  };
  for (const Case& c : std::vector<Case>{
           {R"([{"uid": 9, "sex": 1}])", VoiceType::Localized, "m1 m2 m3 m4 m5 m6 m7 m9 m10 m11 m13"},
           {R"([{"uid": 9}])", VoiceType::Localized, "m1 m2 m3 m4 m5 m6 m7 m9 m10 m11 m13"},
           {R"([{"uid": 9, "sex": 2}])", VoiceType::Official, "F1 F2 F3 F4 F5 F6 F7 F9 F10 F11 F13"},
           {R"([{"uid": 9, "sex": 5}])", VoiceType::Official, "M1 M2 M3 M4 M5 M6 M7 M9 M10 M11 M13"},
       }) {
    SCOPED_TRACE(c.players);
    SettingController::SetVoiceType(c.voice);
    UIChatWindow* window = Open(c.players);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Keys(window->Container.Get()), c.phrases);
    // The emoticons depend on neither sex nor voice: the same 20 in each case, with "love" at
    // index 7.
    EXPECT_EQ(Buttons(window->EmoticonsContainer.Get()).size(), 20u);
    EXPECT_EQ(Shown(Buttons(window->EmoticonsContainer.Get())[7]), "love");
    runtime.Destroy(window->gameObject());
    runtime.Step(0.02);
  }
}

TEST_F(UIChatWindowTest, ShowingTheWindowAgainKeepsItsListsAndLeftOutKeysStayOut) {
  UIChatWindow* window = Open(R"([{"uid": 9, "sex": 1}])");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Shown(Buttons(window->Container.Get())[0]), "大家好，初次见面，还请多多关照，一起发财！");
  // Built once: a voice change and a second showing do not rebuild it.
  SettingController::SetVoiceType(VoiceType::Official);
  // The phrases would now start with "M1" if showing the window again rebuilt them, and 22 buttons
  // would mean they had been added a second time.
  window->gameObject()->SetActive(false);
  window->gameObject()->SetActive(true);
  runtime.Step(0.02);
  EXPECT_EQ(Buttons(window->Container.Get()).size(), 11u);
  EXPECT_EQ(Buttons(window->Container.Get())[0]->Data()->Key, "m1");

  // A copy whose template leaves keys out.
  auto tree = engine::BuiltinResources::FindWindow("ChatWindow");
  ASSERT_TRUE(tree.has_value());
  engine::GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
  // No frame has run since the copy was made, and it stays inactive while IgnoreKeys is set, so
  // its lists are built with the keys already left out.
  object->SetActive(false);
  auto* other = object->GetComponent<UIChatWindow>();
  other->IgnoreKeys = {"M2", "M13", "E1"};
  object->SetActive(true);
  runtime.Step(0.02);
  // Upper case, since this copy is built after the change to the official voice. Two of the 11
  // phrases and one of the 20 emoticons are gone, and E2 moves up to the first place.
  EXPECT_EQ(Keys(other->Container.Get()), "M1 M3 M4 M5 M6 M7 M9 M10 M11");
  EXPECT_EQ(Buttons(other->EmoticonsContainer.Get()).size(), 19u);
  EXPECT_EQ(Buttons(other->EmoticonsContainer.Get())[0]->Data()->Key, "E2");
}

TEST_F(UIChatWindowTest, AClickSendsTheKeyAndTheViewersOwnEntryClosesTheWindow) {
  UIChatWindow* window = Open(R"([{"uid": 9, "sex": 1}, {"uid": 5}, {"uid": 7}])");
  ASSERT_NE(window, nullptr);
  auto* ui = window->gameObject()->GetComponent<UIWindow>();
  ui->SetCurrentWindowState(UIWindowState::Show);
  runtime.Step(0.5);
  // Index 4 is the fifth phrase, m5, and index 2 the third emoticon, E3; the numbers match the
  // keys because nothing is left out before them.
  ASSERT_TRUE(engine::Input::Click(Buttons(window->Container.Get())[4]->gameObject()));
  ASSERT_TRUE(engine::Input::Click(Buttons(window->EmoticonsContainer.Get())[2]->gameObject()));
  EXPECT_EQ(sent, R"({"key":"m5"} {"key":"E3"})");
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "Emote key:m5"), 1u);

  // Another seat's entry leaves the window open; the viewer's own closes it.
  Store::Root()->Do(BoardKeys::EMOTED, ParseJson(R"({"index": 2, "key": "m5"})"));
  // Index 2 is uid 7; the viewer, uid 9, sits at index 0.
  EXPECT_EQ(ui->CurrentWindowState(), UIWindowState::Show);
  Store::Root()->Do(BoardKeys::EMOTED, ParseJson(R"({"index": 0, "key": "m5"})"));
  EXPECT_EQ(ui->CurrentWindowState(), UIWindowState::Hide);
  // Hidden, it no longer listens.
  runtime.Step(0.5);
  // The state is put back to Show before the object goes inactive, so that a Hide afterwards could
  // come from nothing but the entry.
  ui->SetCurrentWindowState(UIWindowState::Show);
  window->gameObject()->SetActive(false);
  Store::Root()->Do(BoardKeys::EMOTED, ParseJson(R"({"index": 0, "key": "m5"})"));
  EXPECT_EQ(ui->CurrentWindowState(), UIWindowState::Show);
}

}  // namespace
}  // namespace qemo::test
