// The egg game's windows from their built-in templates over a fake game server: eggs and
// smash buttons against the options, the panel's moves, the buttons' cool-down, the smash
// answer's handling (also without gains, and after the window is gone), the result
// window's timings and places for 1, 10 and 12 gains on the manual clock, the record list
// and the statistics board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/input/input.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/messages.h"
#include "lobby/services/gizmo_controller.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_egg.h"
#include "lobby/windows/ui_get_item_record.h"
#include "lobby/windows/ui_player_rap_egg_info.h"
#include "lobby/windows/ui_smash_egg_records.h"
#include "lobby/windows/ui_smash_egg_result_window.h"
#include "lobby/windows/ui_smash_egg_window.h"
#include "lobby/windows/ui_smash_statistics_board.h"
#include "support/window_test_util.h"

namespace qemo::test {
namespace {

// Three eggs: silver with three options, gold with five, and a kind the client does not know.
constexpr const char* kEggs = R"({"code": 200, "eggs": [
    {"id": 1, "topRewards": [{"icon": "icon_coin", "amount": 200}],
     "times": [{"value": 1, "costs": [{"amount": 10}]}, {"value": 10, "costs": [{"amount": 100}]},
               {"value": 12, "costs": [{"amount": 120}]}]},
    {"id": 2, "topRewards": [{"icon": "icon_coin", "amount": 2000}, {"icon": "icon_luck", "amount": 20}],
     "times": [{"value": 1, "costs": [{"amount": 50}]}, {"value": 2, "costs": [{"amount": 90}]},
               {"value": 3, "costs": [{"amount": 130}]}, {"value": 4, "costs": [{"amount": 170}]},
               {"value": 5, "costs": [{"amount": 200}]}]},
    {"id": 9, "times": []}],
  "statistics": {"times": 4, "pkCard": 1, "cash": 120.5, "luck": 3, "pkCardMax": 1, "cashMax": 80, "luckMax": 2}})";

class UISmashEggTest : public LobbyTest {
 protected:
  UISmashEggTest() {
    GizmoController::Instance();
    UIEgg::ClearSelection();
    UISmashEggRecords::ClaerRecord();
  }
  void Open() {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    Tap("Lobby Root/Menu/Egg");
    Frames(4);
    engine::GameObject* object = WindowObject("SmashEggWindow");
    ASSERT_NE(object, nullptr);
    window = object->GetComponent<UISmashEggWindow>();
    ASSERT_NE(window, nullptr);
    Answer(GizmoController::INIT_EGGS_ROUTE, kEggs);
    Frames(1);
    ASSERT_EQ(window->Eggs().size(), 3u);
  }
  // Per button shown: its label.
  std::vector<std::string> ShownButtons() const {
    std::vector<std::string> shown;
    for (UISmashButton* button : window->Buttons()) {
      if (button->gameObject()->ActiveSelf()) shown.push_back(button->Text->Text());
    }
    return shown;
  }
  float PanelY() const { return window->RapPanel->LocalPosition().y; }

  UISmashEggWindow* window = nullptr;
};

TEST_F(UISmashEggTest, EggsShowTheirKindsAndTheBoardTheStatistics) {
  ASSERT_NO_FATAL_FAILURE(Open());
  std::vector<std::string> sprites;
  for (UIEgg* egg : window->Eggs()) sprites.push_back(egg->EggView->SpriteName());
  EXPECT_EQ(sprites, (std::vector<std::string>{"Egg_Silver", "Egg_Gold", "Egg_Silver"}));
  EXPECT_EQ(window->Eggs()[1]->Award->Items().size(), 2u);
  EXPECT_FALSE(window->Eggs()[1]->Award->gameObject()->ActiveSelf()) << "prizes show with the selection only";
  const UISmashStatisticsBoard* board = window->Board.Get();
  EXPECT_EQ(board->SmashCount->Text() + " " + board->CardCount->Text() + " " + board->CoinCount->Text() + " " +
                board->LuckCount->Text() + " " + board->MaxCard->Text() + " " + board->MaxCoin->Text() + " " +
                board->MaxLuck->Text(),
            "4 1 120.5 3 1 80 2");
  Store::Root()->Do(UISmashStatisticsBoard::ON_UPDATED_BOARD, JsonValue());
  EXPECT_EQ(board->SmashCount->Text() + board->CoinCount->Text() + board->MaxLuck->Text(), "000");
  EXPECT_EQ(Text("UI Root/WindowController/SmashEggWindow/Coins/Count"), "1200");
  Store::Root()->Set(UserController::GOLD_COINS_PATH, nullptr);
  EXPECT_EQ(Text("UI Root/WindowController/SmashEggWindow/Coins/Count"), "0");
}

