// The board's actions and room requests against testserver/: the client connects through
// the gate, and each key's message arrives at the game or lobby server as built; the
// servers answer with what they received. Table pushes from the server reach the board.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/board_controller.h"
#include "board/record_stores.h"
#include "content/navigation.h"
#include "core/json_util.h"
#include "net/session/network_controller.h"
#include "store/loom.h"
#include "store/store_path.h"
#include "support/data_folder_test.h"
#include "support/patch_loader.h"
#include "support/step_until.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

namespace qemo {
namespace {

class BoardIntegrationTest : public engine::test::DataFolderTest {
 protected:
  BoardIntegrationTest() : DataFolderTest("board_integration") {
    EXPECT_EQ(test::TestServer::PackContent(test::TestServer::ContentSources(), content.string()), "");
    server = std::make_unique<test::TestServer>(
        std::vector<std::string>{"--heartbeat", "1", "--content", content.string()});
    Loom::Instantiate();
    controller = NetworkController::Instance();
    board = BoardController::Instance();
    Store::Root()->Set(BoardController::USER_ID_PATH, 9);
    Navigation::Instance()->Set("navigation.sceneContexts.Main", MakeObject({{"sceneId", "qemo"}}));
    for (const char* key : {BoardController::DONE, BoardController::DECLARE_SUCCESSFULLY, BoardController::EMOTED,
                            BoardController::SEND_EMOJI, StorePath::USER_GO_BACK_LOBBY, BoardController::INITED}) {
      Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        events.push_back(std::string(key) + " " + WriteJson(e.Context.Json()));
      });
    }
    Store::Root()->Register(this, BoardController::INFO_SHOWED, [this](Store*, ObserverCallbackEventArgs& e) {
      OperationPtr operation = e.Context.Operation();
      const auto* answer = operation ? std::any_cast<JsonObjectPtr>(&operation->Result) : nullptr;
      events.push_back("board.info.showed " + std::to_string(operation ? static_cast<int>(operation->State()) : -1) +
                       " " + (answer ? WriteJson(JsonValue(JsonUtil::GetObject(*answer, "received"))) : ""));
    });
    Store::Root()->Register(this, BoardController::CREATED_ROOM, [this](Store*, ObserverCallbackEventArgs& e) {
      Store* const* store = e.Context.Get<Store*>();
      events.push_back(std::string("board.created.room ") + (store && *store == room.get() ? "the store" : "null"));
    });
  }
  ~BoardIntegrationTest() override { runtime.reset(); }

  void SetUp() override {
    test::UseThePatchLoader();
    controller->ConnectWithGate(server->Url("http") + "/gate/entry");
    ASSERT_TRUE(Until([&] { return controller->State() == NetworkState::Connected; }));
    auto logined = std::make_shared<Operation>();
    logined->SetState(OperationState::Successful);
    Store::Root()->Do("user.logined", Context(logined));
  }

  bool Until(const std::function<bool()>& condition, double realSeconds = 15) {
    return test::StepUntil(*runtime, condition, realSeconds, 0.01);
  }
  // Invokes the key and waits for the first event it leads to.
  std::string Answer(const std::string& key, Context context) {
    events.clear();
    Store::Root()->Do(key, std::move(context));
    if (!Until([&] { return !events.empty(); })) return "no answer";
    Until([] { return false; }, 0.1);  // what else the same answer raises
    std::string text;
    for (const std::string& e : events) text += (text.empty() ? "" : " | ") + e;
    events.clear();
    return text;
  }
  // The message the game server received, from a "board.done" text.
  static std::string Received(const std::string& done) {
    const size_t brace = done.find('{');
    if (brace == std::string::npos) return done;
    JsonObjectPtr context = ParseJsonObject(done.substr(brace, done.find(" | ") - brace));
    return WriteJson(JsonValue(JsonUtil::GetObject(JsonUtil::GetObject(context, "response"), "received")));
  }
  void Push(const std::string& route, const std::string& message) {
    auto push = MakeObject({{"route", route}, {"msg", ParseJsonObject(message)}});
    ASSERT_EQ(JsonUtil::Get<int32_t>(server->Control("push", push), "sent"), 1);
  }

