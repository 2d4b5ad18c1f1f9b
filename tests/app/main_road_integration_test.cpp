// qemo-client --play along the main road against testserver/: guest login, the lobby, a
// private room of two rounds, three robots, both rounds (with melds the player claims), the
// final result, back to the lobby, and the client's end on the server's "quit". At each round's end the client's board must hold what the game server held for
// that player when the round ended.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"
#include "support/board_compare.h"
#include "support/main_road.h"
#include "support/played_client.h"
#include "support/temp_folder.h"

namespace qemo {
namespace {

using Kind = test::PlayReport::Kind;

std::string Tail(const std::string& text, size_t n = 6000) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

TEST(MainRoadIntegrationTest, AGuestPlaysAPrivateRoomOfTwoRoundsAndReturnsToTheLobby) {
  test::TempFolder temp{"main_road"};
  test::MainRoad road(temp.path(), 2, "main-road");
  std::unique_ptr<test::PlayedClient> client = road.StartClient(QEMO_CLIENT, 240, 8);

  int32_t uid = 0;
  size_t melds = 0;
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE("round " + std::to_string(n));
    const test::PlayReport end = client->Next(std::chrono::seconds(120));
    ASSERT_EQ(end.kind, Kind::RoundEnd) << "the round did not end\n" << Tail(client->Log());
    EXPECT_EQ(end.round, n);
    EXPECT_GT(end.peakKb, 0);
    ASSERT_TRUE(end.board) << Tail(client->Out());
    uid = test::BoardUid(end.board);
    ASSERT_GT(uid, 0);
    EXPECT_EQ(test::BoardRound(end.board), n);
    EXPECT_EQ(JsonUtil::Get<int32_t>(end.board, "totalRound"), 2);
    // Three robots joined the player's room.
    const JsonArrayPtr players = JsonUtil::GetArray(end.board, "players");
    ASSERT_TRUE(players && players->size() == 4) << WriteJson(JsonValue(end.board));
    for (size_t i = 1; i < 4; ++i) {
      EXPECT_GE(JsonUtil::Get<int32_t>((*players)[i].Object(), "uid"), test::MainRoad::kFirstRobotUid);
    }
    const JsonObjectPtr server = road.View(uid, test::BoardRoom(end.board), n);
    ASSERT_TRUE(server && JsonUtil::GetObject(server, "view")) << "no view of round " << n;
    EXPECT_EQ(test::CompareBoard(end.board, JsonUtil::GetObject(server, "view")), std::vector<std::string>{});
    melds += test::ViewerMelds(end.board);
    // The round's last message is the one the board applied last.
    EXPECT_EQ(JsonUtil::Get<int32_t>(end.board, "pushCount"), JsonUtil::Get<int32_t>(server, "pushCount"));
  }
  const test::PlayReport result = client->Next(std::chrono::seconds(60));
  ASSERT_EQ(result.kind, Kind::FinalResult) << Tail(client->Log());
  const test::PlayReport lobby = client->Next(std::chrono::seconds(60));
  ASSERT_EQ(lobby.kind, Kind::Lobby) << Tail(client->Log());
  EXPECT_GE(lobby.seconds, result.seconds);
  // The server's "quit" ends the client by itself.
  const test::PlayReport exited = road.Quit(*client, std::chrono::seconds(30));
  EXPECT_EQ(exited.kind, Kind::Exited) << Tail(client->Log());
  EXPECT_EQ(exited.status, 0);

  // The road before the table, as the client logged it, and the player's own actions.
  const std::string log = client->Log();
  for (const char* step : {"qemo-client: tapping Login Root/LoginButtons/GuestLogin", "route: lobby.handler.login",
                           "route: lobby.handler.entry", "qemo-client: tapping Lobby Root/Rooms/CreateRoom",
                           "qemo-client: tapping UI Root/WindowController/CreateRoomWindow/Create",
                           "route: lobby.game.createPrivateRoom", "qemo-client: play: ",
                           "qemo-client: the client quit itself"}) {
    EXPECT_NE(log.find(step), std::string::npos) << "not reached: " << step;
  }
  // The road's seeds give the player claims of its own, and its melds went through the
  // board comparison above.
  EXPECT_GT(melds, 0u) << Tail(log);
  EXPECT_TRUE(log.find("qemo-client: play: taking the pung") != std::string::npos ||
              log.find("qemo-client: play: taking the kong") != std::string::npos ||
              log.find("qemo-client: play: taking the chow") != std::string::npos)
      << Tail(log);
  // Without faults nothing was missing: no sync but the idle timer's.
  const JsonObjectPtr ledger = JsonUtil::GetObject(road.View(uid, "", 0), "ledger");
  ASSERT_TRUE(ledger);
  EXPECT_EQ(JsonUtil::Get<int32_t>(JsonUtil::GetObject(ledger, "gaps"), "made"), 0);
  EXPECT_EQ(JsonUtil::Get<int32_t>(JsonUtil::GetObject(ledger, "syncs"), "gap"), 0);
  EXPECT_EQ(JsonUtil::Get<int32_t>(JsonUtil::GetObject(ledger, "syncs"), "other"), 0) << WriteJson(JsonValue(ledger));
}

}  // namespace
}  // namespace qemo
