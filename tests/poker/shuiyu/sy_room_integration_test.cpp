// The board against testserver/ in a Shui Yu room: the player creates the room from the
// poker lobby, plays every round by the board's keys (scramble, bet, the group chosen
// from the groups offered, the calls of 大话水鱼) beside the server's robots, and at
// each round's end the board holds what the server's own view of the table holds: each
// seat's scramble, bet, group, calls and score.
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
#include "core/json_util.h"
#include "net/session/network_controller.h"
#include "store/store_path.h"
#include "support/board_served_test.h"

namespace qemo {
namespace {

int64_t Int(const JsonValue* value) { return value && value->IsNumber() ? static_cast<int64_t>(value->NumberAsDouble()) : 0; }
int64_t Int(const JsonObjectPtr& object, const char* key) { return object ? Int(object->Find(key)) : 0; }

std::vector<int64_t> Ints(const JsonArrayPtr& array) {
  std::vector<int64_t> out;
  if (array) {
    for (const JsonValue& v : *array) out.push_back(Int(&v));
  }
  return out;
}

std::string Text(const std::vector<int64_t>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
  return out + "]";
}

class SyRoomIntegrationTest : public test::BoardServedTest {
 protected:
  SyRoomIntegrationTest() : BoardServedTest("sy_room_integration", "SyGameTable", "sy") {
    Store::Root()->Register(this, StorePath::BOARD_CREATED_ROOM, [this](Store*, ObserverCallbackEventArgs& e) {
      Store* const* store = e.Context.Get<Store*>();
      created = store && *store == room.get();
    });
  }
  // The runtime ends before this fixture's observers and stores go.
  ~SyRoomIntegrationTest() override { runtime.reset(); }
  void CreateRoom(const std::string& config) {
    room->SetLocal("config", ParseJsonObject(config));
    Store::Root()->Do("board.create.room", Context::Of<Store*>(room.get()));
    ASSERT_TRUE(Until([&] { return created; }));
    JsonArrayPtr rooms = JsonUtil::GetArray(server->Control("tableRooms"), "rooms");
    ASSERT_TRUE(rooms && rooms->size() == 1);
    JsonArrayPtr seats = JsonUtil::GetArray((*rooms)[0].Object(), "seats");
    ASSERT_TRUE(seats && !seats->empty());
    uid = static_cast<int32_t>((*seats)[0].NumberAsDouble());
    ASSERT_NE(uid, 0);
    Store::Root()->Set(StorePath::USER_ID, uid);
    ASSERT_TRUE(Until([&] { return BoardTree::PushCount() >= 1; }));
    // A stand-in for the table screens, which take every paced event at once.
    // The choice as the board offers it when it opens (the next message clears it).
    Store::Root()->RegisterRoutineCallback(&screens, BoardKeys::DECIDING, [this](Store*, ObserverCallbackEventArgs&) {
      deciding.clear();
      JsonArrayPtr offered = Store::Root()->GetArray("board.players[0].declarations");
      if (offered) {
        for (const JsonValue& d : *offered) deciding.push_back(Ints(JsonUtil::GetArray(d.Object(), "cards")));
      }
      return Done();
    });
    for (const char* key : {BoardKeys::INITED, BoardKeys::DEALT, BoardKeys::DRAWN, BoardKeys::DISCARDED,
                            BoardKeys::DECLARED, BoardKeys::LOST, BoardKeys::SCORE_CHANGED,
                            BoardKeys::FINISHED, BoardKeys::VOTING, BoardKeys::VOTED, BoardKeys::STATE_CHANGED}) {
      Store::Root()->RegisterRoutineCallback(&screens, key, [](Store*, ObserverCallbackEventArgs&) { return Done(); });
    }
    Store::Initiate(&screens, BoardKeys::BOARD, [](Store*, ObserverCallbackEventArgs&) {});
  }
  static engine::Routine Done() { co_return; }

