// The records window against testserver/ after a private room the guest really played: the
// guest creates a room of two rounds at the built-in table, hands its seat to the server and
// the robots play it to its end. Back in the lobby the records button's window shows the
// server's record of the room; its row opens to the rounds, and a round's replay button
// downloads the round's file and replays it at the table to the server's own end view of
// that round, the board as the live table left it. Replayed again, the round comes from the
// cache and the schema answer too; a download that breaks off resets the button's fill.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_controller.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "content/navigation.h"
#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/input/input.h"
#include "engine/resources/scene_loader.h"
#include "engine/widgets/sprite.h"
#include "lobby/services/records_controller.h"
#include "lobby/services/user_controller.h"
#include "lobby/windows/ui_game_record_item.h"
#include "lobby/windows/ui_game_records_window.h"
#include "lobby/windows/ui_replay_game_item.h"
#include "net/session/network_controller.h"
#include "store/store.h"
#include "support/board_compare.h"
#include "support/served_client.h"

namespace qemo {

namespace {

constexpr const char* WINDOW = "UI Root/WindowController/GameRecordsWindow";
constexpr const char* ROW = "UI Root/WindowController/GameRecordsWindow/View/Rows/Item_0";
constexpr const char* SPEED = "GameTable/MahjongTableHud/ReplayPanel/ReplayButtons/Speed";
// The seats' lists the table reads; compared between the live board and the replayed one.
constexpr const char* LISTS[] = {"cards", "melds", "discards", "drawns", "lastDiscards", "values"};

class RecordsIntegrationTest : public test::ServedClientTest {
 protected:
  RecordsIntegrationTest() : ServedClientTest("records_integration") {
    const JsonObjectPtr scenario = ParseJsonObject(
        FileUtil::ReadString(std::string(QEMO_SOURCE_DIR) + "/testserver/scenarios/default.json").value());
    scenario->Set("game", MakeObject({{"seed", "records"}, {"robotDelay", 0}, {"tickMs", 50}}));
    const std::string file = (folder.path() / "scenario.json").string();
    FileUtil::WriteString(file, WriteJson(JsonValue(scenario)));
    Serve(test::TestServer::ContentSources(), {"--scenario", file});
    Start();
  }
  ~RecordsIntegrationTest() override { End(); }
  void TearDown() override {
    // No table push may reach the client once its runtime is gone.
    if (uid != 0) server->Control("tableSilence", MakeObject({{"uid", uid}}));
    if (runtime) test::StepUntil(*runtime, [] { return false; }, 0.3, 0.02);
  }

  bool UntilLong(const std::function<bool()>& condition, double realSeconds = 120) {
    return test::StepUntil(*runtime, condition, realSeconds, 0.05);
  }

