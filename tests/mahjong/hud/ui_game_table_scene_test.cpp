// The display in the built-in table scene: under the table store, over the director's 3D
// table, answering the director's keys while a recorded round is replayed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/board_tree.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/resources/builtin_resources.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/random.h"
#include "engine/widgets/dump_tree.h"
#include "engine/input/input.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "mahjong/hud/ui_game_table.h"
#include "mahjong/hud/ui_mahjong_action_board.h"
#include "mahjong/hud/ui_replay_panel.h"
#include "mahjong/hud/ui_result_window.h"
#include "mahjong/table/game_table_controller.h"
#include "mahjong/table/game_table_data.h"
#include "mahjong/table/hands_model_setter.h"
#include "mahjong/table/hands_on_out_card.h"
#include "mahjong/table/select_card.h"
#include "mahjong/table/select_mahjong_controller.h"
#include "mahjong/table/table_dump.h"
#include "mahjong/table/table_scene_builder.h"
#include "mahjong/table/mahjong_table_view.h"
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
  ASSERT_NE(director->GetComponent<GameTableController>(), nullptr);
  EXPECT_EQ(hud->View(), director->GetComponent<GameTableController>()->TableView.Get());

  for (int i = 0; i < 2000; ++i) {
    if (BoardTree::StepIndex() + 1 == BoardTree::StepCount() && !board->Events().StepProcessing()) break;
    runtime.Step(0.05);
  }
  ASSERT_EQ(BoardTree::StepIndex() + 1, BoardTree::StepCount());
  engine::GameObject* gameRoot = runtime.Find("GameTable/MahjongTableHud/GameRoot");
  ASSERT_NE(gameRoot, nullptr);
  EXPECT_TRUE(gameRoot->ActiveSelf());
  EXPECT_EQ(Text("GameRoot/Header/RoomID"), "房间号：r1");
  EXPECT_EQ(Text("GameRoot/Header/Round"), "3/8");  // the director's "OnSetPlayerInfo"
  EXPECT_EQ(Text("GameRoot/Header/Remain"), "81");
  EXPECT_TRUE(hud->HasSentCards);                   // its "OnSendCardsFinished"
  EXPECT_EQ(Text("GameRoot/Seats/Seat0/Info/Name").empty(), false);
  // The pung's effect on the viewer's seat; in a replay nothing is declared.
  engine::GameObject* pung = runtime.Find("GameTable/MahjongTableHud/GameRoot/Seats/Seat0/Effects/Peng");
  ASSERT_NE(pung, nullptr);
  EXPECT_TRUE(pung->ActiveSelf());
  for (const auto& line : log.Lines()) {
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  }
  const std::string dump = engine::DumpTree();
  EXPECT_NE(dump.find("MahjongTableHud"), std::string::npos);
  EXPECT_NE(dump.find("TableView"), std::string::npos);
}