  // The server's view when the board has taken in every message sent to the player, or null.
  JsonObjectPtr Settled() {
    // By the room's code: an ended room is no player's open room.
    JsonObjectPtr ask = MakeObject({{"uid", uid}});
    if (!code.empty()) ask->Set("room", code);
    JsonObjectPtr answer = server->Control("tableView", ask);
    const JsonValue* at = answer ? answer->Find("room") : nullptr;
    if (code.empty() && at && at->IsString()) code = *at->String();
    JsonObjectPtr view = JsonUtil::GetObject(answer, "view");
    return view && JsonUtil::GetArray(view, "seats") && BoardTree::PushCount() == Int(answer, "pushCount") ? view : nullptr;
  }
  // The settled view that differs from `before` (any, when empty).
  JsonObjectPtr SettledView(const std::string& before = "", double seconds = 15) {
    JsonObjectPtr view;
    Until([&] {
      view = Settled();
      return view && WriteJson(JsonValue(view)) != before;
    }, seconds);
    return view;
  }

  // The board's seat i against the server's seat (the board puts the player at 0).
  std::vector<std::string> Compare(const JsonObjectPtr& view) {
    std::vector<std::string> differences;
    JsonArrayPtr seats = JsonUtil::GetArray(view, "seats");
    if (!seats || seats->empty()) return {"no server seats"};
    const int64_t n = static_cast<int64_t>(seats->size());
    const int64_t me = Int(view, "seat");
    for (int64_t s = 0; s < n; ++s) {
      JsonObjectPtr seat = (*seats)[s].Object();
      const std::string at = "board.players[" + std::to_string(((s - me) % n + n) % n) + "].";
      const std::string name = "seat " + std::to_string(s) + " ";
      const auto same = [&](const char* what, int64_t ours, int64_t theirs) {
        if (ours != theirs) {
          differences.push_back(name + what + ": board " + std::to_string(ours) + " server " + std::to_string(theirs));
        }
      };
      same("uid", Store::Root()->GetInt(at + "uid"), Int(seat, "uid"));
      same("scramble", Store::Root()->GetInt(at + "scrambleBanker"), Int(seat, "scramble"));
      same("bet", Store::Root()->GetInt(at + "bet"), Int(seat, "bet"));
      same("score", Store::Root()->GetInt(at + "score"), Int(seat, "score"));
      const std::vector<int64_t> calls = Ints(Store::Root()->GetArray(at + "status.values"));
      const std::vector<int64_t> serverCalls = Ints(JsonUtil::GetArray(seat, "calls"));
      if (calls != serverCalls) differences.push_back(name + "calls: board " + Text(calls) + " server " + Text(serverCalls));
      JsonObjectPtr group = JsonUtil::GetObject(seat, "group");
      const std::vector<int64_t> cards = Ints(Store::Root()->GetArray(at + "melds[0].cards"));
      const std::vector<int64_t> serverCards = group ? Ints(JsonUtil::GetArray(group, "cards")) : std::vector<int64_t>{};
      if (cards != serverCards) differences.push_back(name + "group: board " + Text(cards) + " server " + Text(serverCards));
      if (group) same("group id", Store::Root()->GetInt(at + "melds[0].id"), Int(group, "id"));
    }
    return differences;
  }

  // The player's own move in the server's state, by the board's keys; -> false when it owes
  // none. `call` picks the call among those the player may make.
  bool Move(const JsonObjectPtr& view, const std::function<int64_t(const std::vector<int64_t>&)>& call) {
    const int64_t state = Int(view, "state");
    const int64_t me = Int(view, "seat");
    JsonObjectPtr mine = (*JsonUtil::GetArray(view, "seats"))[static_cast<size_t>(me)].Object();
    const int32_t round = Store::Root()->GetInt(BoardKeys::ROUND);
    if (state == 21 && Int(mine, "scramble") == 0) {
      Store::Root()->Do(BoardKeys::SCRAMBLE_BANKER, MakeObject({{"status", 2}, {"round", round}}));
      return true;
    }
    if (state == 22 && Int(view, "banker") != me && Int(mine, "bet") == 0) {
      Store::Root()->Do(BoardKeys::BET, MakeObject({{"bet", 1}, {"round", round}}));
      return true;
    }
    JsonArrayPtr groups = JsonUtil::GetArray(view, "groups");
    if (state == 30 && groups && !groups->empty()) {
      // The own groups are the ones the board offered, in order.
      std::vector<std::vector<int64_t>> own;
      for (const JsonValue& g : *groups) own.push_back(Ints(JsonUtil::GetArray(g.Object(), "cards")));
      offeredGroups.push_back(own == deciding);
      const int64_t id = Int((*groups)[groups->size() - 1].Object(), "id");
      Store::Root()->Do(BoardKeys::DECLARE,
                        MakeObject({{"id", id}, {"turn", Store::Root()->GetInt(BoardKeys::TURN)}, {"round", round}}));
      return true;
    }
    if (state == 31 && Int(view, "banker") != me) {
      const std::vector<int64_t> values = Ints(JsonUtil::GetArray(mine, "calls"));
      const int64_t last = values.empty() ? 0 : values.back();
      std::vector<int64_t> options;
      if (last == 0) options = {101, 102, 201};
      if (last == 103) options = {204, 205};
      if (last == 104) options = {206, 207};
      if (options.empty()) return false;
      Store::Root()->Do(BoardKeys::CALL, MakeObject({{"uid", uid}, {"value", call(options)}}));
      return true;
    }
    return false;
  }

