// qemo-client against testserver/ as scripts/demo runs it: the first start taps the guest
// button of the login scene and enters the lobby; the second start on the same data folder
// logs in by itself. The store dumps let the test follow "user" from outside.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"
#include "support/temp_folder.h"
#include "support/test_server.h"
#include "support/tool_run.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

// The JSON object after the last "=== store" line.
JsonObjectPtr LastStore(const std::string& out) {
  const size_t at = out.rfind("=== store\n");
  if (at == std::string::npos) return nullptr;
  const size_t start = at + 10;
  return ParseJsonObject(out.substr(start, out.find('\n', start) - start));
}

class ClientLoginIntegrationTest : public ::testing::Test {
 protected:
  ClientLoginIntegrationTest() {
    EXPECT_EQ(test::TestServer::PackContent(test::TestServer::ContentSources(),
                                            (temp.path() / "content").string()),
              "");
    server.emplace(std::vector<std::string>{"--content", (temp.path() / "content").string()});
  }
  test::ToolRun Run(const std::string& extra) const {
    return test::RunTool(std::string(QEMO_CLIENT) + " --seconds 8 --dump-every 1 --dump-paths user,network.state" +
                             " --gate " + server->Url("http") + "/gate/entry --data " + (temp.path() / "data").string() +
                             " --cache " + (temp.path() / "cache").string() + extra,
                         temp.path() / "run");
  }

  test::TempFolder temp{"client_login"};
  std::optional<test::TestServer> server;
};

TEST_F(ClientLoginIntegrationTest, TheGuestTapLogsInAndTheNextStartLogsInByItself) {
  const test::ToolRun first = Run(" --tap 'Login Root/LoginButtons/GuestLogin'");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("qemo-client: tapping Login Root/LoginButtons/GuestLogin"), std::string::npos) << first.err;
  // Before the tap the store shows no player; at the end the profile and the connection.
  EXPECT_NE(first.out.find("=== store\n{\"user\":null,"), std::string::npos) << first.out;
  const JsonObjectPtr end = LastStore(first.out);
  ASSERT_TRUE(end) << first.out;
  const JsonObjectPtr user = JsonUtil::GetObject(end, "user");
  ASSERT_TRUE(user) << WriteJson(JsonValue(end));
  const int32_t uid = JsonUtil::Get<int32_t>(user, "id");
  EXPECT_GT(uid, 0);
  EXPECT_EQ(JsonUtil::Get<int32_t>(end, "network.state"), 2);
  EXPECT_NE(first.err.find("Request:   route: lobby.handler.entry"), std::string::npos) << first.err;
  // The bundled lobby scene with the player's name.
  EXPECT_NE(first.out.find("\nLobby Root\n  Player\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Nickname [label \"游客"), std::string::npos) << first.out;
  EXPECT_EQ(first.err.find("token:"), std::string::npos) << first.err;

  const test::ToolRun second = Run("");
  ASSERT_EQ(second.status, 0) << second.err;
  const JsonObjectPtr again = LastStore(second.out);
  ASSERT_TRUE(again) << second.out;
  EXPECT_EQ(JsonUtil::Get<int32_t>(JsonUtil::GetObject(again, "user"), "id"), uid) << second.err;
  EXPECT_EQ(second.err.find("UILoginScene"), std::string::npos) << "the login scene was not shown";
}

}  // namespace
}  // namespace qemo