  void LogIn() {
    ASSERT_TRUE(engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME));
    const std::string guest = "Login Root/LoginButtons/GuestLogin";
    ASSERT_TRUE(Until([&] { return Tappable(guest); })) << Log();
    engine::Input::Tap(guest);
    ASSERT_TRUE(Until([&] { return Tappable("Lobby Root/Menu/Records"); })) << Log();
    uid = UserController::Instance()->Id();
  }
  // A room of two rounds that the server plays for the guest and three robots to its end,
  // shown live at the table; the board as it was when the last round's result came
  // (an earlier round's may be passed over when the live table catches up). Then the lobby again.
  void PlayRoom() {
    std::unique_ptr<Store> room = Store::Create("CreateRoomData");
    room->SetLocal("config", ParseJsonObject(R"({"game": "qemo", "maxRound": 2, "maxPlayers": 4, "paymentType": "aa"})"));
    Store::Root()->Do(BoardKeys::CREATE_ROOM, Context::Of<Store*>(room.get()));
    ASSERT_TRUE(Until([&] { return Store::Root()->GetInt("board.players[0].uid") == uid; })) << Log();
    Store::Root()->Do(BoardKeys::TAKE_OVER, MakeObject({{"enable", true}}));
    Store::Root()->Do(BoardKeys::START);
    // The board's own copy of itself when a round's result has come.
    Store::Root()->Register(&liveEnd, BoardKeys::FINISHED, [this](Store*, ObserverCallbackEventArgs& e) {
      const JsonObjectPtr board = e.Context.Object();
      if (board && !BoardTree::IsReplay()) liveEnd.emplace(JsonUtil::Get<int32_t>(board, "round"), board);
    });
    const bool ended = UntilLong([&] {
      const JsonObjectPtr view = server->Control("tableView", MakeObject({{"uid", uid}, {"round", 2}}));
      recordId = JsonUtil::Get<std::string>(view, "recordId");
      return JsonUtil::GetObject(view, "view") != nullptr && liveEnd.contains(2);
    });
    Store::Root()->Unregister(&liveEnd);
    ASSERT_TRUE(ended) << "live ends " << liveEnd.size() << " round " << BoardTree::Round() << " step "
                       << BoardTree::StepIndex() << " scene " << engine::SceneLoader::ActiveSceneName() << "\n"
                       << Log();
    BackToLobby();
  }
  void BackToLobby() {
    Navigation::Instance()->Navigate("Lobby", false, MakeObject({{"sceneId", "qemo"}}));
    ASSERT_TRUE(Until([&] {
      return engine::SceneLoader::ActiveSceneName() == "Lobby" && Tappable("Lobby Root/Menu/Records");
    })) << Log();
  }
  // The server's answer on a lobby route, as it came.
  JsonObjectPtr Ask(const std::string& route, const JsonObjectPtr& message) {
    JsonObjectPtr answer;
    NetworkController::Instance()->Request(
        route, message, [&](const NetworkRequestPtr&, const JsonObjectPtr& a) { answer = a; }, true, true, true);
    EXPECT_TRUE(Until([&] { return answer != nullptr; })) << route;
    return answer;
  }
  UIGameRecordsWindow* Window() {
    engine::GameObject* object = runtime->Find(WINDOW);
    return object && object->ActiveInHierarchy() ? object->GetComponent<UIGameRecordsWindow>() : nullptr;
  }
  UIGameRecordItem* Row() {
    engine::GameObject* object = runtime->Find(ROW);
    return object ? object->GetComponent<UIGameRecordItem>() : nullptr;
  }
  // Opens the records window and its first row, once the row shows its rounds.
  void OpenRounds() {
    engine::Input::Tap("Lobby Root/Menu/Records");
    ASSERT_TRUE(Until([&] { return Window() && Window()->Records() && Row() && Tappable(std::string(ROW) + "/Open"); }))
        << Log();
    engine::Input::Tap(std::string(ROW) + "/Open");
    ASSERT_TRUE(Until([&] { return Row()->IsOpen() && RoundButton(1) && RoundButton(2); })) << Log();
  }
  // The replay control of the open row's round with that number; null when it shows none.
  UIReplayGameItem* RoundButton(int32_t round) {
    UIGameRecordItem* row = Row();
    if (!row || !row->Container) return nullptr;
    for (engine::GameObject* child : row->Container->gameObject()->Children()) {
      const auto* shown = child->GetComponent<mahjong::UIGameRound>();
      if (child->ActiveInHierarchy() && shown && JsonUtil::Get<int32_t>(shown->Data(), "round") == round) {
        return child->GetComponent<UIReplayGameItem>();
      }
    }
    return nullptr;
  }
  void TapReplay(int32_t round) {
    UIReplayGameItem* button = RoundButton(round);
    ASSERT_NE(button, nullptr);
    engine::Input::Tap(button->gameObject()->FindChild("Replay"));
  }
  // The replay at the table from its first steps (not a board left by an earlier one), at
  // x4, to its last step.
  void ReplayToTheEnd() {
    ASSERT_TRUE(UntilLong([&] {
      return BoardTree::IsReplay() && BoardTree::StepIndex() <= 2 && engine::SceneLoader::ActiveSceneName() == BoardKeys::GAME_TABLE_SCENE_NAME &&
             Tappable(SPEED);
    })) << Log();
    engine::Input::Tap(SPEED);
    engine::Input::Tap(SPEED);
    BoardController* board = BoardController::Instance();
    ASSERT_TRUE(UntilLong([&] {
      return BoardTree::StepCount() > 1 && BoardTree::StepIndex() + 1 == BoardTree::StepCount() &&
             !board->Events().StepProcessing();
    })) << Log();
  }
  JsonObjectPtr ServerEnd(int32_t round) {
    return JsonUtil::GetObject(server->Control("tableView", MakeObject({{"uid", uid}, {"round", round}})), "view");
  }
  // A meld as the table reads it: a replay file drops a win's empty "types", which every
  // reader takes as none.
  static JsonValue Readable(const JsonValue& list) {
    const JsonArrayPtr melds = list.Array();
    if (!melds) return list;
    JsonArrayPtr out = MakeArray();
    for (const JsonValue& m : *melds) {
      JsonObjectPtr meld = JsonUtil::Copy(m.Object());
      const JsonArrayPtr types = JsonUtil::GetArray(meld, "types");
      if (types && types->empty()) meld->Remove("types");
      out->push_back(meld ? JsonValue(meld) : m);
    }
    return out;
  }
  // The seats' lists where the two boards differ, one line each ("seat 1 values: [] / null").
  static std::vector<std::string> ListDifferences(const JsonObjectPtr& live, const JsonObjectPtr& replayed) {
    std::vector<std::string> differences;
    const JsonArrayPtr a = JsonUtil::GetArray(live, "players");
    const JsonArrayPtr b = JsonUtil::GetArray(replayed, "players");
    if (!a || !b || a->size() != b->size()) return {"the seats differ"};
    for (size_t i = 0; i < a->size(); ++i) {
      for (const char* key : LISTS) {
        JsonValue x = JsonUtil::Get<JsonValue>((*a)[i].Object(), key);
        JsonValue y = JsonUtil::Get<JsonValue>((*b)[i].Object(), key);
        if (std::string_view(key) == "melds") {
          x = Readable(x);
          y = Readable(y);
        }
        if (!(x == y)) {
          differences.push_back("seat " + std::to_string(i) + " " + key + ": " + WriteJson(x) + " / " + WriteJson(y));
        }
      }
    }
    return differences;
  }
  int32_t GetProtosRequests() {
    int32_t count = 0;
    const JsonArrayPtr connectors = JsonUtil::GetArray(server->Control("stats"), "connectors");
    for (const JsonValue& c : connectors ? *connectors : JsonArray{}) {
      // The route is one member, not a path.
      const JsonObjectPtr requests = JsonUtil::GetObject(c.Object(), "requests");
      const JsonValue* sent = requests ? requests->Find(RecordsController::PROTOS_ROUTE) : nullptr;
      if (sent && sent->IsNumber()) count += static_cast<int32_t>(sent->NumberAsDouble());
    }
    return count;
  }
  JsonObjectPtr ReplayFetches() { return JsonUtil::GetObject(server->Control("replayFetches"), "fetches"); }

