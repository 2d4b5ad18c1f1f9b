// Rooms and rounds: creating and joining rooms on the lobby routes with their messages,
// the answers as events, the server's commands run in both cases, the online-time limit
// that stops both; the round list through the records service.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board_keys.h"
#include "board/board_table_fixture.h"
#include "board/create_room_data.h"
#include "content/navigation.h"
#include "engine/platform/folders.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_loader.h"
#include "net/commands/command_controller.h"
#include "services/cache.h"
#include "store/store_path.h"
#include "support/temp_folder.h"
#include "ui/windows/limit/overdose_preventor.h"

namespace qemo::test {
namespace {

// Records what the board answers as one line of text per event, so a test can compare content and
// order in a single string. Reading Events() or Sent() also empties it, so each check sees just
// what came since the last one.
class BoardRoomsTest : public BoardTableTest {
 protected:
  // The listed keys are recorded as plain JSON by Listen. The two room events need observers of
  // their own, because their contexts hold a Store pointer and an Operation.
  BoardRoomsTest() {
    engine::Folders::SetDataFolder(folder.path().string());
    for (const char* key : {CommandController::BROADCASTED, BoardKeys::GOT_ROUNDS, StorePath::RECORD_GET_ROUNDS}) {
      Listen(key);
    }
    // The store is compared by address, so an equal copy would read "another". "null" means the
    // context holds no Store pointer at all.
    Store::Root()->Register(this, StorePath::BOARD_CREATED_ROOM, [this](Store*, ObserverCallbackEventArgs& e) {
      Store* const* store = e.Context.Get<Store*>();
      events.push_back(std::string("board.created.room ") + (store ? (*store == room.get() ? "the store" : "another") : "null"));
    });
    Store::Root()->Register(this, StorePath::BOARD_INFO_SHOWED, [this](Store*, ObserverCallbackEventArgs& e) {
      // The state is printed as its number: the tests below expect 2 for an answer with code 200
      // and 3 for code 404. A failed ASSERT leaves just this lambda, and the event is then not
      // recorded.
      OperationPtr operation = e.Context.Operation();
      ASSERT_TRUE(operation);
      // The pointer form of any_cast gives null instead of throwing when the result holds another
      // type, which is then recorded as "no answer".
      const auto* answer = std::any_cast<JsonObjectPtr>(&operation->Result);
      events.push_back("board.info.showed " + std::to_string(static_cast<int>(operation->State())) + " " +
                       (answer ? WriteJson(JsonValue(*answer)) : "no answer"));
    });
  }
  // This body runs before the members are destroyed, so the data folder setting is cleared while
  // the temporary folder object still exists. The scenes added by EnterScene are dropped here too.
  ~BoardRoomsTest() override {
    engine::BuiltinResources::Reset();
    engine::Folders::SetDataFolder("");
  }
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
  // connection.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Online()); }

  // Adds a scene with a single root under the given name and navigates there with the scene id as
  // context. Its assertions are fatal only inside this method, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void EnterScene(const std::string& name, const std::string& sceneId) {
    engine::BuiltinResources::Add(engine::ResourceKind::Scene, name, ParseJson(R"({"roots": [{"name": "r"}]})"));
    Navigation::Instance()->Navigate(name, false, MakeObject({{"sceneId", sceneId}}));
    // Waits at most 20 frames, 2.5 s, so a scene that never loads fails the assertions instead of
    // hanging. When just the scene id changes, as from Lobby "qemo" to Lobby "sy", the name
    // already matches and no frame runs.
    for (int i = 0; i < 20 && engine::SceneLoader::ActiveSceneName() != name; ++i) runtime.Step(0.125);
    ASSERT_EQ(Navigation::Instance()->CurrentSceneName(), name);
    ASSERT_EQ(Navigation::Instance()->CurrentSceneContextSceneId(), sceneId);
    // Throws away what was sent on the way into the scene, so the next Sent() holds the test's own
    // request.
    Sent();
  }
  // The context may be any JSON value, not just an object; one case below passes a bare string.
  void Join(const std::string& context) {
    Store::Root()->Do(StorePath::BOARD_JOIN_ROOM, ParseJson(context));
    runtime.Step(0.125);
  }
  // Hands over a raw pointer to the store. The fixture keeps ownership, and the same pointer is
  // expected back in the answer.
  void Create() {
    Store::Root()->Do(BoardKeys::CREATE_ROOM, Context::Of<Store*>(room.get()));
    runtime.Step(0.125);
  }
  // Members without the outer braces, so each test can put its own code in front. The command
  // gives a text but no type, times or speed, which is why the broadcast event shows an empty
  // string and zeros for them.
  static constexpr const char* BROADCAST =
      R"("cmds": [{"type": "broadcast", "strData": [{"key": "text", "values": ["hi"]}]}])";