// The replay controls stand in for the playing ones while the board is a replay, and steer
// the director: the speed in turn x2, x4, x0.5, x1, and play and pause.
TEST_F(TableSceneTest, TheReplayControlsSteerTheDirectorsReplay) {
  auto messages = MakeArray();
  for (const std::string& m : kRound) messages->push_back(ParseJson(m));
  board->Replay(messages, 9);
  for (int i = 0; i < 40 && !Hud(); ++i) runtime.Step(0.05);
  ASSERT_NE(Hud(), nullptr);
  runtime.Step(0.05);
  // Hidden objects are not found by path: the panel's own references.
  auto* panel = runtime.Find("GameTable/MahjongTableHud/ReplayPanel")->GetComponent<UIReplayPanel>();
  engine::GameObject* replayButtons = panel->ReplayButtons.Get();
  engine::GameObject* playButtons = panel->PlayButtons.Get();
  EXPECT_EQ(playButtons, runtime.Find("GameTable/MahjongTableHud/GameRoot")->FindChild("Buttons"));
  ASSERT_NE(replayButtons, nullptr);
  ASSERT_NE(playButtons, nullptr);
  EXPECT_TRUE(replayButtons->ActiveSelf());
  EXPECT_FALSE(playButtons->ActiveSelf());
  auto* controller = runtime.Find("GameTable/Director")->GetComponent<GameTableController>();
  const std::string speed = "GameTable/MahjongTableHud/ReplayPanel/ReplayButtons/Speed";
  EXPECT_EQ(runtime.Find(speed)->GetComponent<engine::Label>()->Text(), "x1");
  const std::pair<const char*, double> turns[] = {{"x2", 2}, {"x4", 4}, {"x0.5", 0.5}, {"x1", 1}};
  for (const auto& [label, scale] : turns) {
    engine::Input::Tap(speed);
    runtime.Step(0.05);
    EXPECT_EQ(runtime.Find(speed)->GetComponent<engine::Label>()->Text(), label);
    EXPECT_EQ(runtime.TimeScale(), scale) << label;
  }
  const std::string play = "GameTable/MahjongTableHud/ReplayPanel/ReplayButtons/Play";
  auto* state = runtime.Find(play)->GetComponent<engine::Sprite>();
  EXPECT_EQ(state->SpriteName(), UIReplayPanel::PAUSE_ICON);
  engine::Input::Tap(play);
  runtime.Step(0.05);
  EXPECT_TRUE(controller->IsPause());
  EXPECT_EQ(state->SpriteName(), UIReplayPanel::PLAY_ICON);
  engine::Input::Tap(play);
  runtime.Step(0.05);
  EXPECT_FALSE(controller->IsPause());
  EXPECT_EQ(state->SpriteName(), UIReplayPanel::PAUSE_ICON);
  // A live board (false) or none (null) shows the playing controls.
  for (const JsonValue& value : {JsonValue(false), JsonValue(), JsonValue(true)}) {
    Store::Root()->Set(BoardKeys::IS_REPLAY, value);
    EXPECT_EQ(replayButtons->ActiveSelf(), value.IsBool() && *value.If<bool>()) << WriteJson(value);
    EXPECT_EQ(playButtons->ActiveSelf(), !replayButtons->ActiveSelf());
  }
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

// A round whose tile ids go wrong on every road to the table: the hands, a draw, a
// discard, a meld and its claimed tile, a win, the revealed hands and the bonus tiles. Ids
// that name no tile never reach a view or handler: nothing raises, the warnings name the
// message and member, and the tiles that are named are shown.
TEST_F(TableSceneTest, TileIdsThatNameNoTileAreSkippedOnEveryRoadToTheTable) {
  const std::vector<std::string> round = {
      R"({"init": true, "id": "r1",
          "seats": [{"id": 1, "uid": 7}, {"id": 2, "uid": 3}, {"id": 3, "uid": 9, "nickname": "me"}, {"id": 4, "uid": 5}],
          "commons": {"round": 1, "maxRound": 8, "maxCards": 136, "dealerUid": 9, "dices": [3, 4]},
          "controls": {"playingState": 20, "cardsLeft": 83},
          "players": [{"uid": 9, "cards": [111, 99999, 112, 131, 132, 1e10, 133, 141, 151, 161, 171, 181, 191]},
                      {"uid": 5, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                      {"uid": 7, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                      {"uid": 3, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}]})",
      R"({"players": [{"uid": 9, "drawingCards": [2147483648]}], "controls": {"playingState": 30, "playingUid": 9}})",
      R"({"players": [{"uid": 9, "lastCards": [950]}], "controls": {"playingState": 30, "playingUid": 5}})",
      R"({"players": [{"uid": 5, "lastCards": [114]}], "controls": {"playingState": 30, "playingUid": 0}})",
      R"({"players": [{"uid": 9, "fixedCardGroups": [{"id": 3, "type": 201, "card": -114, "cards": [111, 112, -114],
          "senderUid": 5}]}], "controls": {"playingState": 30, "playingUid": 9}})",
      R"({"players": [{"uid": 9, "fixedCardGroups": [{"id": 4, "type": 401, "card": 99999, "senderUid": 9}]}],
          "controls": {"playingState": 40},
          "finished": {"type": 1, "winners": [9], "results": [
            {"uid": 9, "scores": [8, 108], "bonuses": [{"card": 1e10, "type": 1}, {"card": 211, "type": 0}],
             "fixedCardGroups": [{"type": 0, "cards": [131, 5e9, 132]}, {"id": 5, "type": 201, "card": 9e9,
                                 "cards": [141, 9e9, 142]}]},
            {"uid": 5, "scores": [-8, 92]}]}})",
  };
  std::vector<std::string> windows;
  const int handler = UIWindowController::AddOnCreateWindow(
      [&windows](const UIWindowControllerMessagePtr& m, const UIWindowFinishedCallback&) {
        windows.push_back(m->Name + " " + (m->Data.Json() ? WriteJson(*m->Data.Json()) : std::string("none")));
      });
  auto messages = MakeArray();
  for (const std::string& m : round) messages->push_back(ParseJson(m));
  board->Replay(messages, 9);
  for (int i = 0; i < 2000; ++i) {
    if (BoardTree::StepIndex() + 1 == BoardTree::StepCount() && !board->Events().StepProcessing()) break;
    runtime.Step(0.05);
  }
  for (int i = 0; i < 100; ++i) runtime.Step(0.05);  // the reveal and the windows
  UIWindowController::RemoveOnCreateWindow(handler);
  ASSERT_EQ(BoardTree::StepIndex() + 1, BoardTree::StepCount());
  for (const auto& line : log.Lines()) {
    EXPECT_NE(line.level, engine::LogLevel::Exception) << line.text;
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  }
  for (const char* warning : {
           "board.dealt \"cards\": a tile id that names no tile is skipped: 99999, 1e+10",
           "board.drawn \"cards\": a tile id that names no tile is skipped: 2147483648",
           "board.discarded \"cards\": a tile id that names no tile is skipped: 950",
           "board.declared \"meld.card\": a tile id that names no tile is skipped: -114",
           "board.declared \"meld.cards\": a tile id that names no tile is skipped: -114",
           "board.declared \"meld.card\": a tile id that names no tile is skipped: 99999",
           "board.finished \"players[0].cards\": a tile id that names no tile is skipped: 5e+09",
           "board.finished \"players[0].result.bonuses\": a tile id that names no tile is skipped: 1e+10",
       }) {
    EXPECT_GE(log.Count(engine::LogLevel::Warning, warning), 1u) << warning;
  }
  // The viewer's hand holds the named tiles only; the meld its two named ones.
  engine::GameObject* view = runtime.Find("GameTable/TableView");
  ASSERT_NE(view, nullptr);
  const std::string table = TableDump::DumpTable(*view->GetComponent<MahjongTableView>());
  EXPECT_EQ(table.find("99999"), std::string::npos) << table;
  // The bonus window gets the bonus tile that is named, the result window the board.
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(windows.front().rfind("BonusWindow ", 0), 0u) << windows.front();
  EXPECT_EQ(windows.front().find("1e+10"), std::string::npos) << windows.front();
  EXPECT_NE(windows.front().find("211"), std::string::npos) << windows.front();
}

