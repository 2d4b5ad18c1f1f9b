// The table scene on a board fed by a fake game server: a GameTableData scope holding the
// director, the 3D table built in code, the two cameras, the dice and their mask. What
// the table interface would receive (the table store's keys and the windows the director
// opens) is recorded, as are the actions the client sends, which the fake server answers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board/board_keys.h"
#include "board/board_table_fixture.h"
#include "chat/setting_controller.h"
#include "engine/audio/audio_mixer.h"
#include "engine/input/input.h"
#include "engine/platform/preferences.h"
#include "engine/render/camera.h"
#include "engine/runtime/random.h"
#include "engine/runtime/screen.h"
#include "mahjong/table/game_table_controller.h"
#include "mahjong/table/game_table_data.h"
#include "mahjong/table/select_card.h"
#include "mahjong/table/select_mahjong_controller.h"
#include "mahjong/table/table_builder.h"
#include "mahjong/table/table_dump.h"
#include "ui/binding/store/ui_store.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo::mahjong::test {

using qemo::test::BoardTableTest;

class DirectorTest : public BoardTableTest {
 protected:
  DirectorTest() {
    engine::Random::Seed(20);
    engine::AudioMixer::Clear();
    SelectCard::SetSelectCode(std::nullopt);
    engine::Screen::SetResolution(1920, 1080);
    SettingController::SetVoiceType(VoiceType::Official);  // the voice lines below are the standard ones
    windowHook = UIWindowController::AddOnCreateWindow(
        [this](const UIWindowControllerMessagePtr& m, const UIWindowFinishedCallback& finished) {
          if (finished) created.push_back(finished);
          const JsonValue* data = m->Data.Json();
          std::string shown = "none";
          if (data && data->IsArray()) shown = "[" + std::to_string(data->Array()->size()) + " players]";
          if (data && data->IsObject()) shown = data->Object()->Contains("players") ? "{board}" : "{}";
          windows.push_back(m->Name + " " + shown);
          record.push_back("window " + m->Name + " at " + Clock());
        });
  }
  ~DirectorTest() override {
    UIWindowController::RemoveOnCreateWindow(windowHook);
    engine::Random::SetSource(nullptr);
    engine::Preferences::DeleteKey(SettingController::VOICE_TYPE_CACHE_KEY);
  }

  std::string Clock() const {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", runtime.Time());
    return text;
  }

