// The soak: qemo-client --play through one private room of N rounds back to back
// (QEMO_SOAK_ROUNDS, default 3) against testserver/, the rooms seeded from a run seed
// (QEMO_SOAK_SEED, default drawn and printed) and the player's table messages after the
// first faulted at random (drops, duplicates, delays; QEMO_SOAK_FAULT_RATE per message,
// default 0.03). Every round must end with the client's board equal to the server's view
// of that round's end; every gap a fault made must be filled, and no sync may have any
// other cause than a gap or the board's 10 s idle timer. With N >= 6, the client's peak
// memory at the last round must be within 10% of that at round 5. QEMO_SOAK_SPEED sets
// the engine speed (default 8). The player claims melds of its own (its choices seeded
// from the run seed) and they are counted. At the end the client quits on the server's
// "quit" command and must exit well, with no sanitizer report in its log (LeakSanitizer
// reports at the exit). The figures go to standard output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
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

std::string Env(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

std::string Tail(const std::string& text, size_t n = 6000) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

int32_t Member(const JsonObjectPtr& object, const char* part, const char* key) {
  return JsonUtil::Get<int32_t>(JsonUtil::GetObject(object, part), key);
}

TEST(ClientSoakTest, RoundsBackToBackUnderRandomFaultsEndEqualToTheServer) {
  const int rounds = std::stoi(Env("QEMO_SOAK_ROUNDS", "3"));
  const std::string seed = Env("QEMO_SOAK_SEED", std::to_string(std::random_device{}()));
  const double rate = std::stod(Env("QEMO_SOAK_FAULT_RATE", "0.03"));
  const double speed = std::stod(Env("QEMO_SOAK_SPEED", "8"));
  ASSERT_GT(rounds, 0);
  std::cout << "soak: " << rounds << " rounds, seed " << seed << ", fault rate " << rate << ", speed " << speed
            << std::endl;
  RecordProperty("seed", seed);

  test::TempFolder temp{"client_soak"};
  test::MainRoad road(temp.path(), rounds, "soak-" + seed);
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<test::PlayedClient> client = road.StartClient(QEMO_CLIENT, 120.0 + 90.0 * rounds, speed);

  // Faults from the room's creation on; initial messages pass untouched.
  const int32_t uid = road.SeatedPlayer(std::chrono::seconds(60));
  ASSERT_GT(uid, 0) << "no room was made\n" << Tail(client->Log());
  road.Server().Control(
      "tableFault",
      MakeObject(
          {{"uid", uid}, {"random", MakeObject({{"rate", rate}, {"seed", "faults-" + seed}, {"seconds", 2.0}})}}));

  size_t melds = 0;  // the player's own, over the rounds
  int64_t peakAtFive = 0;
  int64_t peakAtLast = 0;
  for (int n = 1; n <= rounds; ++n) {
    SCOPED_TRACE("round " + std::to_string(n) + " of seed " + seed);
    const test::PlayReport end = client->Next(std::chrono::seconds(180));
    ASSERT_EQ(end.kind, Kind::RoundEnd) << "the round did not end\n" << Tail(client->Log());
    ASSERT_EQ(end.round, n);
    ASSERT_TRUE(end.board) << Tail(client->Out());
    ASSERT_EQ(test::BoardUid(end.board), uid);
    EXPECT_EQ(test::BoardRound(end.board), n);
    const JsonObjectPtr server = road.View(uid, test::BoardRoom(end.board), n);
    ASSERT_TRUE(server && JsonUtil::GetObject(server, "view")) << "no view of round " << n;
    const std::vector<std::string> differences = test::CompareBoard(end.board, JsonUtil::GetObject(server, "view"));
    EXPECT_EQ(differences, std::vector<std::string>{}) << WriteJson(JsonValue(end.board));
    EXPECT_EQ(JsonUtil::Get<int32_t>(end.board, "pushCount"), JsonUtil::Get<int32_t>(server, "pushCount"));
    // Every gap so far has been filled by the time the round's result is on the board.
    const JsonObjectPtr ledger = JsonUtil::GetObject(server, "ledger");
    const JsonArrayPtr open = JsonUtil::GetArray(ledger, "open");
    EXPECT_TRUE(open && open->empty()) << WriteJson(JsonValue(ledger));
    EXPECT_EQ(Member(ledger, "syncs", "other"), 0) << WriteJson(JsonValue(ledger));
    melds += test::ViewerMelds(end.board);
    if (n == 5) peakAtFive = end.peakKb;
    peakAtLast = end.peakKb;
    if (!differences.empty() || HasFatalFailure()) return;
  }
  EXPECT_EQ(client->Next(std::chrono::seconds(60)).kind, Kind::FinalResult) << Tail(client->Log());
  EXPECT_EQ(client->Next(std::chrono::seconds(60)).kind, Kind::Lobby) << Tail(client->Log());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The client ends itself, so that under the sanitizers LeakSanitizer reports at its exit.
  const test::PlayReport exited = road.Quit(*client, std::chrono::seconds(60));
  EXPECT_EQ(exited.kind, Kind::Exited) << Tail(client->Log());
  EXPECT_EQ(exited.status, 0) << Tail(client->Log());
  const std::string log = client->Log();
  EXPECT_NE(log.find("qemo-client: the client quit itself"), std::string::npos) << Tail(log);
  for (const char* report : {"ERROR: LeakSanitizer", "ERROR: AddressSanitizer", "runtime error:"}) {
    EXPECT_EQ(log.find(report), std::string::npos) << log.substr(log.find(report), 12000);
  }

  const JsonObjectPtr answer = road.View(uid, "", 0);
  const JsonObjectPtr faults = JsonUtil::GetObject(answer, "faults");
  const JsonObjectPtr ledger = JsonUtil::GetObject(answer, "ledger");
  ASSERT_TRUE(faults && ledger);
  const int32_t made = Member(ledger, "gaps", "made");
  EXPECT_EQ(Member(ledger, "gaps", "resolved"), made) << WriteJson(JsonValue(ledger));
  EXPECT_EQ(Member(ledger, "syncs", "other"), 0) << WriteJson(JsonValue(ledger));
  // A drop is a gap unless it hit a copy the client already had.
  EXPECT_LE(Member(ledger, "gaps", "asked"), made);
  char figures[640];
  std::snprintf(figures, sizeof figures,
                "soak: %d rounds in %.0f s (seed %s); the player's own melds: %zu; faults: %d dropped, %d duplicated, "
                "%d delayed; gaps %d made, "
                "%d asked for, %d filled; syncs: %d for gaps, %d idle, %d other; peak memory %lld kB at round 5, "
                "%lld kB at round %d",
                rounds, seconds, seed.c_str(), melds, JsonUtil::Get<int32_t>(faults, "dropped"),
                JsonUtil::Get<int32_t>(faults, "duplicated"), JsonUtil::Get<int32_t>(faults, "delayed"), made,
                Member(ledger, "gaps", "asked"), Member(ledger, "gaps", "resolved"), Member(ledger, "syncs", "gap"),
                Member(ledger, "syncs", "idle"), Member(ledger, "syncs", "other"), static_cast<long long>(peakAtFive),
                static_cast<long long>(peakAtLast), rounds);
  std::cout << figures << std::endl;
  if (rounds >= 6) {
    EXPECT_LE(static_cast<double>(peakAtLast), 1.10 * static_cast<double>(peakAtFive)) << figures;
  }
}

}  // namespace
}  // namespace qemo