// Numbers beyond 32 bits wherever the server may put them (seat values, the room's
// figures and options, decisions, meld codes and ids, scores, bonus kinds): the table reads
// them as the board does, as 0, and none of its handlers or windows raises.
TEST_F(TableSceneTest, NumbersBeyondThirtyTwoBitsRaiseNothingAtTheTable) {
  const std::vector<std::string> round = {
      R"({"init": true, "id": "r1",
          "seats": [{"id": 1, "uid": 7, "score": 1e10, "sex": 1e10}, {"id": 2, "uid": 3, "focus": 1e10},
                    {"id": 3, "uid": 9, "status": {"takenOver": 1e10}}, {"id": 4, "uid": 5}],
          "commons": {"round": 1e10, "maxRound": 1e10, "maxCards": 136, "dealerUid": 9, "dices": [2147483647, 4]},
          "controls": {"playingState": 20, "cardsLeft": 1e10, "turn": 1e10},
          "config": {"intData": [{"key": "roomType", "values": [1e10]}, {"key": "maxPlayers", "values": [1e10]},
                                 {"key": "ssy", "values": [1e10]}]},
          "players": [{"uid": 9, "cards": [111, 112, 131, 132, 133, 141, 151, 161, 171, 181, 191, 211, 221]},
                      {"uid": 5, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                      {"uid": 7, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                      {"uid": 3, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}]})",
      R"({"players": [{"uid": 9, "drawingCards": [134]}], "controls": {"playingState": 30, "playingUid": 9, "tails": 1e10}})",
      R"({"players": [{"uid": 5, "lastCards": [114]}], "controls": {"playingState": 30, "playingUid": 0, "turn": 1e10},
          "decisions": [{"uid": 9, "id": 1e10, "type": 1e10, "cards": [111, 112, 114]}, {"uid": 9, "id": 4, "type": 201}]})",
      R"({"players": [{"uid": 9, "fixedCardGroups": [{"id": 1e10, "type": 1e10, "card": 114, "cards": [111, 112, 114],
          "senderUid": 5, "types": [1e10]}]}], "controls": {"playingState": 30, "playingUid": 9}})",
      R"({"players": [{"uid": 9, "fixedCardGroups": [{"id": 4, "type": 401, "card": 131, "senderUid": 9, "types": [1e10]}]}],
          "controls": {"playingState": 40},
          "finished": {"type": 1, "winners": [9], "results": [
            {"uid": 9, "scores": [1e10, 1e10], "bonuses": [{"card": 211, "type": 1e10}], "types": [1e10],
             "fixedCardGroups": [{"type": 0, "cards": [131, 132]}, {"id": 5, "type": 1e10, "card": 141, "cards": [141, 142]}]},
            {"uid": 5, "scores": [-1e10, 92]}]}})",
  };
  auto messages = MakeArray();
  for (const std::string& m : round) messages->push_back(ParseJson(m));
  board->Replay(messages, 9);
  for (int i = 0; i < 2000; ++i) {
    if (BoardTree::StepIndex() + 1 == BoardTree::StepCount() && !board->Events().StepProcessing()) break;
    runtime.Step(0.05);
  }
  for (int i = 0; i < 100; ++i) runtime.Step(0.05);  // the reveal and the windows
  ASSERT_EQ(BoardTree::StepIndex() + 1, BoardTree::StepCount());
  ASSERT_NE(runtime.Find("GameTable/UI Root/WindowController/ResultWindow"), nullptr);
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Exception) << line.text;
}