  // The scene as the built-in "GameTable" lays it out, the keys of the table interface
  // registered through the table store (and the invite button's on the root).
  void BuildScene() {
    sceneRoot = runtime.CreateObject("GameTable");
    auto* scope = sceneRoot->AddComponent<UIStore>();
    scope->StoreName = "GameTableData";
    table = TableBuilder::Build(sceneRoot);
    engine::GameObject* cameras = runtime.CreateObject("Cameras", sceneRoot);
    tableCamera = runtime.CreateObject("TableCamera", cameras)->AddComponent<engine::Camera>();
    handCamera = runtime.CreateObject("HandCamera", cameras)->AddComponent<engine::Camera>();
    handCamera->SetOrthographic(true);
    mask = runtime.CreateObject("DicesMask", sceneRoot);
    timeLabel = runtime.CreateObject("TimeLabel", sceneRoot);
    outAreas = runtime.CreateObject("OutAreas", sceneRoot);
    engine::GameObject* holder = runtime.CreateObject("Director", sceneRoot);
    holder->SetActive(false);
    director = holder->AddComponent<GameTableController>();
    director->TableView = table.view;
    director->TableCamera = tableCamera;
    director->HandCamera = handCamera;
    director->Dices = table.dice;
    director->DicesMask = mask;
    director->TimeLabel = timeLabel;
    director->OutAreas = outAreas;
    holder->SetActive(true);
    holder->AddComponent<SelectMahjongController>();
    // The camera through which the player sees the own hand, set in front of it below
    // the out line once the hand is dealt (AimAtHand).
    pointerCamera = runtime.CreateObject("PointerCamera", cameras)->AddComponent<engine::Camera>();
    pointerCamera->SetOrthographic(true);
    pointerCamera->SetOrthographicSize(0.25f);
    listener = table.view->Player(0)->HandArea->GetComponent<SelectObjectListener>();
    listener->TargetCamera = pointerCamera;
    store = director->Table();
    ASSERT_NE(store, nullptr);
    for (const char* key : {GameTableData::ON_SET_PLAYER_INFO, GameTableData::ON_SEND_CARDS_FINISHED,
                            GameTableData::WIN_PROMPT}) {
      store->RegisterCallBack(&hud, key, [this, key](Store*, ObserverCallbackEventArgs&) {
        record.push_back(std::string(key) + " at " + Clock());
      });
    }
    // The table interface's own board events, which the director does not handle.
    for (const char* key : {BoardKeys::DECIDING, BoardKeys::LOST, BoardKeys::SCORE_CHANGED,
                            BoardKeys::VOTING, BoardKeys::VOTED, BoardKeys::STATE_CHANGED}) {
      Store::Root()->Register(&hud, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        if (std::string(key) == BoardKeys::STATE_CHANGED) return;
        record.push_back(std::string(key) + " " + WriteJson(e.Context.Json()) + " at " + Clock());
      });
    }
    Store::Root()->Register(&hud, GameTableData::ON_SET_INVITE_BUTTON, [this](Store*, ObserverCallbackEventArgs&) {
      record.push_back(std::string(GameTableData::ON_SET_INVITE_BUTTON) + " at " + Clock());
    });
  }

  // Frames of 0.05 s until the board has applied that step and no handler holds it.
  void RunUntilSettled(int step) { BoardTableTest::RunUntilSettled(step, 400, 0.05); }
  void Run(double seconds, double frame = 0.05) {
    for (double t = 0; t < seconds - 1e-9; t += frame) {
      Serve();
      runtime.Step(frame);
    }
  }
  std::string Record() {
    std::string text;
    for (const std::string& line : record) text += line + "\n";
    record.clear();
    return text;
  }
  std::string Dump() { return TableDump::DumpTable(*table.view); }
  static void ExpectNear(engine::Vector3 actual, engine::Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
    EXPECT_NEAR(actual.z, expected.z, 1e-3) << "z";
  }

  // The hand's tiles about 110 pixels above the bottom edge, below the out line.
  void AimAtHand() {
    const engine::Vector3 p = table.view->Player(0)->HandArea->WorldPosition();
    pointerCamera->gameObject()->SetWorldPosition({p.x, p.y + 0.2f, p.z - 1});
  }
  MahjongView* HandTile(int32_t id) {
    for (MahjongView* v : table.view->Player(0)->Mahjongs()) {
      if (v->Data().Id() == id) return v;
    }
    ADD_FAILURE() << "no tile " << id << " in the hand";
    return nullptr;
  }
  engine::Vector2 ScreenOf(MahjongView* tile) {
    const engine::Vector3 s = pointerCamera->WorldToScreenPoint(tile->gameObject()->WorldPosition());
    return {s.x, s.y};
  }
  // A press and release of the mouse at that point, a frame each.
  void Click(engine::Vector2 at) {
    engine::Input::SetMousePosition(at);
    engine::Input::SetMouseButton(0, true);
    runtime.Step(0.05);
    engine::Input::SetMouseButton(0, false);
    runtime.Step(0.05);
  }
  void Tap(int32_t id) {
    if (MahjongView* tile = HandTile(id)) Click(ScreenOf(tile));
  }
  // Presses the tile, moves up to y in a few frames and lets go there.
  void DragTo(int32_t id, float y) {
    MahjongView* tile = HandTile(id);
    if (!tile) return;
    engine::Vector2 at = ScreenOf(tile);
    engine::Input::SetMousePosition(at);
    engine::Input::SetMouseButton(0, true);
    runtime.Step(0.05);
    for (int i = 1; i <= 4; ++i) {
      engine::Input::SetMousePosition({at.x, at.y + (y - at.y) * static_cast<float>(i) / 4});
      runtime.Step(0.05);
    }
    engine::Input::SetMouseButton(0, false);
    runtime.Step(0.05);
  }

  int hud = 0;
  int windowHook = 0;
  std::vector<std::string> windows;
  // What the window controller calls once it has made a window.
  std::vector<UIWindowFinishedCallback> created;
  std::vector<std::string> record;
  engine::GameObject* sceneRoot = nullptr;
  TableBuilder::Table table;
  engine::Camera* tableCamera = nullptr;
  engine::Camera* handCamera = nullptr;
  engine::Camera* pointerCamera = nullptr;
  SelectObjectListener* listener = nullptr;
  engine::GameObject* mask = nullptr;
  engine::GameObject* timeLabel = nullptr;
  engine::GameObject* outAreas = nullptr;
  GameTableController* director = nullptr;
  GameTableData* store = nullptr;
};

}  // namespace qemo::mahjong::test