  int32_t uid = 0;
  std::string recordId;
  std::map<int32_t, JsonObjectPtr> liveEnd;
};

TEST_F(RecordsIntegrationTest, TheWindowsRecordIsTheServersAndItsRoundReplaysToTheServersEndOnce) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_NO_FATAL_FAILURE(PlayRoom());
  const JsonObjectPtr answer = Ask(RecordsController::RECORDS_ROUTE, MakeObject({{"games", MakeArray({"qemo"})}}));
  const JsonArrayPtr served = JsonUtil::GetArray(answer, "records");
  ASSERT_TRUE(served && served->size() == 1) << WriteJson(JsonValue(answer));
  const JsonObjectPtr theirs = (*served)[0].Object();
  ASSERT_EQ(JsonUtil::Get<std::string>(theirs, "_id"), recordId);

  ASSERT_NO_FATAL_FAILURE(OpenRounds());
  // The row shows the stored record, and it is the server's: players with their totals.
  const JsonArrayPtr stored = Store::Root()->GetArray(std::string(RecordsController::RECORDS_PATH_PREFIX) + "room");
  ASSERT_TRUE(stored && stored->size() == 1);
  const JsonObjectPtr ours = (*stored)[0].Object();
  EXPECT_EQ(Row()->Record(), ours);
  EXPECT_EQ(Window()->Records()->size(), 1u);
  EXPECT_EQ(JsonUtil::Get<std::string>(ours, "_id"), recordId);
  EXPECT_EQ(JsonUtil::Get<int32_t>(ours, "ownerUid"), uid);
  EXPECT_EQ(WriteJson(JsonUtil::Get<JsonValue>(ours, "config")),
            WriteJson(ParseJson(JsonUtil::Get<std::string>(theirs, "config"))));
  // "uid nickname score" by uid: the server's players with its final totals, and ours.
  const auto members = [](const JsonObjectPtr& record, const char* list, const char* key) {
    std::map<int64_t, std::string> rows;
    for (const JsonValue& p : *JsonUtil::GetArray(record, list)) {
      rows[JsonUtil::Get<int64_t>(p.Object(), "uid")] = WriteJson(JsonUtil::Get<JsonValue>(p.Object(), key));
    }
    return rows;
  };
  EXPECT_EQ(members(ours, "players", "nickname"), members(theirs, "players", "nickname"));
  EXPECT_EQ(members(ours, "players", "portrait"), members(theirs, "players", "avatar"));
  EXPECT_EQ(members(ours, "players", "score"), members(theirs, "finalRecordData", "score"));
  EXPECT_EQ(members(theirs, "finalRecordData", "score").size(), 4u);