  // Built before the constructor body, which needs its path.
  TempFolder folder{"board_rooms"};
  std::unique_ptr<Store> room = Store::Create("CreateRoomData");
};

TEST_F(BoardRoomsTest, CreatingARoomSendsTheWindowsConfigAndAnswersWithItsStore) {
  ASSERT_NO_FATAL_FAILURE(EnterScene("Lobby", "qemo"));
  // The request takes its config from this local value of the store, not from the root store.
  room->SetLocal("config", MakeObject({{"maxRound", 8}}));
  Create();
  EXPECT_EQ(Sent(), R"(lobby.game.createPrivateRoom {"sceneId":"qemo","config":{"maxRound":8}})");
  AnswerNewest(std::string(R"({"code": 200, )") + BROADCAST + "}");
  // The room event comes before the commands that arrived in the same answer.
  EXPECT_EQ(Events(), R"(board.created.room the store | command.broadcasted {"text":"hi","type":"","times":0,"speed":0})");
  // Refused: null, and the commands still run. A store without "config" sends null.
  room->SetLocal("config", JsonValue());
  Create();
  EXPECT_EQ(Sent(), R"(lobby.game.createPrivateRoom {"sceneId":"qemo","config":null})");
  AnswerNewest(std::string(R"({"code": 500, )") + BROADCAST + "}");
  EXPECT_EQ(Events(), R"(board.created.room null | command.broadcasted {"text":"hi","type":"","times":0,"speed":0})");
  // A context that is not a store sends nothing.
  Store::Root()->Do(BoardKeys::CREATE_ROOM, MakeObject({{"config", MakeObject()}}));
  // Runs a frame before looking, so that a request sent with a delay would still be caught.
  runtime.Step(0.125);
  EXPECT_EQ(Sent(), "");
}

TEST_F(BoardRoomsTest, JoiningPicksTheRouteAndMembersByKindAndScene) {
  // Gives the viewing player the values 37 and 5. The first one is the configId expected when a
  // table asks for another gold room without naming an id.
  Initial(R"("players": [{"uid": 9, "values": [37, 5]}])");
  // Type 2 goes to the gold route and type 3 to practice; type 1, an unlisted 7, a missing type
  // and a context that is no object go to the private route. There a code that is not a string,
  // such as 5, is sent as null, and a missing step as 0. isContinueGame is expected for GameTable
  // with "qemo" and SyGameTable with "sy", but not for GameTable with "sy". An explicit id of 12
  // wins over the player's 37.
  struct Case {
    const char* scene;
    const char* sceneId;
    const char* context;
    const char* sent;
  } cases[] = {
      {"Lobby", "qemo", R"({"type": 1, "code": "123456", "step": 0})",
       R"(lobby.game.joinPrivateRoom {"game":"qemo","sceneId":"qemo","scene":"Lobby","code":"123456","step":0})"},
      {"Lobby", "sy", R"({"type": 7})", R"(lobby.game.joinPrivateRoom {"game":"sy","sceneId":"sy","scene":"Lobby","code":null,"step":0})"},
      {"Lobby", "sy", R"("text")", R"(lobby.game.joinPrivateRoom {"game":"sy","sceneId":"sy","scene":"Lobby","code":null,"step":0})"},
      {"Lobby", "sy", R"({"code": 5, "step": 2})",
       R"(lobby.game.joinPrivateRoom {"game":"sy","sceneId":"sy","scene":"Lobby","code":null,"step":2})"},
      {"Lobby", "qemo", R"({"type": 3, "id": 4})", R"(lobby.game.matchPracticeRoom {"game":"qemo","sceneId":"qemo","scene":"Lobby"})"},
      {"Lobby", "qemo", R"({"type": 2})", R"(lobby.game.matchGoldRoom {"game":"qemo","sceneId":"qemo","scene":"Lobby"})"},
      {"Lobby", "qemo", R"({"type": 2, "id": 12})",
       R"(lobby.game.matchGoldRoom {"game":"qemo","sceneId":"qemo","scene":"Lobby","configId":12})"},
      {"GameTable", "qemo", R"({"type": 2})",
       R"(lobby.game.matchGoldRoom {"game":"qemo","sceneId":"qemo","scene":"GameTable","isContinueGame":1,"configId":37})"},
      {"GameTable", "qemo", R"({"type": 2, "id": 12})",
       R"(lobby.game.matchGoldRoom {"game":"qemo","sceneId":"qemo","scene":"GameTable","isContinueGame":1,"configId":12})"},
      {"SyGameTable", "sy", R"({"type": 2})",
       R"(lobby.game.matchGoldRoom {"game":"sy","sceneId":"sy","scene":"SyGameTable","isContinueGame":1,"configId":37})"},
      {"GameTable", "sy", R"({"type": 2})", R"(lobby.game.matchGoldRoom {"game":"sy","sceneId":"sy","scene":"GameTable"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.sceneId + " " + c.context);
    // Neighbouring cases with the same scene and id share one visit.
    if (Navigation::Instance()->CurrentSceneName() != c.scene ||
        Navigation::Instance()->CurrentSceneContextSceneId() != c.sceneId) {
      ASSERT_NO_FATAL_FAILURE(EnterScene(c.scene, c.sceneId));
    }
    Join(c.context);
    EXPECT_EQ(Sent(), c.sent);
  }
}

TEST_F(BoardRoomsTest, TheJoinAnswerIsAnOperationAndItsCommandsRunEitherWay) {
  // The listener gets the answer whole, with its cmds still in it, and before the broadcast runs.
  // The second answer has no cmds, so the operation is its sole event.
  Join(R"({"type": 1, "code": "1"})");
  AnswerNewest(std::string(R"({"code": 200, )") + BROADCAST + "}");
  EXPECT_EQ(Events(),
            R"(board.info.showed 2 {"code":200,"cmds":[{"type":"broadcast","strData":[{"key":"text","values":["hi"]}]}]} | )"
            R"(command.broadcasted {"text":"hi","type":"","times":0,"speed":0})");
  Join(R"({"type": 1, "code": "1"})");
  AnswerNewest(R"({"code": 404})");
  EXPECT_EQ(Events(), R"(board.info.showed 3 {"code":404})");
}

TEST_F(BoardRoomsTest, OverTheOnlineTimeLimitNothingIsSentOrAnswered) {
  Cache::SetFloat(OverdosePreventor::ELAPSED_TIME_KEY, 20000);
  Store::Root()->Set("resource.enables.fcm", true);
  // Checked first, because the empty results below prove something only if the limit really
  // applies.
  ASSERT_TRUE(OverdosePreventor::Instance()->Overdosed());
  room->SetLocal("config", MakeObject());
  Create();
  Join(R"({"type": 1, "code": "1"})");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Events(), "");
  // Identity submitted: no limit.
  Store::Root()->Set("user.identitySubmitted", true);
  Join(R"({"type": 3})");
  // This test enters no scene, so the request names Main.
  EXPECT_EQ(Sent(), R"(lobby.game.matchPracticeRoom {"game":"sy","sceneId":"","scene":"Main"})");
}

// The test plays the records service itself: it reads the request event and answers with
// RECORD_GOT_ROUNDS. The service's identity and the caller's are handled apart: the answer is
// matched on the one in the request, while board.got.rounds carries the caller's 5.
TEST_F(BoardRoomsTest, RoundsComeFromTheRecordsServiceForTheRoomsRecord) {
  // Before an initial message there is no record to ask for, so the board answers at once, without
  // a rounds member and without a request.
  Store::Root()->Do(BoardKeys::GET_ROUNDS, MakeObject({{"identity", 4}}));
  EXPECT_EQ(Events(), R"(board.got.rounds {"identity":4})");

  Initial();  // its commons name the record "rec"
  events.clear();
  Store::Root()->Do(BoardKeys::GET_ROUNDS, MakeObject({{"identity", 5}}));
  const std::string asked = Events();
  // rfind from position 0 can match only at the start, so this tests for a prefix.
  ASSERT_EQ(asked.rfind("record.get.rounds ", 0), 0u) << asked;
  JsonObjectPtr request = ParseJsonObject(asked.substr(asked.find(' ') + 1));
  EXPECT_EQ(WriteJson(request->Get("_id")), R"("rec")");
  EXPECT_EQ(WriteJson(request->Get("players")), At("board.players"));
  // Taken from the request instead of being assumed equal to the caller's 5.
  const int32_t identity = JsonUtil::GetIdentity(request);
  // Another request's answer is not this one's.
  Store::Root()->Do(StorePath::RECORD_GOT_ROUNDS, MakeObject({{"identity", identity + 1}, {"rounds", MakeArray({1})}}));
  EXPECT_EQ(Events(), "");
  Store::Root()->Do(StorePath::RECORD_GOT_ROUNDS, MakeObject({{"identity", identity}, {"rounds", MakeArray({1, 2})}}));
  EXPECT_EQ(Events(), R"(board.got.rounds {"identity":5,"rounds":[1,2]})");
  EXPECT_EQ(At("board.rounds"), "[1,2]");
  // An answer without rounds clears the list.
  Store::Root()->Do(BoardKeys::GET_ROUNDS, MakeObject({{"identity", 6}}));
  // The new request has to be read for its own identity; the answer below uses that one, not the
  // first.
  const std::string again = Events();
  const int32_t second = JsonUtil::GetIdentity(ParseJsonObject(again.substr(again.find(' ') + 1)));
  Store::Root()->Do(StorePath::RECORD_GOT_ROUNDS, MakeObject({{"identity", second}}));
  // Here rounds is present and null, unlike the answer without a record, which lacks the member.
  EXPECT_EQ(Events(), R"(board.got.rounds {"identity":6,"rounds":null})");
  EXPECT_EQ(At("board.rounds"), "null");
}

}  // namespace
}  // namespace qemo::test