  // Plays the room to its end; -> the differences of each round's end.
  std::vector<std::string> PlayRoom(int rounds, const std::function<int64_t(const std::vector<int64_t>&)>& call) {
    std::vector<std::string> differences;
    Store::Root()->Do(BoardKeys::START);
    for (int played = 0; played < rounds;) {
      JsonObjectPtr view = SettledView();
      if (!view) return {"the board does not settle"};
      const int64_t state = Int(view, "state");
      if (state == 10 || state == 60) {
        if (Int(view, "played") > played) {
          for (const std::string& d : Compare(view)) differences.push_back("round " + std::to_string(played + 1) + " " + d);
          ++played;
          if (played < rounds) Store::Root()->Do(BoardKeys::READY);
          continue;
        }
      }
      if (!Move(view, call)) {
        Until([] { return false; }, 0.05);
        continue;
      }
      // The move's answer and what it changed, before the next look.
      SettledView(WriteJson(JsonValue(view)), 3);
      if (++steps > 2000) return {"the room does not end"};
    }
    return differences;
  }

  std::unique_ptr<Store> room = Store::Create("CreateRoomData");
  bool created = false;
  std::string code;
  int screens = 0;
  int steps = 0;
  std::vector<bool> offeredGroups;
  std::vector<std::vector<int64_t>> deciding;
};

TEST_F(SyRoomIntegrationTest, EachRoundOfAClassicRoomEndsWithTheBoardAsTheServerHoldsIt) {
  CreateRoom(R"({"game": "sy", "maxPlayers": 3, "maxRound": 2, "hasJoker": 0, "decideDealerType": 1,
                 "winRule": 1, "paymentType": "aa", "timeoutAutoStart": 0})");
  EXPECT_EQ(Store::Root()->GetInt(BoardKeys::STATE), 10);
  EXPECT_EQ(PlayRoom(2, [](const std::vector<int64_t>& options) { return options.front(); }),
            std::vector<std::string>{});
  EXPECT_EQ(Store::Root()->GetInt(BoardKeys::STATE), 60);
  EXPECT_FALSE(offeredGroups.empty());
  EXPECT_EQ(std::count(offeredGroups.begin(), offeredGroups.end(), false), 0) << "the board's groups are the server's";
}

TEST_F(SyRoomIntegrationTest, EachRoundOfADhsyRoomCarriesTheCallsToTheBoard) {
  CreateRoom(R"({"game": "dhsy", "maxPlayers": 3, "maxRound": 2, "hasJoker": 1, "decideDealerType": 1,
                 "winRule": 1, "paymentType": "aa", "timeoutAutoStart": 0})");
  // Show in the first round, never believe in the second.
  EXPECT_EQ(PlayRoom(2, [](const std::vector<int64_t>& options) {
              return Store::Root()->GetInt(BoardKeys::ROUND) == 1 ? options.front() : options.back();
            }),
            std::vector<std::string>{});
  EXPECT_EQ(Store::Root()->GetInt(BoardKeys::STATE), 60);
}

}  // namespace
}  // namespace qemo
