// The calls of "大话水鱼" on the real board: what each button sends by the addressed seat's
// call, which buttons the viewing player and the banker are offered, and each seat's
// effect and voice (the banker's answers in the banker's voice).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/log.h"
#include "engine/widgets/label.h"
#include "poker/shuiyu/poker_table_fixture.h"
#include "poker/shuiyu/ui_sy_dialogue_button.h"
#include "poker/shuiyu/ui_sy_dialogue_button_controller.h"
#include "poker/shuiyu/ui_sy_dialogue_state_shower.h"
#include "store/store.h"
#include "store/store_path.h"

namespace qemo::poker::test {
namespace {

using S = SyDialogueState;
using B = UISyDialogueButton::SyDialogueButtonType;

class SyCallsDialogueTest : public PokerTableTest {
 protected:
  SyCallsDialogueTest() { Listen(StorePath::BOARD_DO); }

  // Seats 0..3 are uids 9, 5, 7, 3 (sexes 1, 2, 1, 2); the banker is the dealer's seat.
  void Calls(const std::string& game, int dealerUid, const std::string& values, int state = 31,
             const std::string& roles = "0000") {
    const int uids[] = {9, 5, 7, 3};
    std::vector<std::string> lists;
    size_t from = 0;
    for (int i = 0; i < 4; ++i) {
      const size_t bar = values.find('|', from);
      lists.push_back(values.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      from = bar == std::string::npos ? values.size() : bar + 1;
    }
    std::string players = "[";
    for (int i = 0; i < 4; ++i) {
      players += std::string(i ? ", " : "") + R"({"uid": )" + std::to_string(uids[i]) +
                 R"(, "status": {"role": )" + roles.substr(static_cast<size_t>(i), 1) +
                 R"(, "takenOver": 0, "values": [)" + lists[static_cast<size_t>(i)] + "]}}";
    }
    players += "]";
    if (!tabled) {
      Table(R"([{"id": 1, "uid": 7, "sex": 1}, {"id": 2, "uid": 3, "sex": 2}, {"id": 3, "uid": 9, "sex": 1},
                {"id": 4, "uid": 5, "sex": 2}])",
            players, state);
      tabled = true;
    }
    Store::Root()->Set(StorePath::BOARD_CONFIG,
                       ParseJson(R"({"strData": [{"key": "game", "values": [")" + game + R"("]}]})"));
    Later(R"("commons": {"round": 3, "dealerUid": )" + std::to_string(dealerUid) +
          R"(}, "controls": {"playingState": )" + std::to_string(state) + R"(}, "players": )" + players);
  }
  // The calls asked for since the last call, without their identities.
  std::string Sent() {
    std::string text;
    for (const std::string& e : events) {
      if (!e.starts_with(StorePath::BOARD_DO)) continue;
      std::string action = e.substr(std::string(StorePath::BOARD_DO).size() + 1);
      const size_t identity = action.find(R"("identity":)");
      if (identity != std::string::npos) action.erase(identity, action.find(',', identity) + 1 - identity);
      text += (text.empty() ? "" : " | ") + action;
    }
    events.clear();
    return text;
  }
  engine::GameObject* Button(const std::string& name, engine::GameObject* parent) {
    engine::GameObject* button = runtime.CreateObject(name, parent);
    runtime.CreateObject("Label", button)->AddComponent<engine::Label>()->SetText(name);
    button->SetActive(false);  // as the scene has them
    return button;
  }
  // The controller with its five buttons and the banker's three pairs, hidden.
  void MakeController() {
    engine::GameObject* root = runtime.CreateObject("Calls");
    buttons = root->AddComponent<UISyDialogueButtonController>();
    buttons->ShowCardsButton = Button("Show", root);
    buttons->HideCardsButton = Button("Hide", root);
    buttons->AlwaysDontBelieveButton = Button("Never", root);
    buttons->Believe = Button("Believe", root);
    buttons->DontBelieve = Button("DontBelieve", root);
    for (int k = 0; k < 3; ++k) {
      buttons->KillButton.push_back({Button("Kill" + std::to_string(k), root)});
      buttons->PassButton.push_back({Button("Pass" + std::to_string(k), root)});
    }
    root->SetActive(false);
    root->SetActive(true);
  }
  // The buttons shown, in the order own five, then kill and pass of each pair.
  std::string Offered() {
    std::string text;
    auto add = [&text](const engine::Handle<engine::GameObject>& b) {
      if (b && b->ActiveSelf()) {
        text += (text.empty() ? "" : " ") + b->Name();
        const auto labels = b->GetComponentsInChildren<engine::Label>(true);
        if (b->Name().starts_with("Kill") || b->Name().starts_with("Pass")) text += "=" + labels.front()->Text();
      }
    };
    for (auto* b : {&buttons->ShowCardsButton, &buttons->HideCardsButton, &buttons->AlwaysDontBelieveButton,
                    &buttons->Believe, &buttons->DontBelieve}) {
      add(*b);
    }
    for (size_t k = 0; k < 3; ++k) {
      add(buttons->KillButton[k].target);
      add(buttons->PassButton[k].target);
    }
    return text;
  }

