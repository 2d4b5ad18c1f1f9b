// The client's main road against testserver/, as scripts/demo walks it: the test server
// with a scenario of its own (private rooms of the given rounds, the rooms seeded from a
// run seed, robots at once), and qemo-client --play tapping from the guest login through
// the lobby's create-room window to the table, where it adds three robots; the scripted
// player gets ready and does the rest. Also the server's view of the player's table at a
// round's end and its ledger of fault gaps and syncs.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "support/played_client.h"
#include "support/source_dir.h"
#include "support/test_server.h"

namespace qemo::test {

class MainRoad {
 public:
  static constexpr const char* TABLE_HUD = "GameTable/MahjongTableHud/GameRoot";
  // Robots sit from this uid on (testserver/lib/game/room.js).
  static constexpr int32_t kFirstRobotUid = 900001;

  // folder: the test's own; rounds: the private room's; seed: the run's; turnSeconds: how
  // long the server waits for a player's move before it plays it (0: the server's own).
  MainRoad(const std::filesystem::path& folder, int rounds, const std::string& seed, double turnSeconds = 0)
      : folder_(folder), playSeed_(PlaySeed(seed)) {
    const std::string packed = TestServer::PackContent(TestServer::ContentSources(), (folder / "content").string());
    if (!packed.empty()) throw std::runtime_error(packed);
    const JsonObjectPtr scenario = ParseJsonObject(
        FileUtil::ReadString(std::string(QEMO_SOURCE_DIR) + "/testserver/scenarios/default.json").value());
    // The create-room window's first round count is the one the road takes.
    JsonObjectPtr qemo = JsonUtil::GetObject(
        JsonUtil::GetObject(JsonUtil::GetObject(JsonUtil::GetObject(scenario, "gate"), "env"), "privateRoomRounds"),
        "qemo");
    qemo->Set("maxRounds", MakeArray({JsonValue(rounds)}));
    scenario->Set("game", MakeObject({{"seed", seed}, {"robotDelay", 0}, {"tickMs", 50}}));
    if (turnSeconds > 0) JsonUtil::GetObject(scenario, "game")->Set("turnSeconds", turnSeconds);
    const std::string file = (folder / "scenario.json").string();
    FileUtil::WriteString(file, WriteJson(JsonValue(scenario)));
    server_.emplace(std::vector<std::string>{"--scenario", file, "--content", (folder / "content").string()});
  }

  TestServer& Server() { return *server_; }

  // The scripted player's seed of a run seed (FNV-1a), so that a run seed repeats its choices too.
  static uint32_t PlaySeed(const std::string& seed) {
    uint32_t hash = 2166136261u;
    for (const char c : seed) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }

  // Starts the client program on the road; it runs at most `seconds` and plays at engine
  // speed `speed`, its choices seeded from the run's seed.
  std::unique_ptr<PlayedClient> StartClient(const std::string& program, double seconds, double speed) const {
    const std::string table = TABLE_HUD;
    std::vector<std::string> arguments = {
        "--gate", server_->Url("http") + "/gate/entry", "--data", (folder_ / "data").string(), "--cache",
        (folder_ / "cache").string(), "--seconds", std::to_string(seconds), "--play", "--play-seed",
        std::to_string(playSeed_), "--speed", std::to_string(speed),
        "--tap", "Login Root/LoginButtons/GuestLogin", "--tap", "Lobby Root/Rooms/CreateRoom", "--tap",
        "UI Root/WindowController/CreateRoomWindow/Create",
        // The header's clock adds a robot; the player gets ready itself.
        "--tap", table + "/Header/Clock", "--tap", table + "/Header/Clock", "--tap", table + "/Header/Clock"};
    return std::make_unique<PlayedClient>(program, arguments, folder_ / "client.log");
  }

  // Starts the client program again on the same data and cache folders, with no taps: it
  // logs in by itself with the kept token, and the server decides where it goes. Its log
  // goes to logName in the test's folder, so the first run's log stays.
  std::unique_ptr<PlayedClient> StartClientAgain(const std::string& program, double seconds, double speed,
                                                 const std::string& logName) const {
    const std::vector<std::string> arguments = {
        "--gate", server_->Url("http") + "/gate/entry", "--data", (folder_ / "data").string(), "--cache",
        (folder_ / "cache").string(), "--seconds", std::to_string(seconds), "--play", "--play-seed",
        std::to_string(playSeed_), "--speed", std::to_string(speed)};
    return std::make_unique<PlayedClient>(program, arguments, folder_ / logName);
  }

  // The server's "quit" command to every client, and the client's end within limit: the
  // client ends itself, so that a sanitizer's report at its exit (leaks) is in its log.
  PlayReport Quit(PlayedClient& client, std::chrono::milliseconds limit) const {
    server_->Control("push", MakeObject({{"route", "onCommands"},
                                         {"msg", MakeObject({{"cmds", MakeArray({MakeObject({{"type", "quit"}})})}})}}));
    for (;;) {
      const PlayReport report = client.Next(limit);
      if (report.kind == PlayReport::Kind::Exited || report.kind == PlayReport::Kind::TimedOut) return report;
    }
  }

  // The uid of the one human seated in an open room, once there is one (0 after limit).
  int32_t SeatedPlayer(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      const JsonArrayPtr rooms = JsonUtil::GetArray(server_->Control("tableRooms"), "rooms");
      for (const JsonValue& room : rooms ? *rooms : JsonArray{}) {
        const JsonArrayPtr seats = JsonUtil::GetArray(room.Object(), "seats");
        for (const JsonValue& seat : seats ? *seats : JsonArray{}) {
          const int32_t uid = JsonUtil::ReadAs<int32_t>(seat);
          if (uid > 0 && uid < kFirstRobotUid) return uid;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  // The server's answer for uid's table at the end of that round of that room
  // ({room, view, pushCount, faults, ledger}); its ledger alone with round 0.
  JsonObjectPtr View(int32_t uid, const std::string& room, int round) const {
    JsonObjectPtr ask = MakeObject({{"uid", uid}});
    if (!room.empty()) ask->Set("room", room);
    if (round > 0) ask->Set("round", round);
    return server_->Control("tableView", ask);
  }

 private:
  std::filesystem::path folder_;
  uint32_t playSeed_;
  std::optional<TestServer> server_;
};

// The uid of the board's viewer, its room's code and round.
inline int32_t BoardUid(const JsonObjectPtr& board) { return JsonUtil::Get<int32_t>(board, "targetUid"); }
inline std::string BoardRoom(const JsonObjectPtr& board) { return JsonUtil::Get<std::string>(board, "id"); }
inline int BoardRound(const JsonObjectPtr& board) { return JsonUtil::Get<int32_t>(board, "round"); }
// The melds the viewer claimed (or declared) in the board's round.
inline size_t ViewerMelds(const JsonObjectPtr& board) {
  const JsonArrayPtr players = JsonUtil::GetArray(board, "players");
  const JsonArrayPtr melds = players && !players->empty() ? JsonUtil::GetArray((*players)[0].Object(), "melds") : nullptr;
  return melds ? melds->size() : 0;
}

}  // namespace qemo::test