TEST_F(UISmashEggTest, ButtonsFollowTheSelectedEggsOptionsAndThePanelRisesOnce) {
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(PanelY(), UISmashEggWindow::PANEL_HIDDEN_Y);
  UIEgg* silver = window->Eggs()[0];
  UIEgg* gold = window->Eggs()[1];
  engine::Input::Tap(silver->gameObject());
  Frames(1);
  EXPECT_EQ(ShownButtons(), (std::vector<std::string>{"10金币", "100金币", "120金币"})) << "the surplus button hides";
  EXPECT_TRUE(silver->IsSelected());
  EXPECT_TRUE(silver->Award->gameObject()->ActiveSelf());
  Frames(2);  // 0.25 s: down at the dip
  EXPECT_EQ(PanelY(), UISmashEggWindow::PANEL_DIP_Y);
  Frames(1);
  EXPECT_GT(PanelY(), UISmashEggWindow::PANEL_DIP_Y);
  Frames(2);
  EXPECT_EQ(PanelY(), UISmashEggWindow::PANEL_SHOWN_Y);
  EXPECT_FLOAT_EQ(silver->gameObject()->LocalScale().x, UIEgg::SELECTED_SCALE);

  // The selected egg again: nothing moves.
  engine::Input::Tap(silver->gameObject());
  Frames(1);
  EXPECT_EQ(PanelY(), UISmashEggWindow::PANEL_SHOWN_Y);

  engine::Input::Tap(gold->gameObject());
  Frames(2);
  EXPECT_LT(PanelY(), UISmashEggWindow::PANEL_SHOWN_Y) << "a change dips the panel";
  EXPECT_EQ(ShownButtons(), (std::vector<std::string>{"50金币", "90金币", "130金币", "170金币"}))
      << "options beyond the buttons are dropped";
  EXPECT_FALSE(silver->IsSelected());
  EXPECT_EQ(UIEgg::SelectedEgg(), gold);
  Frames(4);
  EXPECT_FLOAT_EQ(silver->gameObject()->LocalScale().x, 1.0f);
  EXPECT_EQ(PanelY(), UISmashEggWindow::PANEL_SHOWN_Y);

  // The eggs of a second delivery take the place of the first ones.
  engine::SendMessage(window->gameObject(), "SetWindowData", engine::Argument());
  Answer(GizmoController::INIT_EGGS_ROUTE, kEggs);
  Frames(1);
  EXPECT_EQ(window->Eggs().size(), 3u);
  EXPECT_EQ(window->EggContainer->gameObject()->Children().size(), 3u);
  EXPECT_EQ(UIEgg::SelectedEgg(), nullptr) << "the selected egg went with its copy";
}

TEST_F(UISmashEggTest, ASecondTapWithinTheCoolDownSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(Open());
  engine::Input::Tap(window->Eggs()[1]->gameObject());
  Frames(1);
  UISmashButton* button = window->Buttons()[2];
  engine::Input::Tap(button->gameObject());
  Frames(1);
  engine::Input::Tap(button->gameObject());
  Frames(2);  // 0.375 s after the first tap
  EXPECT_EQ(SentOn(GizmoController::SMASH_EGGS_ROUTE), (std::vector<std::string>{R"({"id":2,"times":3})"}));
  Frames(2);  // 0.625 s
  engine::Input::Tap(button->gameObject());
  Frames(1);
  EXPECT_EQ(SentOn(GizmoController::SMASH_EGGS_ROUTE).size(), 2u);
}