  bool tabled = false;
  UISyDialogueButtonController* buttons = nullptr;
};

TEST_F(SyCallsDialogueTest, AButtonSendsItsCallOrTheAnswerToTheAddressedSeatsCall) {
  struct Case {
    B type;
    S state;
    int value;  // -1: no "value"
  };
  const Case cases[] = {
      {B::ShowCard, S::Start, 101},         {B::ShowCard, S::Kill, 101},
      {B::HideCard, S::Pass, 102},          {B::AlwaysDontBelieve, S::HideCard, 201},
      {B::Positive, S::ShowCard, 103},      {B::Negative, S::ShowCard, 104},
      {B::Positive, S::HideCard, 202},      {B::Negative, S::HideCard, 203},
      {B::Positive, S::Kill, 204},          {B::Negative, S::Kill, 205},
      {B::Positive, S::Pass, 206},          {B::Negative, S::Pass, 207},
      {B::Positive, S::Start, -1},          {B::Negative, S::AlwaysDontBelieve, -1},
      {B::Positive, S::Shuiyu, -1},
  };
  for (const Case& c : cases) {
    const std::optional<int32_t> value = UISyDialogueButton::ValueOf(c.type, c.state);
    EXPECT_EQ(value.value_or(-1), c.value) << static_cast<int>(c.type) << " on " << static_cast<int>(c.state);
  }
  // Through the board: the banker's kill for seat 2, which showed its cards, and an answer
  // to a seat with no call to answer.
  Calls("dhsy", 9, "||101|");
  auto* kill = runtime.CreateObject("Kill")->AddComponent<UISyDialogueButton>();
  kill->ButtonType = B::Positive;
  kill->Index = 2;
  kill->OnClick();
  kill->Index = 1;
  kill->OnClick();
  EXPECT_EQ(Sent(), R"({"type":"call","action":{"uid":7,"value":103}} | {"type":"call","action":{"uid":5}})");
}

TEST_F(SyCallsDialogueTest, TheButtonsOfferedFollowTheCallsOfEverySeat) {
  struct Case {
    int dealer;         // the banker's uid
    const char* calls;  // each seat's calls, "|" between seats
    const char* roles;
    const char* offered;
  };
  const Case cases[] = {
      {5, "|||", "0000", "Show Hide Never"},
      {5, "101|||", "0000", ""},
      {5, "101,103|||", "0000", "Believe DontBelieve"},
      {5, "101,104|||", "0000", "Believe DontBelieve"},
      {5, "102,202|||", "0000", ""},
      {5, "101,103,204|||", "0000", ""},
      {5, "|||", "1000", ""},  // a watcher gets nothing
      // The banker (seat 0): a pair for every playing seat that showed or hid its cards.
      {9, "|101|102|201", "0000", "Kill0=杀 Pass0=走过 Kill1=开 Pass1=投降"},
      {9, "|101|102|", "0010", "Kill0=杀 Pass0=走过"},
      {9, "|101,103|202|", "0000", ""},
  };
  MakeController();
  for (const Case& c : cases) {
    Calls("dhsy", c.dealer, c.calls, 31, c.roles);
    Store::Root()->Do(UISyDialogueButtonController::UpdateButtonsState);  // as the seats' showers do
    EXPECT_EQ(Offered(), c.offered) << c.calls << " roles " << c.roles;
  }
  Calls("dhsy", 5, "|||", 10);  // leaving the calls hides them all, in "dhsy" without a call change
  EXPECT_EQ(Offered(), "");
}

// In the classic game a state change does not refresh the buttons; a call change does.
TEST_F(SyCallsDialogueTest, TheClassicGameRefreshesOnCallsOnly) {
  Calls("sy", 5, "|||", 10);
  MakeController();
  Calls("sy", 5, "|||", 31);
  EXPECT_EQ(Offered(), "");  // the state alone
  Store::Root()->Do(UISyDialogueButtonController::UpdateButtonsState);
  EXPECT_EQ(Offered(), "Show Hide Never");
}

TEST_F(SyCallsDialogueTest, AShowerShowsAndSpeaksEachSeatsLastCall) {
  Calls("dhsy", 5, "|||");  // the banker is seat 1, a woman
  engine::GameObject* root = runtime.CreateObject("Shower");
  root->SetActive(false);
  auto* shower = root->AddComponent<UISyDialogueStateShower>();
  shower->Index = 2;  // uid 7, a man
  for (S state : {S::ShowCard, S::HideCard, S::Kill, S::Pass, S::AlwaysDontBelieve, S::Open, S::BelieveKill}) {
    engine::GameObject* effect = runtime.CreateObject("Effect" + std::to_string(static_cast<int>(state)), root);
    shower->Effects.push_back({state, effect});
  }
  int updates = 0;
  Store::Root()->Register(this, UISyDialogueButtonController::UpdateButtonsState,
                          [&updates](Store*, ObserverCallbackEventArgs&) { ++updates; });
  root->SetActive(true);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(shower->CurrentSignal(), nullptr);

  struct Case {
    const char* calls;
    const char* effect;  // "" for none shown
    const char* voice;   // "" for none
  };
  const Case cases[] = {
      {"101", "Effect101", "m_KaiPai"},
      {"101,103", "Effect103", "f_Sha"},  // the banker's answer in the banker's voice
      {"101,103,204", "Effect204", "m_ShaXin"},
      {"102,203", "", ""},  // no effect for 203: logged, silent
      {"102,208", "", "m_ShuiYu"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    engine::AudioMixer::Clear();
    Calls("dhsy", 5, std::string("||") + c.calls + "|");
    engine::GameObject* shown = nullptr;
    for (engine::GameObject* child : root->Children()) {
      if (child->ActiveSelf()) shown = child;
    }
    EXPECT_EQ(shown ? shown->Name() : "", c.effect) << c.calls;
    EXPECT_EQ(engine::AudioMixer::PlayedNames(), c.voice) << c.calls;
  }
  EXPECT_GE(updates, 6);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Has not fond Signal:Surrender"), 1u);

  // Without a banker the answer is spoken as Unknown, a man's voice.
  engine::AudioMixer::Clear();
  shower->SetState(S::Pass);
  Store::Root()->Set(StorePath::BOARD_PLAYERS + std::string("[1].isBanker"), false);
  shower->SetState(S::Kill);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, UISyDialogueStateShower::NO_BANKER), 1u);
  EXPECT_NE(engine::AudioMixer::PlayedNames().find("m_Sha"), std::string::npos);
  Store::Root()->Unregister(this);
}

}  // namespace
}  // namespace qemo::poker::test
