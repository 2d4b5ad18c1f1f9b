// qemo-client against testserver/ when the server sends the player to the table and no
// table message follows: after the table's ten-second wait the time-out box appears over
// the loading screen, and its button takes the player back to the lobby.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"
#include "support/played_client.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

namespace qemo {
namespace {

constexpr const char* kBox = "Loading Root/WindowController/MessageBox";

std::string Tail(const std::string& text, size_t n = 6000) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

// Seconds of a log line's "HH:mm:ss.fff".
double ClockSeconds(const std::string& clock) {
  return std::stoi(clock.substr(0, 2)) * 3600.0 + std::stoi(clock.substr(3, 2)) * 60.0 + std::stod(clock.substr(6));
}

// Reads the client's screen dumps until one from `from` on holds every fragment; false
// when the client ends or the time is up first.
bool WaitForDump(test::PlayedClient& client, size_t from, const std::vector<std::string>& fragments,
                 std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::string& out = client.Out();
    for (size_t at = out.find("=== screen", from); at != std::string::npos; at = out.find("=== screen", at + 1)) {
      const size_t next = out.find("=== screen", at + 1);
      const std::string dump = out.substr(at, next == std::string::npos ? std::string::npos : next - at);
      bool all = true;
      for (const std::string& fragment : fragments) all = all && dump.find(fragment) != std::string::npos;
      if (all && next != std::string::npos) return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    if (client.Next(std::chrono::milliseconds(200)).kind == test::PlayReport::Kind::Exited) return false;
  }
}

TEST(TableLoadTimeoutIntegrationTest, AGotoToTheTableWithoutATableMessageEndsInTheTimeOutBoxAndBackInTheLobby) {
  test::TempFolder temp{"table_load_timeout"};
  ASSERT_EQ(test::TestServer::PackContent(test::TestServer::ContentSources(), (temp.path() / "content").string()), "");
  test::TestServer server({"--content", (temp.path() / "content").string()});
  test::PlayedClient client(QEMO_CLIENT,
                            {"--gate", server.Url("http") + "/gate/entry", "--data", (temp.path() / "data").string(),
                             "--cache", (temp.path() / "cache").string(), "--seconds", "60", "--dump-every", "0.5",
                             "--tap", "Login Root/LoginButtons/GuestLogin", "--tap", std::string(kBox) + "/ButtonGrid/Btn0"},
                            temp.path() / "client.log");
  ASSERT_TRUE(WaitForDump(client, 0, {"\nLobby Root\n"}, std::chrono::seconds(30))) << Tail(client.Log());

  // The server's "goto" to the table, and nothing after it.
  const JsonObjectPtr goTo = ParseJsonObject(
      R"({"type": "goto", "strData": [{"key": "scene", "values": ["GameTable"]}, {"key": "sceneId", "values": ["qemo"]}]})");
  const JsonObjectPtr pushed = server.Control(
      "push", MakeObject({{"route", "onCommands"}, {"msg", MakeObject({{"cmds", MakeArray({JsonValue(goTo)})}})}}));
  ASSERT_TRUE(pushed && JsonUtil::Get<int32_t>(pushed, "sent") >= 1) << (pushed ? WriteJson(JsonValue(pushed)) : "");
  const size_t pushedAt = client.Out().size();
  ASSERT_TRUE(WaitForDump(client, pushedAt, {"\nLoading Root\n", "载入中（"}, std::chrono::seconds(10)))
      << Tail(client.Out());
  // The client taps the box's button in the first frame it is shown, so the log tells of
  // it: its path lies in the loading scene. Then the lobby entry and the lobby itself.
  const std::string tap = std::string("qemo-client: tapping ") + kBox + "/ButtonGrid/Btn0";
  const auto logged = [&](const std::string& text) { return client.Log().find(text) != std::string::npos; };
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(25);
       !logged(tap) && std::chrono::steady_clock::now() < end;) {
    client.Next(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(logged(tap)) << Tail(client.Log());
  const size_t tappedAt = client.Out().size();
  ASSERT_TRUE(WaitForDump(client, tappedAt, {"\nLobby Root\n"}, std::chrono::seconds(20))) << Tail(client.Log());
  client.Stop();

  // The box came after the table's wait of ten seconds, counted from the push's arrival
  // to the lobby entry its button sent.
  const std::string log = client.Log();
  const size_t push = log.find("Server Event:   name: onCommands   date: ");
  const size_t entry = log.find("Request:   route: lobby.handler.entry   date: ", log.find(tap));
  ASSERT_NE(push, std::string::npos) << Tail(log);
  ASSERT_NE(entry, std::string::npos) << Tail(log);
  double waited = ClockSeconds(log.substr(log.find("date: ", entry) + 6, 12)) -
                  ClockSeconds(log.substr(log.find("date: ", push) + 6, 12));
  if (waited < 0) waited += 24 * 3600;  // over midnight
  EXPECT_GT(waited, 10.0);
  EXPECT_LT(waited, 15.0);
}

}  // namespace
}  // namespace qemo
