// The display in the built-in table scene: under the table store, over the director's 3D
// table, answering the director's keys while a recorded round is replayed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/board_tree.h"
#include "engine/resources/builtin_resources.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/random.h"
#include "engine/widgets/dump_tree.h"
#include "engine/widgets/label.h"
#include "mahjong/hud/ui_game_table.h"
#include "mahjong/hud/ui_mahjong_action_board.h"
#include "mahjong/hud/ui_result_window.h"
#include "mahjong/table/game_table_controller.h"
#include "mahjong/table/game_table_data.h"
#include "mahjong/table/hands_model_setter.h"
#include "mahjong/table/hands_on_out_card.h"
#include "mahjong/table/select_card.h"
#include "mahjong/table/select_mahjong_controller.h"
#include "mahjong/table/table_scene_builder.h"
#include "ui/binding/store/ui_store_button.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo::mahjong::test {
namespace {

const std::vector<std::string> kRound = {
    R"({"init": true, "id": "r1",
        "seats": [{"id": 1, "uid": 7}, {"id": 2, "uid": 3}, {"id": 3, "uid": 9, "nickname": "me"}, {"id": 4, "uid": 5}],
        "commons": {"round": 3, "maxRound": 8, "maxCards": 136, "dealerUid": 9, "dices": [3, 4]},
        "controls": {"playingState": 20, "cardsLeft": 83},
        "players": [{"uid": 9, "cards": [111, 112, 131, 132, 133, 141, 151, 161, 171, 181, 191, 211, 221]},
                    {"uid": 5, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                    {"uid": 7, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                    {"uid": 3, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}]})",
    R"({"players": [{"uid": 9, "drawingCards": [134]}], "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 82}})",
    R"({"players": [{"uid": 9, "lastCards": [134]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 82}})",
    R"({"players": [{"uid": 5, "drawingCards": [0]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 81}})",
    R"({"players": [{"uid": 5, "lastCards": [114]}], "controls": {"playingState": 30, "playingUid": 0, "cardsLeft": 81}})",
    R"({"players": [{"uid": 9, "fixedCardGroups": [{"id": 3, "type": 201, "card": 114, "cards": [111, 112, 114], "senderUid": 5}]}],
        "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 81}})",
};

class TableSceneTest : public qemo::test::BoardTest {
 protected:
  TableSceneTest() {
    engine::Random::Seed(23);
    SelectCard::SetSelectCode(std::nullopt);
    {
      // Scene data names these classes only by name: this links them in.
      TableSceneBuilder builder;
      HandsOnOutCard hands;
      HandsModelSetter setter;
      SelectMahjongController select;
      UIStoreButton button;
    }
    engine::BuiltinResources::Add(engine::ResourceKind::Scene, "Loading", ParseJson(R"({"roots": []})"));
    NoTable();
  }
  ~TableSceneTest() override {
    engine::BuiltinResources::Reset();
    engine::Random::SetSource(nullptr);
  }
  UIGameTable* Hud() const {
    engine::GameObject* object = runtime.Find("GameTable/MahjongTableHud");
    return object ? object->GetComponent<UIGameTable>() : nullptr;
  }
  std::string Text(const std::string& path) const {
    engine::GameObject* object = runtime.Find("GameTable/MahjongTableHud/" + path);
    engine::Label* label = object ? object->GetComponent<engine::Label>() : nullptr;
    return label ? label->Text() : "<none>";
  }
};

TEST_F(TableSceneTest, TheDisplayFollowsAReplayedRoundOverTheDirectorsTable) {
  auto messages = MakeArray();
  for (const std::string& m : kRound) messages->push_back(ParseJson(m));
  board->Replay(messages, 9);
  for (int i = 0; i < 40 && !Hud(); ++i) runtime.Step(0.05);
  UIGameTable* hud = Hud();
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(hud->Table(), nullptr);
  engine::GameObject* director = runtime.Find("GameTable/Director");
  ASSERT_NE(director, nullptr);
  EXPECT_EQ(hud->View(), director->GetComponent<GameTableController>()->TableView.Get());

  for (int i = 0; i < 2000; ++i) {
    if (BoardTree::StepIndex() + 1 == BoardTree::StepCount() && !board->Events().StepProcessing()) break;
    runtime.Step(0.05);
  }
  ASSERT_EQ(BoardTree::StepIndex() + 1, BoardTree::StepCount());
  EXPECT_TRUE(runtime.Find("GameTable/MahjongTableHud/GameRoot")->ActiveSelf());
  EXPECT_EQ(Text("GameRoot/Header/RoomID"), "房间号：r1");
  EXPECT_EQ(Text("GameRoot/Header/Round"), "3/8");  // the director's "OnSetPlayerInfo"
  EXPECT_EQ(Text("GameRoot/Header/Remain"), "81");
  EXPECT_TRUE(hud->HasSentCards);                   // its "OnSendCardsFinished"
  EXPECT_EQ(Text("GameRoot/Seats/Seat0/Info/Name").empty(), false);
  // The pung's effect on the viewer's seat; in a replay nothing is declared.
  EXPECT_TRUE(runtime.Find("GameTable/MahjongTableHud/GameRoot/Seats/Seat0/Effects/Peng")->ActiveSelf());
  for (const auto& line : log.Lines()) {
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  }
  const std::string dump = engine::DumpTree();
  EXPECT_NE(dump.find("MahjongTableHud"), std::string::npos);
  EXPECT_NE(dump.find("TableView"), std::string::npos);
}

// The round's windows open in the table scene, inside its store's scope, so that what their
// buttons do on "their store" (reset the table, get ready) reaches the table store.
TEST_F(TableSceneTest, WindowsOpenAtTheTableInsideTheTableStoresScope) {
  auto messages = MakeArray();
  for (const std::string& m : kRound) messages->push_back(ParseJson(m));
  board->Replay(messages, 9);
  for (int i = 0; i < 40 && !Hud(); ++i) runtime.Step(0.05);
  ASSERT_NE(Hud(), nullptr);
  UIWindowController::CreateWindow("ResultWindow", UIWindowState::Show, UIWindowController::DataOf(BoardTree::Board()));
  for (int i = 0; i < 10; ++i) runtime.Step(0.05);
  engine::GameObject* window = runtime.Find("GameTable/UI Root/WindowController/ResultWindow");
  ASSERT_NE(window, nullptr);
  auto* result = window->GetComponent<UIResultWindow>();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetStore(), Hud()->Table());
  EXPECT_NE(dynamic_cast<GameTableData*>(result->GetStore()), nullptr);
}

}  // namespace
}  // namespace qemo::mahjong::test
