// qemo-client --play killed (SIGKILL) in the middle of a round and started again on the same
// data folder, against testserver/: the game server keeps the player's seat after the
// connection is gone; the restarted client logs in by itself and the answer to its lobby entry
// takes it back to its table, whose fresh initial message rebuilds the board; it then plays
// the room to its end. At each round's end its board must hold what the server held.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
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
using Clock = std::chrono::steady_clock;

// The server waits this long for a move of the player before it plays it, so that the round
// does not move on while the killed client is away, however slow the machine is. The robots
// move at once and the seeds fix every choice, so the round's course does not depend on
// timing: with this seed it is still being played when the player has discarded twice.
constexpr double TURN_SECONDS = 60;

std::string Tail(const std::string& text, size_t n = 6000) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

// The table message a client's board applied first, from its log (the JSON line after the
// step's log line); null when there is none.
JsonObjectPtr FirstStep(const std::string& log) {
  const size_t at = log.find("Board step processing: 0");
  const size_t start = at == std::string::npos ? at : log.find('\n', at);
  if (start == std::string::npos) return nullptr;
  std::string line = log.substr(start + 1, log.find('\n', start + 1) - start - 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  try {
    return ParseJsonObject(line);
  } catch (const JsonParseError&) {
    return nullptr;
  }
}

// The server's view of uid's open table once the round is played and the player has
// discarded `discards` times in it; null after limit.
JsonObjectPtr WaitForDiscards(const test::MainRoad& road, int32_t uid, size_t discards,
                              std::chrono::seconds limit) {
  for (const auto end = Clock::now() + limit; Clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
    const JsonObjectPtr view = JsonUtil::GetObject(road.View(uid, "", 0), "view");
    if (!view || JsonUtil::Get<int32_t>(view, "state") != 30) continue;
    const JsonArrayPtr seats = JsonUtil::GetArray(view, "seats");
    const int32_t me = JsonUtil::Get<int32_t>(view, "seat");
    if (!seats || me < 0 || static_cast<size_t>(me) >= seats->size()) continue;
    const JsonArrayPtr thrown = JsonUtil::GetArray((*seats)[static_cast<size_t>(me)].Object(), "discards");
    if (thrown && thrown->size() >= discards) return view;
  }
  return nullptr;
}

// The client sessions the server's connectors hold.
size_t Sessions(const test::TestServer& server) {
  size_t n = 0;
  const JsonArrayPtr connectors = JsonUtil::GetArray(server.Control("stats"), "connectors");
  for (const JsonValue& c : connectors ? *connectors : JsonArray{}) {
    const JsonArrayPtr sessions = JsonUtil::GetArray(c.Object(), "sessions");
    n += sessions ? sessions->size() : 0;
  }
  return n;
}

bool WaitForNoSession(const test::TestServer& server, std::chrono::seconds limit) {
  for (const auto end = Clock::now() + limit; Clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
    if (Sessions(server) == 0) return true;
  }
  return false;
}

TEST(ClientRejoinIntegrationTest, AClientKilledMidRoundIsBackAtItsTableWhenStartedAgain) {
  test::TempFolder temp{"client_rejoin"};
  test::MainRoad road(temp.path(), 2, "rejoin", TURN_SECONDS);
  std::unique_ptr<test::PlayedClient> first = road.StartClient(QEMO_CLIENT, 300, 8);
  const int32_t uid = road.SeatedPlayer(std::chrono::seconds(60));
  ASSERT_GT(uid, 0) << "no room was made\n" << Tail(first->Log());
  ASSERT_TRUE(WaitForDiscards(road, uid, 2, std::chrono::seconds(120)))
      << "the player did not discard twice in the first round\n"
      << Tail(first->Log());
  ASSERT_TRUE(first->Kill()) << "the client ended before it was killed\n" << Tail(first->Log());

  // The connection is gone; the seat stays and the round waits for the player's move.
  ASSERT_TRUE(WaitForNoSession(road.Server(), std::chrono::seconds(30)))
      << "the server still holds the killed client's session";
  const JsonObjectPtr away = road.View(uid, "", 0);
  const std::string room = JsonUtil::Get<std::string>(away, "room");
  ASSERT_FALSE(room.empty()) << "the player lost its seat with its connection: " << WriteJson(JsonValue(away));
  EXPECT_EQ(JsonUtil::Get<int32_t>(JsonUtil::GetObject(away, "view"), "state"), 30) << WriteJson(JsonValue(away));
  const int32_t countAway = JsonUtil::Get<int32_t>(away, "pushCount");

  std::unique_ptr<test::PlayedClient> again = road.StartClientAgain(QEMO_CLIENT, 240, 8, "client-again.log");
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE("round " + std::to_string(n));
    const test::PlayReport end = again->Next(std::chrono::seconds(120));
    ASSERT_EQ(end.kind, Kind::RoundEnd) << "the restarted client did not reach the round's end at its table\n"
                                        << Tail(again->Log());
    ASSERT_TRUE(end.board) << Tail(again->Out());
    EXPECT_EQ(test::BoardUid(end.board), uid);
    EXPECT_EQ(test::BoardRoom(end.board), room);
    EXPECT_EQ(test::BoardRound(end.board), n);
    const JsonObjectPtr server = road.View(uid, room, n);
    ASSERT_TRUE(server && JsonUtil::GetObject(server, "view")) << "no view of round " << n;
    EXPECT_EQ(test::CompareBoard(end.board, JsonUtil::GetObject(server, "view")), std::vector<std::string>{})
        << WriteJson(JsonValue(end.board));
    EXPECT_EQ(JsonUtil::Get<int32_t>(end.board, "pushCount"), JsonUtil::Get<int32_t>(server, "pushCount"));
    if (HasFatalFailure()) return;
  }

  // The board started again from a whole table of the running round, numbered after every
  // message the killed client was sent.
  const std::string log = again->Log();
  const JsonObjectPtr step = FirstStep(log);
  ASSERT_TRUE(step) << Tail(log);
  EXPECT_TRUE(JsonUtil::Get<bool>(step, "init")) << WriteJson(JsonValue(step));
  EXPECT_EQ(JsonUtil::Get<std::string>(step, "id"), room);
  EXPECT_EQ(JsonUtil::Get<int32_t>(JsonUtil::GetObject(step, "controls"), "playingState"), 30)
      << WriteJson(JsonValue(step));
  const JsonArrayPtr counts = JsonUtil::GetArray(step, "pushCounts");
  ASSERT_TRUE(counts && !counts->empty()) << WriteJson(JsonValue(step));
  EXPECT_GT(JsonUtil::Get<int32_t>((*counts)[0].Object(), "current"), countAway);

  EXPECT_EQ(again->Next(std::chrono::seconds(60)).kind, Kind::FinalResult) << Tail(again->Log());
  EXPECT_EQ(again->Next(std::chrono::seconds(60)).kind, Kind::Lobby) << Tail(again->Log());
  const test::PlayReport exited = road.Quit(*again, std::chrono::seconds(30));
  EXPECT_EQ(exited.kind, Kind::Exited) << Tail(again->Log());
  EXPECT_EQ(exited.status, 0) << Tail(again->Log());
}

}  // namespace
}  // namespace qemo
