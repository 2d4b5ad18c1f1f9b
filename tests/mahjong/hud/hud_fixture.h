// The table's display over a board fed by a fake game server: the display's tree of the
// built-in scene "GameTable" over a 3D table built in code. The fixture stands in for the table
// director: it initiates the board (the table store's "OnInited") and does the director's
// keys when a test asks. Seats: uids 9 (the viewer, seat 0), 5, 7, 3.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_keys.h"
#include "board/board_table_fixture.h"
#include "content/navigation.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/audio/audio_mixer.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/dump_tree.h"
#include "engine/widgets/label.h"
#include "mahjong/hud/ui_game_player.h"
#include "mahjong/hud/ui_game_table.h"
#include "mahjong/hud/ui_mahjong_action_board.h"
#include "mahjong/hud/ui_player_info.h"
#include "mahjong/hud/ui_prompt_panel.h"
#include "mahjong/hud/ui_waiting_panel.h"
#include "mahjong/table/game_table_data.h"
#include "mahjong/table/table_builder.h"
#include "ui/binding/store/ui_store_button.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo::mahjong::test {

using qemo::test::BoardTableTest;

class HudTest : public BoardTableTest {
 protected:
  // A private room of four by default.
  static constexpr const char* PRIVATE_CONFIG =
      R"("config": {"intData": [{"key": "roomType", "values": [1]}, {"key": "maxPlayers", "values": [4]}]})";
  static constexpr const char* GOLD_CONFIG =
      R"("config": {"intData": [{"key": "roomType", "values": [2]}, {"key": "maxPlayers", "values": [4]},
                                {"key": "baseScore", "values": [10]}, {"key": "phjp", "values": [1]}]})";

  HudTest() {
    Navigation::Instance()->Set("navigation.sceneContexts.Main", MakeObject({{"sceneId", "qemo"}}));
    engine::AudioMixer::Clear();
    Store::Root()->Register(&declares, BoardKeys::DECLARE, [this](Store*, ObserverCallbackEventArgs& e) {
      declared.push_back(WriteJson(e.Context.Json()));
    });
    for (const char* key : {BoardKeys::TAKE_OVER, BoardKeys::ADD_ROBOT, BoardKeys::UPDATE_ROBOT,
                            BoardKeys::GET_ROUNDS}) {
      Store::Root()->Register(&declares, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        asked.push_back(std::string(key) + " " + WriteJson(e.Context.Json()));
      });
    }
  }
  // Records every window asked for, "name data"; a vote window is answered with `window`.
  void RecordWindows() {
    windowHandler = UIWindowController::AddOnCreateWindow(
        [this](const UIWindowControllerMessagePtr& m, const UIWindowFinishedCallback& finished) {
          windows.push_back(m->Name + " " + (m->Data.Json() ? WriteJson(*m->Data.Json()) : std::string("none")));
          if (finished && voteWindow) finished(voteWindow);
        });
  }
  ~HudTest() override {
    // Actions still waiting for the server are answered, so none outlives the test.
    Serve();
    runtime.Step(0.125);
    if (windowHandler) UIWindowController::RemoveOnCreateWindow(windowHandler);
    Store::Root()->Unregister(&declares);
    Store::Root()->Unregister(&director);
  }
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Online()); }

  // The display and the 3D table, before any table message.
  void Build() {
    table = TableBuilder::Build(nullptr);
    // The display's tree from the built-in table scene, under a bare root of the scene's
    // name (its references are read from there), without the scene's table store.
    const auto scene = engine::BuiltinResources::FindScene("GameTable");
    ASSERT_TRUE(scene.has_value());
    JsonObjectPtr tree;
    for (const JsonValue& child : *JsonUtil::GetArray((*JsonUtil::GetArray(scene->Object(), "roots"))[0].Object(), "children")) {
      if (JsonUtil::Get<std::string>(child.Object(), "name") == "MahjongTableHud") tree = child.Object();
    }
    ASSERT_NE(tree, nullptr);
    sceneRoot = engine::SceneData::Instantiate(MakeObject({{"name", "GameTable"}, {"children", MakeArray({tree})}}), nullptr);
    ASSERT_NE(sceneRoot, nullptr);
    root = sceneRoot->FindChild("MahjongTableHud");
    ASSERT_NE(root, nullptr);
    hud = root->GetComponent<UIGameTable>();
    ASSERT_NE(hud, nullptr);
    hud->TableView = table.view;
    // The ready and invite buttons do the table store's commands.
    ASSERT_NE(Find("GameRoot/Buttons/Ready")->GetComponent<UIStoreButton>(), nullptr);
    runtime.Step(0.125);
  }
  // The director arrives: it asks for the board, and its answer sets "OnInited".
  void DirectorArrives() {
    Store::Initiate(&director, BoardKeys::BOARD,
                    [](Store*, ObserverCallbackEventArgs&) { Store::Root()->Set(GameTableData::ON_INITED, true); });
    runtime.Step(0.125);
  }
  // The first message of a room with these members (config, controls, ...).
  // Also a later room's first message (the push counts go on).
  void Seated(const std::string& config, const std::string& controls, const std::string& extra = "",
              const std::string& id = "r1") {
    Update(std::string(R"({"init": true, "id": ")") + id + "\", " + Counts(next, next - 1) + ", " + SEATS + ", " +
           COMMONS + ", " + config + ", " + controls + (extra.empty() ? "" : ", " + extra) + "}");
    ++next;
  }
  // The director's key on the table store (the root here).
  void Director(const char* key) {
    Store::Root()->Do(key);
    runtime.Step(0.125);
  }
  // Frames of 0.125 s; the fake server answers every table action with code 200.
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.125) {
      Serve();
      runtime.Step(0.125);
    }
  }
  engine::GameObject* Find(const std::string& path) const { return root->FindChild(path); }
  bool Shown(const std::string& path) const {
    engine::GameObject* o = Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->ActiveInHierarchy();
  }
  std::string Text(const std::string& path) const {
    engine::GameObject* o = Find(path);
    engine::Label* label = o ? o->GetComponent<engine::Label>() : nullptr;
    EXPECT_NE(label, nullptr) << path;
    return label ? label->Text() : "<none>";
  }
  UIMahjongActionBoard& Board() const { return *hud->ActionBoard.Get(); }
  UIGamePlayer& Seat(int i) const { return *hud->GamePlayer[static_cast<size_t>(i)].Get(); }
  UIPlayerInfo& Info(int i) const { return *Seat(i).PlayerInfo.Get(); }
  std::string SeatPath(int i) const { return "GameRoot/Seats/Seat" + std::to_string(i); }
  std::vector<std::string> Declared() { return std::exchange(declared, {}); }
  std::vector<std::string> Asked() { return std::exchange(asked, {}); }

  int windowHandler = 0;
  std::vector<std::string> windows;
  UIWindow* voteWindow = nullptr;
  int director = 0;
  int declares = 0;
  TableBuilder::Table table;
  engine::GameObject* sceneRoot = nullptr;
  engine::GameObject* root = nullptr;
  UIGameTable* hud = nullptr;
  std::vector<std::string> declared;
  std::vector<std::string> asked;
};

}  // namespace qemo::mahjong::test