TEST_F(UISmashEggTest, SmashAnswersClearTheRecordsTellTheBoardAndOpenTheResultOrRunTheirCommandsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(Open());
  UISmashEggRecords::AddRecord(MakeObject({{"icon", "old"}, {"amount", 1}}));
  engine::Input::Tap(window->Eggs()[1]->gameObject());
  Frames(1);
  engine::Input::Tap(window->Buttons()[0]->gameObject());
  Frames(1);
  // Without gains no result window would run the deferred commands: they run at once.
  Answer(GizmoController::SMASH_EGGS_ROUTE,
         R"({"code": 200, "gains": [], "statistics": {"times": 5}, "syncCmds": [{"type": "probe"}]})");
  Frames(2);
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(UISmashEggRecords::Records()->size(), 0u);
  EXPECT_EQ(window->Board->SmashCount->Text(), "5");
  EXPECT_EQ(WindowObject(UISmashButton::RESULT_WINDOW), nullptr);

  // An answer after the window has gone still opens the result, with the tapped egg's id.
  Frames(4);
  engine::Input::Tap(window->Buttons()[0]->gameObject());
  Frames(1);
  engine::AudioMixer::PlayMusic(UISmashEggWindow::GAME_MUSIC);
  window->gameObject()->GetComponent<UIWindow>()->HideWindow();
  Frames(6);
  ASSERT_EQ(WindowObject("SmashEggWindow"), nullptr);
  EXPECT_EQ(engine::AudioMixer::CurrentMusic(), "SFX_lobby_BGM") << "the lobby's music again";
  probes = 0;
  Answer(GizmoController::SMASH_EGGS_ROUTE,
         R"({"code": 200, "gains": [{"icon": "icon_coin", "amount": 80}], "syncCmds": [{"type": "probe"}]})");
  Frames(2);
  engine::GameObject* result = WindowObject(UISmashButton::RESULT_WINDOW);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(probes, 0) << "held back until the presentation ends";
  EXPECT_EQ(result->GetComponent<UISmashEggResultWindow>()->SkeletonAni->AnimationName(), "jindanDH3");
  Frames(40);  // 5 s
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(WindowObject(UISmashButton::RESULT_WINDOW), nullptr);
}

// The result window alone, its data given at a known moment and the clock stepped by 0.05 s.
class UISmashEggResultTest : public WindowTest {
 protected:
  UISmashEggResultTest() {
    Loom::Instantiate();
    CommandController::Instance()->RegisterProcessor("probe", [this](const JsonObjectPtr&) { ++probes; });
    UISmashEggRecords::ClaerRecord();
    engine::AudioMixer::Clear();
  }
  UISmashEggResultWindow* Show(int gains, int id = 3) {
    const auto tree = engine::BuiltinResources::FindWindow("SmashEggResultWindow");
    EXPECT_TRUE(tree.has_value());
    engine::GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
    auto* window = object->GetComponent<UISmashEggResultWindow>();
    runtime.Step(0.05);
    JsonArrayPtr list = MakeArray();
    for (int i = 0; i < gains; ++i) list->push_back(JsonValue(MakeObject({{"icon", "icon_coin"}, {"amount", i + 1}})));
    window->SetWindowData(engine::Argument(JsonValue(
        MakeObject({{"id", id}, {"gains", JsonValue(list)}, {"syncCmds", ParseJson(R"([{"type": "probe"}])")}}))));
    elapsed = 0;
    return window;
  }
  // Steps of 0.05 s until that long after the data arrived.
  void Until(double seconds) {
    while (elapsed < seconds - 1e-9) {
      runtime.Step(0.05);
      elapsed += 0.05;
    }
  }
  static std::vector<std::string> Places(const UISmashEggResultWindow* window) {
    std::vector<std::string> places;
    for (UIGetItem* cell : window->Items()) {
      const engine::Vector3 at = cell->gameObject()->LocalPosition();
      places.push_back(cell->Count->Text() + "@" + std::to_string(static_cast<int>(at.x)) + "," +
                       std::to_string(static_cast<int>(at.y)));
    }
    return places;
  }

  double elapsed = 0;
  int probes = 0;
};