  // The rounds are the server's, with their replay addresses.
  const JsonObjectPtr rounds = Ask(RecordsController::ROUNDS_ROUTE, MakeObject({{"_id", recordId}}));
  for (int32_t round : {1, 2}) {
    const JsonObjectPtr shown = RoundButton(round)->gameObject()->GetComponent<mahjong::UIGameRound>()->Data();
    EXPECT_EQ(JsonUtil::Get<std::string>(shown, "replayId"),
              JsonUtil::Get<std::string>((*JsonUtil::GetArray(rounds, "rounds"))[round - 1].Object(), "replayId"));
    EXPECT_EQ(JsonUtil::Get<int32_t>(shown, "replayState"), 0) << "not downloaded yet";
  }

  // Round 1 replayed from its button ends as the server's end view.
  ASSERT_NO_FATAL_FAILURE(TapReplay(1));
  ASSERT_NO_FATAL_FAILURE(ReplayToTheEnd());
  EXPECT_EQ(BoardTree::Round(), 1);
  EXPECT_EQ(test::CompareBoard(BoardTree::Board(), ServerEnd(1)), std::vector<std::string>{}) << Log();
  EXPECT_EQ(GetProtosRequests(), 1);
  const JsonObjectPtr fetched = ReplayFetches();
  ASSERT_NE(fetched, nullptr);
  EXPECT_EQ(fetched->size(), 1u) << WriteJson(JsonValue(fetched));

  // Again: from the cache, file and schema alike.
  ASSERT_NO_FATAL_FAILURE(BackToLobby());
  ASSERT_NO_FATAL_FAILURE(OpenRounds());
  EXPECT_EQ(JsonUtil::Get<int32_t>(RoundButton(1)->gameObject()->GetComponent<mahjong::UIGameRound>()->Data(),
                                   "replayState"),
            1);
  ASSERT_NO_FATAL_FAILURE(TapReplay(1));
  ASSERT_NO_FATAL_FAILURE(ReplayToTheEnd());
  EXPECT_EQ(test::CompareBoard(BoardTree::Board(), ServerEnd(1)), std::vector<std::string>{});
  EXPECT_EQ(GetProtosRequests(), 1);
  EXPECT_EQ(WriteJson(JsonValue(ReplayFetches())), WriteJson(JsonValue(fetched)));
}

TEST_F(RecordsIntegrationTest, TheLastRoundReplaysToTheLiveBoardAndABrokenDownloadResetsTheFill) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_NO_FATAL_FAILURE(PlayRoom());
  ASSERT_NO_FATAL_FAILURE(OpenRounds());

  // Round 1's file breaks off after some of its bytes have come.
  const std::string address = JsonUtil::Get<std::string>(RoundButton(1)->gameObject()->GetComponent<mahjong::UIGameRound>()->Data(), "replayId");
  const std::string name = address.substr(address.rfind('/') + 1);
  const JsonObjectPtr knob = server->Control(
      "replayKnob", MakeObject({{"name", name},
                                {"trickle", MakeObject({{"bytesPerChunk", 64}, {"intervalMs", 20}})},
                                {"drop", MakeObject({{"afterBytes", 256}})}}));
  ASSERT_TRUE(knob && knob->Get("ok") == JsonValue(true)) << WriteJson(JsonValue(knob));
  UIReplayGameItem* button = RoundButton(1);
  ASSERT_NO_FATAL_FAILURE(TapReplay(1));
  float most = 0;
  ASSERT_TRUE(Until([&] {
    most = std::max(most, button->Progress->FillAmount());
    const JsonObjectPtr fetches = ReplayFetches();
    return most > 0 && button->Progress->FillAmount() == 0 && fetches &&
           fetches->Find("replays/" + name) && fetches->Find("replays/" + name)->NumberAsDouble() == 1;
  })) << Log();
  for (int i = 0; i < 10; ++i) runtime->Step(0.05);
  EXPECT_EQ(button->Progress->FillAmount(), 0);
  EXPECT_FALSE(BoardTree::IsReplay());
  EXPECT_EQ(engine::SceneLoader::ActiveSceneName(), "Lobby");

  // Round 2, the room's last, replays to the live board's end.
  ASSERT_NO_FATAL_FAILURE(TapReplay(2));
  ASSERT_NO_FATAL_FAILURE(ReplayToTheEnd());
  EXPECT_EQ(BoardTree::Round(), 2);
  EXPECT_EQ(test::CompareBoard(BoardTree::Board(), ServerEnd(2)), std::vector<std::string>{});
  EXPECT_EQ(ListDifferences(liveEnd[2], BoardTree::Board()), std::vector<std::string>{});
}

}  // namespace
}  // namespace qemo
