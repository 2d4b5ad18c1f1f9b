// qemo-client --play against testserver/'s game server: from the lobby's quick start the
// scripted player plays gold rounds, each one followed by its result window, whose continue
// button takes it into the next match, where it gets ready again.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/test_server.h"
#include "support/tool_run.h"

namespace qemo {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ScriptedPlayerIntegrationTest : public ::testing::Test {
 protected:
  ScriptedPlayerIntegrationTest() {
    EXPECT_EQ(test::TestServer::PackContent(test::TestServer::ContentSources(), (temp.path() / "content").string()),
              "");
    server.emplace(std::vector<std::string>{"--content", (temp.path() / "content").string()});
  }

  test::TempFolder temp{"scripted_player"};
  std::optional<test::TestServer> server;
};

TEST_F(ScriptedPlayerIntegrationTest, GoldRoundsFollowOneAnotherThroughTheResultWindow) {
  const test::ToolRun run = test::RunTool(
      std::string(QEMO_CLIENT) + " --seconds 40 --play --speed 4 --gate " + server->Url("http") +
          "/gate/entry --data " + (temp.path() / "data").string() + " --cache " + (temp.path() / "cache").string() +
          " --tap 'Login Root/LoginButtons/GuestLogin' --tap 'Lobby Root/Rooms/QuickStart'",
      temp.path() / "run");
  ASSERT_EQ(run.status, 0) << run.err;
  // At least two rounds, numbered from 1, each with the board beside its line.
  EXPECT_NE(run.out.find("=== round 1 end at "), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("=== round 2 end at "), std::string::npos) << run.err;
  EXPECT_EQ(Count(run.out, " kB\n=== store\n{\"board\":{"), Count(run.out, "=== round "));
  // Every round was answered through the result window; the rematch needed the ready.
  const size_t rounds = Count(run.out, "=== round ");
  EXPECT_GE(Count(run.err, "qemo-client: play: continuing after the round"), rounds - 1) << run.err;
  EXPECT_GE(Count(run.err, "qemo-client: play: getting ready"), rounds) << run.err;
  EXPECT_GT(Count(run.err, "qemo-client: play: pressing tile "), rounds) << run.err;
  // Neither a refused action nor a tile it could not reach.
  EXPECT_EQ(run.err.find("\"code\":500"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("[warning] qemo-client: play:"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("=== lobby at "), std::string::npos) << run.out;
}

}  // namespace
}  // namespace qemo