// Each step of the presentation (a pop, a clear of the cells, their end, the commands) comes
// its time after the one before: a wait ends in the first frame that reaches it, so every
// step may come up to one frame (0.01 s) after its time, and never before.
TEST_F(UISmashEggResultTest, PrizesPopInBatchesOfTenAndTheCommandsRunAtTheEnd) {
  struct Case {
    int gains;
    // "pop", "clear" (the list emptied), "gone" (the shrunk cells destroyed), "commands",
    // each with the seconds since the step before (the data, for the first).
    std::vector<std::pair<std::string, double>> steps;
  };
  auto pops = [](int count) {
    std::vector<std::pair<std::string, double>> steps{{"pop", 1.65}};
    for (int i = 1; i < count; ++i) steps.emplace_back("pop", 0.1);
    return steps;
  };
  auto join = [](std::vector<std::pair<std::string, double>> a, const std::vector<std::pair<std::string, double>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::pair<std::string, double>> end{{"clear", 1}, {"gone", 0.2}, {"commands", 1}};
  const Case cases[] = {
      {1, join(pops(1), end)},
      {10, join(pops(10), end)},
      // The tenth pop's 0.1 s, then the batch's 1 s.
      {12, join(join(pops(10), {{"clear", 1.1}, {"gone", 0.2}, {"pop", 1}, {"pop", 0.1}}), end)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gains) + " gains");
    UISmashEggRecords::ClaerRecord();
    std::vector<std::pair<std::string, double>> seen;
    Store::Root()->Register(this, UISmashEggRecords::ON_ADD_RECORD,
                            [&](Store*, ObserverCallbackEventArgs&) { seen.emplace_back("pop", runtime.Time()); });
    CommandController::Instance()->RegisterProcessor(
        "probe", [&](const JsonObjectPtr&) { seen.emplace_back("commands", runtime.Time()); });
    UISmashEggResultWindow* window = Show(c.gains);
    const double start = runtime.Time();
    EXPECT_TRUE(window->SkeletonAni->gameObject()->ActiveSelf());
    EXPECT_EQ(window->SkeletonAni->AnimationName(), "yudanDH3");
    EXPECT_EQ(engine::AudioMixer::Count(UISmashEggResultWindow::SMASH_SOUND), 1);
    engine::AudioMixer::Clear();
    size_t cells = 0;
    size_t children = 0;
    for (int frame = 0; frame < 900 && (seen.empty() || seen.back().first != "commands"); ++frame) {
      runtime.Step(0.01);
      if (window->Items().size() < cells) seen.emplace_back("clear", runtime.Time());
      cells = window->Items().size();
      const size_t now = window->Container->Children().size();
      if (now == 0 && children > 0) seen.emplace_back("gone", runtime.Time());
      children = now;
    }
    ASSERT_EQ(seen.size(), c.steps.size());
    double before = start;
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i) + " " + c.steps[i].first);
      EXPECT_EQ(seen[i].first, c.steps[i].first);
      const double due = before + c.steps[i].second;
      EXPECT_GE(seen[i].second, due - 1e-6);
      EXPECT_LE(seen[i].second, due + 0.01 + 1e-6);
      before = seen[i].second;
    }
    EXPECT_FALSE(window->SkeletonAni->gameObject()->ActiveSelf());
    EXPECT_EQ(UISmashEggRecords::Records()->size(), static_cast<size_t>(c.gains));
    Store::Root()->Unregister(this);
    Until(elapsed + 1);
  }
}

TEST_F(UISmashEggResultTest, TheEleventhPrizeTakesTheFirstPlaceAfterTheClear) {
  UISmashEggResultWindow* window = Show(12, 2);
  EXPECT_EQ(window->SkeletonAni->AnimationName(), "jindanDH3");
  Until(2.6);
  const std::vector<std::string> places = Places(window);
  ASSERT_EQ(places.size(), 10u);
  EXPECT_EQ(places[0], "1@0,0");
  EXPECT_EQ(places[4], "5@600,0");
  EXPECT_EQ(places[5], "6@0,-170");
  EXPECT_EQ(places[9], "10@600,-170");
  EXPECT_FLOAT_EQ(window->Items()[0]->gameObject()->LocalScale().x, 1.0f);
  EXPECT_LT(window->Items()[9]->gameObject()->LocalScale().x, 1.0f) << "the newest is still popping";
  Until(5.0);
  EXPECT_EQ(Places(window), (std::vector<std::string>{"11@0,0", "12@150,0"}));
}

