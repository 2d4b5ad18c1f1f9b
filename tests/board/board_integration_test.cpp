// The board against testserver/: the client connects through the gate; room requests go
// to the lobby server, which seats the player at the game server's table and answers
// with the way to the table scene; the table's messages reach the board, its actions
// change the server's own view of the table, and a message the server's fault knob
// dropped comes back through the board's resynchronisation. The servers' answers carry
// the message as they received it, so each key's message is checked as built.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board_controller.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "board/create_room_data.h"
#include "board/player_info_data.h"
#include "core/json_util.h"
#include "net/session/network_controller.h"
#include "store/store_path.h"
#include "support/board_served_test.h"

namespace qemo {
namespace {

class BoardIntegrationTest : public test::BoardServedTest {
 protected:
  BoardIntegrationTest() : BoardServedTest("board_integration", "GameTable", "qemo") {
    for (const char* key : {BoardKeys::DONE, BoardKeys::DECLARE_SUCCESSFULLY, BoardKeys::EMOTED,
                            BoardKeys::SEND_EMOJI, StorePath::USER_GO_BACK_LOBBY, BoardKeys::INITED}) {
      Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        events.push_back(std::string(key) + " " + WriteJson(e.Context.Json()));
      });
    }
    Store::Root()->Register(this, StorePath::BOARD_INFO_SHOWED, [this](Store*, ObserverCallbackEventArgs& e) {
      OperationPtr operation = e.Context.Operation();
      const auto* answer = operation ? std::any_cast<JsonObjectPtr>(&operation->Result) : nullptr;
      events.push_back("board.info.showed " + std::to_string(operation ? static_cast<int>(operation->State()) : -1) +
                       " " + (answer ? WriteJson(JsonValue(JsonUtil::GetObject(*answer, "received"))) : ""));
    });
    Store::Root()->Register(this, StorePath::BOARD_CREATED_ROOM, [this](Store*, ObserverCallbackEventArgs& e) {
      Store* const* store = e.Context.Get<Store*>();
      events.push_back(std::string("board.created.room ") + (store && *store == room.get() ? "the store" : "null"));
    });
  }
  // The runtime ends before this fixture's observers and stores go.
  ~BoardIntegrationTest() override { runtime.reset(); }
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
  // Creates a room through the board; the player's id, which the board waits for before
  // it applies a table message, is the one the server seated.
  void CreateRoom(const char* config = R"({"game": "qemo", "maxRound": 2, "maxPlayers": 4, "paymentType": "aa"})") {
    room->SetLocal("config", ParseJsonObject(config));
    ASSERT_EQ(Answer("board.create.room", Context::Of<Store*>(room.get())), "board.created.room the store");
    JsonArrayPtr rooms = JsonUtil::GetArray(server->Control("tableRooms"), "rooms");
    ASSERT_TRUE(rooms && rooms->size() == 1);
    JsonArrayPtr seats = JsonUtil::GetArray((*rooms)[0].Object(), "seats");
    ASSERT_TRUE(seats && !seats->empty());
    uid = static_cast<int32_t>((*seats)[0].NumberAsDouble());
    ASSERT_NE(uid, 0);
    Store::Root()->Set(StorePath::USER_ID, uid);
    ASSERT_TRUE(Until([&] { return BoardTree::PushCount() >= 1; }));
    // A stand-in for the table screens, which take every paced event at once.
    for (const char* key : {BoardKeys::INITED, BoardKeys::DEALT, BoardKeys::DRAWN,
                            BoardKeys::DISCARDED, BoardKeys::DECIDING, BoardKeys::DECLARED,
                            BoardKeys::LOST, BoardKeys::SCORE_CHANGED, BoardKeys::FINISHED,
                            BoardKeys::VOTING, BoardKeys::VOTED, BoardKeys::STATE_CHANGED}) {
      Store::Root()->RegisterRoutineCallback(&screens, key, [](Store*, ObserverCallbackEventArgs&) { return Done(); });
    }
    Store::Initiate(&screens, BoardKeys::BOARD, [](Store*, ObserverCallbackEventArgs&) {});
  }
  static engine::Routine Done() { co_return; }
  // The game server's own view of the player's table.
  JsonObjectPtr View() { return server->Control("tableView", MakeObject({{"uid", uid}})); }
  static std::vector<int32_t> Sorted(const JsonArrayPtr& tiles) {
    std::vector<int32_t> out;
    if (tiles) {
      for (const JsonValue& t : *tiles) out.push_back(static_cast<int32_t>(t.NumberAsDouble()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<int32_t> BoardHand() const { return Sorted(Store::Root()->GetArray("board.players[0].cards")); }
  // Waits until the server's table waits for the player to discard and the board holds
  // all of that table; -> the server's view.
  JsonObjectPtr UntilOwnTurn() {
    JsonObjectPtr view;
    Until([&] {
      view = View();
      JsonObjectPtr table = JsonUtil::GetObject(view, "view");
      const std::vector<int32_t> hand = Sorted(JsonUtil::GetArray(table, "hand"));
      return JsonUtil::Get<int32_t>(table, "state") == 30 && hand.size() % 3 == 2 &&
             BoardTree::PushCount() == JsonUtil::Get<int32_t>(view, "pushCount") && BoardHand() == hand;
    });
    return view;
  }

  void Push(const std::string& route, const std::string& message) {
    auto push = MakeObject({{"route", route}, {"msg", ParseJsonObject(message)}});
    ASSERT_EQ(JsonUtil::Get<int32_t>(server->Control("push", push), "sent"), 1);
  }

  std::vector<std::string> events;
  std::unique_ptr<Store> room = Store::Create("CreateRoomData");
  int screens = 0;
};

TEST_F(BoardIntegrationTest, TableActionsArriveAtTheGameServerAsBuilt) {
  CreateRoom();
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

  // An answer to an offer long gone is stale: the server answers 200 and changes nothing.
  const std::string declared = Answer("board.declare", ParseJson(R"({"turn": 5, "id": 2})"));
  EXPECT_NE(declared.find("board.declare.successfully 5"), std::string::npos) << declared;
  // Before the deal, leaving frees the seat; an action of a player without a seat is
  // refused, and a refused action sends the player back to the lobby.
  ASSERT_NE(Answer("board.do", ParseJson(R"({"type": "leave"})")).find("board.done {"), std::string::npos);
  EXPECT_EQ(Answer("board.do", ParseJson(R"({"type": "ready"})")), "user.goBack.lobby null");
}

TEST_F(BoardIntegrationTest, RoomRequestsArriveAtTheLobbyServer) {
  // No room has that code, no gold room that level, and "000000" is no code at all.
  EXPECT_EQ(Answer("board.join.room", ParseJson(R"({"type": 1, "code": "123456"})")),
            R"(board.info.showed 3 {"game":"qemo","sceneId":"qemo","scene":"Main","code":"123456","step":0})");
  EXPECT_EQ(Answer("board.join.room", ParseJson(R"({"type": 2, "id": 12})")),
            R"(board.info.showed 3 {"game":"qemo","sceneId":"qemo","scene":"Main","configId":12})");
  EXPECT_EQ(Answer("board.join.room", ParseJson(R"({"type": 1, "code": "000000"})")),
            R"(board.info.showed 3 {"game":"qemo","sceneId":"qemo","scene":"Main","code":"000000","step":0})");
  EXPECT_TRUE(Store::Root()->GetObj("navigation.sceneContexts.GameTable").IsNull()) << "a refused join goes nowhere";
  EXPECT_EQ(Answer("board.join.room", ParseJson(R"({"type": 2, "id": 1})")),
            R"(board.info.showed 2 {"game":"qemo","sceneId":"qemo","scene":"Main","configId":1})");
  room->SetLocal("config", MakeObject({{"maxRound", 8}}));
  EXPECT_EQ(Answer("board.create.room", Context::Of<Store*>(room.get())), "board.created.room the store");
  const JsonObjectPtr stats = server->Control("stats");
  const std::string text = WriteJson(JsonValue(stats));
  EXPECT_NE(text.find("lobby.game.createPrivateRoom"), std::string::npos) << text;
}

// A created room: its code, the way to the table scene, the first table message applied.
TEST_F(BoardIntegrationTest, ACreatedRoomTakesThePlayerToItsTable) {
  CreateRoom();
  const JsonObjectPtr view = View();
  const std::string code = JsonUtil::Get<std::string>(view, "room");
  EXPECT_EQ(code.size(), 6u);
  EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
  EXPECT_EQ(BoardTree::Id(), code);
  EXPECT_EQ(WriteJson(Store::Root()->GetObj("navigation.sceneContexts.GameTable")), R"({"sceneId":"qemo"})");
  EXPECT_EQ(BoardTree::PushCount(), 1);
  EXPECT_EQ(Store::Root()->GetInt("board.players[0].uid"), uid);
  EXPECT_EQ(Store::Root()->GetArray("board.players")->size(), 4u);

  // Three robots and the player's ready: the deal; the board holds the server's hand.
  for (int i = 0; i < 3; ++i) ASSERT_NE(Answer("board.add.robot", Context()).find("board.done"), std::string::npos);
  ASSERT_NE(Answer("board.ready", Context()).find("board.done"), std::string::npos);
  const JsonObjectPtr dealt = UntilOwnTurn();
  const std::vector<int32_t> hand = Sorted(JsonUtil::GetArray(JsonUtil::GetObject(dealt, "view"), "hand"));
  ASSERT_EQ(hand.size(), 14u) << "the owner deals and draws first";
  EXPECT_EQ(BoardHand(), hand);

  // A discard on the wire: the server's table moves on, and so does the board.
  const int32_t tile = hand.front();
  ASSERT_NE(Answer("board.discard", MakeObject({{"cards", MakeArray({tile})}})).find("board.done"), std::string::npos);
  const JsonObjectPtr next = UntilOwnTurn();
  const std::vector<int32_t> after = Sorted(JsonUtil::GetArray(JsonUtil::GetObject(next, "view"), "hand"));
  EXPECT_EQ(std::count(after.begin(), after.end(), tile), 0);
  EXPECT_EQ(BoardHand(), after);
  EXPECT_GT(BoardTree::PushCount(), JsonUtil::Get<int32_t>(dealt, "pushCount"));
}

// A table message the server drops is found missing by the next one; the board's "sync"
// brings it back and the board holds the server's table again.
TEST_F(BoardIntegrationTest, ADroppedMessageIsResynchronised) {
  CreateRoom();
  ASSERT_NE(Answer("board.do", ParseJson(R"({"type": "start"})")).find("board.done"), std::string::npos);
  const JsonObjectPtr dealt = UntilOwnTurn();
  const std::vector<int32_t> hand = Sorted(JsonUtil::GetArray(JsonUtil::GetObject(dealt, "view"), "hand"));
  ASSERT_EQ(hand.size(), 14u);
  std::vector<std::string> syncs;
  Store::Root()->Register(this, BoardKeys::SYNC, [&](Store*, ObserverCallbackEventArgs& e) {
    syncs.push_back(WriteJson(e.Context.Json()));
  });
  server->Control("tableFault", MakeObject({{"uid", uid}, {"drop", 1}}));
  const int32_t held = JsonUtil::Get<int32_t>(dealt, "pushCount");
  ASSERT_NE(Answer("board.discard", MakeObject({{"cards", MakeArray({hand.back()})}})).find("board.done"),
            std::string::npos);
  const JsonObjectPtr next = UntilOwnTurn();
  EXPECT_EQ(JsonUtil::Get<int32_t>(JsonUtil::GetObject(next, "faults"), "dropped"), 1);
  EXPECT_EQ(BoardTree::PushCount(), JsonUtil::Get<int32_t>(next, "pushCount"));
  EXPECT_EQ(BoardHand(), Sorted(JsonUtil::GetArray(JsonUtil::GetObject(next, "view"), "hand")));
  // Every message past the gap asked for the missed ones, from the last before the gap.
  ASSERT_FALSE(syncs.empty());
  for (const std::string& sync : syncs) EXPECT_EQ(sync, R"({"forced":false,"pushCount":)" + std::to_string(held) + "}");
  for (size_t i = 0; i < 4; ++i) {
    const std::string seat = "board.players[" + std::to_string(i) + "]";
    const int32_t seatUid = Store::Root()->GetInt(seat + ".uid");
    JsonArrayPtr seats = JsonUtil::GetArray(JsonUtil::GetObject(next, "view"), "seats");
    for (const JsonValue& s : *seats) {
      if (JsonUtil::Get<int32_t>(s.Object(), "uid") != seatUid) continue;
      EXPECT_EQ(WriteJson(Store::Root()->GetObj(seat + ".discards")),
                WriteJson(JsonValue(JsonUtil::GetArray(s.Object(), "discards"))))
          << seat;
    }
  }
}

TEST_F(BoardIntegrationTest, TablePushesFromTheServerReachTheBoard) {
  Store::Root()->Set(StorePath::USER_ID, 9);
  Push("onGameRoomUpdated", R"({"init": true, "id": "r1", "pushCounts": [{"uid": 9, "current": 1, "last": 0}],
        "seats": [{"id": 1, "uid": 9}, {"id": 2, "uid": 5}], "controls": {"playingState": 30}})");
  ASSERT_TRUE(Until([&] { return BoardTree::StepIndex() == 0; }));
  Push("onGameRoomAction", R"({"pushCounts": [{"uid": 9, "current": 2, "last": 1}],
        "action": {"type": "chat", "players": [{"uid": 5, "strData": [{"key": "type", "values": ["emote"]},
                                                                      {"key": "key", "values": ["wave"]}]}]}})");
  ASSERT_TRUE(Until([&] { return BoardTree::PushCount() == 2; }));
  std::string seen;
  for (const std::string& e : events) {
    if (e.rfind("board.inited", 0) != 0) seen += e;
  }
  EXPECT_EQ(seen, R"(board.emoted {"index":1,"key":"wave"})");
}

}  // namespace
}  // namespace qemo