// The views' work while the table takes a board, counted rather than timed: the reads of
// a tile's id (MahjongView's Code) and the prompts made over hand tiles (which are not
// shown while counted).
class TableWork {
 public:
  TableWork() {
    PatchSlots::Install("MahjongView.Code", [this](const ScriptValue& self, std::vector<ScriptValue>&) {
      ++count;
      return ToScript(static_cast<const MahjongView*>(self.If<ScriptRef>()->object)->Data().Id());
    });
    PatchSlots::Install("UIPromptPanel.CreatePrompt", [this](const ScriptValue&, std::vector<ScriptValue>&) {
      ++count;
      return ScriptValue();
    });
  }
  ~TableWork() { PatchSlots::RemoveAll(); }
  TableWork(const TableWork&) = delete;
  TableWork& operator=(const TableWork&) = delete;
  size_t count = 0;
};

// A snapshot with k pungs, k added kongs that join none of them, and a hand of k runs and
// a pair, every tile of which is a tile to wait on (the same ids again and again, as a
// hostile server may send): the views' work for twice the message is about twice as much.
TEST_F(TableSceneTest, TheTablesWorkForAMessageGrowsLinearlyWithIt) {
  auto messages = MakeArray();
  messages->push_back(ParseJson(kRound[0]));
  board->Replay(messages, 9);
  for (int i = 0; i < 40 && !Hud(); ++i) runtime.Step(0.05);
  ASSERT_NE(Hud(), nullptr);
  for (int i = 0; i < 100; ++i) runtime.Step(0.05);
  auto* view = runtime.Find("GameTable/TableView")->GetComponent<MahjongTableView>();
  auto workFor = [&](int k) {
    std::string cards = "[251, 251";
    for (int i = 0; i < k; ++i) cards += ", 111, 121, 131";
    auto melds = MakeArray();
    for (int i = 0; i < k; ++i) {
      melds->push_back(ParseJson(R"({"id": )" + std::to_string(i + 1) + R"(, "type": 201, "card": 111,
                                     "cards": [111, 112, 113], "originIndex": 1})"));
    }
    for (int i = 0; i < k; ++i) {
      melds->push_back(ParseJson(R"({"id": )" + std::to_string(k + i + 1) + R"(, "type": 303, "card": 124,
                                     "cards": [124, 123, 122, 121], "originIndex": 0})"));
    }
    Store::Root()->Set("board.state", 30);
    Store::Root()->Set("board.players[0].cards", ParseJson(cards + "]"));
    Store::Root()->Set("board.players[0].drawns", JsonValue());
    Store::Root()->Set("board.players[0].melds", JsonValue(melds));
    const JsonObjectPtr snapshot = JsonUtil::Copy(BoardTree::Board());
    TableWork work;
    Store::Root()->Do("board.inited", snapshot, [] {});
    for (int i = 0; i < 4; ++i) runtime.Step(0.05);
    EXPECT_EQ(view->Player(0)->GetActionArea()->Containers().size(), static_cast<size_t>(2 * k));
    EXPECT_EQ(view->Player(0)->HandMahjognCount(), 3 * k + 2);
    return work.count;
  };
  const size_t once = workFor(100);
  const size_t twice = workFor(200);
  EXPECT_GT(once, 0u);
  EXPECT_LE(twice, 3 * once) << once << " for k = 100, " << twice << " for k = 200";
}

}  // namespace
}  // namespace qemo::mahjong::test