TEST_F(UISmashEggResultTest, AnUnknownKindKeepsTheTemplatesAnimation) {
  UISmashEggResultWindow* window = Show(1, 7);
  EXPECT_EQ(window->SkeletonAni->AnimationName(), "idle");
  EXPECT_EQ(std::string(UISmashEggResultWindow::AnimationOf(1)), "yindanDH3");
}

// The record list against the process's records: rows numbered from 1 in popping order, as
// many as fit plus two, records made while no list was enabled shown when one is.
TEST_F(UISmashEggResultTest, TheRecordListShowsTheRecordsOfTheLastSmash) {
  UISmashEggRecords::AddRecord(MakeObject({{"icon", "icon_coin"}, {"amount", 5}}));
  const auto tree = engine::BuiltinResources::FindWindow("SmashEggWindow");
  ASSERT_TRUE(tree.has_value());
  engine::GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
  runtime.Step(0.05);
  const auto found = object->GetComponentsInChildren<UISmashEggRecords>(true);
  ASSERT_EQ(found.size(), 1u);
  UISmashEggRecords* records = found[0];
  ASSERT_EQ(records->Items().size(), 1u) << "added while no list was enabled";
  for (int i = 0; i < 9; ++i) UISmashEggRecords::AddRecord(MakeObject({{"icon", "icon_luck"}, {"amount", 10 + i}}));
  runtime.Step(0.05);
  // A 200-high list of 40-high rows: 5 + 2.
  const std::vector<UIGetItemRecord*> rows = records->Items();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0]->Index->Text() + " " + rows[0]->Count->Text() + " " + rows[0]->Icon->SpriteName(), "1 5 icon_coin");
  EXPECT_EQ(rows[6]->Index->Text() + " " + rows[6]->Count->Text(), "7 15");
  EXPECT_EQ(records->Datas()->size(), 10u);
  EXPECT_EQ(records->Container->RealItemCount(), 10);
  UISmashEggRecords::ClaerRecord();
  EXPECT_EQ(records->Items().size(), 0u);
  EXPECT_EQ(records->Container->RealItemCount(), 0);
}

// The egg leaderboard's row: out of rank and below the top three without the portrait, the
// top three (or every row with ShowAvatar) with the rank sprite and the portrait.
TEST_F(UISmashEggResultTest, TheEggLeaderboardRowShowsThePortraitBesideTheTopThree) {
  const auto tree = engine::BuiltinResources::FindWindow("SmashEggWindow");
  ASSERT_TRUE(tree.has_value());
  engine::GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
  runtime.Step(0.05);
  auto* row = object->GetComponent<UISmashEggWindow>()->RnakingList->MyInfo.Get();
  auto* info = dynamic_cast<UIPlayerRapEggInfo*>(row);
  ASSERT_NE(info, nullptr);
  struct Case {
    const char* row;
    bool showAvatar;
    const char* expected;  // index, icon (or "-"), portrait shown, Info's x, name, score
  };
  const Case cases[] = {
      {R"({"number": 0, "nickname": "A", "score": 12.5})", false, "未入榜 - hidden -60 A 12.5"},
      {R"({"number": 2, "nickname": "B", "score": 300, "avatar": ""})", false, "2 Rank_2 shown 0 B 300"},
      {R"({"number": 4, "nickname": "C", "score": 7})", false, "4 - hidden -60 C 7"},
      {R"({"number": 4, "nickname": "C", "score": 7})", true, "4 Rank_4 shown 0 C 7"},
      {R"({"number": 99999999999, "nickname": "D"})", false, "未入榜 - hidden -60 D 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    info->ShowAvatar = c.showAvatar;
    info->SetData(nullptr, ParseJsonObject(c.row));
    const std::string icon = info->Icon->gameObject()->ActiveSelf() ? info->Icon->SpriteName() : "-";
    EXPECT_EQ(info->Index->Text() + " " + icon + " " + (info->Avatar->gameObject()->ActiveSelf() ? "shown" : "hidden") +
                  " " + std::to_string(static_cast<int>(info->Info->LocalPosition().x)) + " " + info->Name->Text() +
                  " " + info->Score->Text(),
              c.expected);
  }
}

}  // namespace
}  // namespace qemo::test