  test::TempFolder folder{"board_integration_content"};
  std::filesystem::path content = folder.path() / "content";
  std::unique_ptr<test::TestServer> server;
  NetworkController* controller = nullptr;
  BoardController* board = nullptr;
  std::vector<std::string> events;
  std::unique_ptr<Store> room = Store::Create("CreateRoomData");
};

TEST_F(BoardIntegrationTest, TableActionsArriveAtTheGameServerAsBuilt) {
  struct Case {
    const char* key;
    const char* context;
    const char* received;
  } cases[] = {
      {"board.do", R"({"identity": 3, "type": "ready"})", R"({"sceneId":"qemo","type":"ready"})"},
      {"board.sync", R"({"forced": true, "pushCount": 4})",
       R"({"sceneId":"qemo","type":"sync","action":{"inited":false,"pushCount":4}})"},
      {"board.discard", R"({"cards": [121]})", R"({"sceneId":"qemo","type":"play","action":{"cards":[121]}})"},
      {"board.takeOver", R"({"enable": false})", R"({"sceneId":"qemo","type":"cancelTakenOver"})"},
      {"board.emote", R"({"key": "k1"})", R"({"sceneId":"qemo","type":"chat","action":{"type":"emote","key":"k1"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string done = Answer(c.key, ParseJson(c.context));
    ASSERT_NE(done.find("board.done {"), std::string::npos) << done;
    EXPECT_EQ(Received(done.substr(done.find("board.done {"))), c.received);
  }
  // The identity of "board.do" comes back in the answer, not on the wire.
  EXPECT_EQ(Answer("board.do", ParseJson(R"({"identity": 3, "type": "ready"})")).rfind(R"(board.done {"identity":3,)", 0), 0u);

  const std::string declared = Answer("board.declare", ParseJson(R"({"turn": 5, "id": 2})"));
  EXPECT_NE(declared.find("board.declare.successfully 5"), std::string::npos) << declared;
  // A refused action sends the player back to the lobby.
  EXPECT_EQ(Answer("board.bet", ParseJson(R"({"bet": 1, "refused": true})")), "user.goBack.lobby null");
}

TEST_F(BoardIntegrationTest, RoomRequestsArriveAtTheLobbyServer) {
  EXPECT_EQ(Answer("board.join.room", ParseJson(R"({"type": 1, "code": "123456"})")),
            R"(board.info.showed 2 {"game":"qemo","sceneId":"qemo","scene":"Main","code":"123456","step":0})");
  EXPECT_EQ(Answer("board.join.room", ParseJson(R"({"type": 2, "id": 12})")),
            R"(board.info.showed 2 {"game":"qemo","sceneId":"qemo","scene":"Main","configId":12})");
  EXPECT_EQ(Answer("board.join.room", ParseJson(R"({"type": 1, "code": "000000"})")),
            R"(board.info.showed 3 {"game":"qemo","sceneId":"qemo","scene":"Main","code":"000000","step":0})");
  room->SetLocal("config", MakeObject({{"maxRound", 8}}));
  EXPECT_EQ(Answer("board.create.room", Context::Of<Store*>(room.get())), "board.created.room the store");
  const JsonObjectPtr stats = server->Control("stats");
  const std::string text = WriteJson(JsonValue(stats));
  EXPECT_NE(text.find("lobby.game.createPrivateRoom"), std::string::npos) << text;
}

TEST_F(BoardIntegrationTest, TablePushesFromTheServerReachTheBoard) {
  Push("onGameRoomUpdated", R"({"init": true, "id": "r1", "pushCounts": [{"uid": 9, "current": 1, "last": 0}],
        "seats": [{"id": 1, "uid": 9}, {"id": 2, "uid": 5}], "controls": {"playingState": 30}})");
  ASSERT_TRUE(Until([&] { return board->StepIndex() == 0; }));
  Push("onGameRoomAction", R"({"pushCounts": [{"uid": 9, "current": 2, "last": 1}],
        "action": {"type": "chat", "players": [{"uid": 5, "strData": [{"key": "type", "values": ["emote"]},
                                                                      {"key": "key", "values": ["wave"]}]}]}})");
  ASSERT_TRUE(Until([&] { return board->PushCount() == 2; }));
  std::string seen;
  for (const std::string& e : events) {
    if (e.rfind("board.inited", 0) != 0) seen += e;
  }
  EXPECT_EQ(seen, R"(board.emoted {"index":1,"key":"wave"})");
}

}  // namespace
}  // namespace qemo
