// A signed patch served as an update, end to end: qemo-client against testserver/ with the
// scenario patch (its update notes) and a patch loader signed by qemo-sign-patch. The old
// loader of the content runs nothing; the loader of version 10801 brings the update box and,
// once "更新" is tapped, every seat's score at the table reads "0分"; the next start runs the
// cached patch in scene "Main" and fetches no loader again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_util.h"
#include "support/temp_folder.h"
#include "support/test_server.h"
#include "support/tool_run.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWindows = "'UI Root/WindowController";

class PatchUpdateIntegrationTest : public ::testing::Test {
 protected:
  // Packs the content, with the tool's signed loader of version 10801 when `signedPatch`.
  void Serve(bool signedPatch) {
    const fs::path sources = folder.path() / "sources";
    fs::copy(test::TestServer::ContentSources(), sources, fs::copy_options::recursive);
    if (signedPatch) {
      ASSERT_EQ(Run(std::string(QEMO_SIGN_PATCH) + " keygen " + (folder.path() / "key").string()).status, 0);
      publicKey = FileUtil::ReadString((folder.path() / "key/patch.pub").string()).value_or("").substr(0, 64);
      fs::remove_all(sources / "hotfix/hotfixloader");
      const test::ToolRun sign = Run(std::string(QEMO_SIGN_PATCH) + " sign --key " + (folder.path() / "key/patch.key").string() +
                                     " --version 10801 --lua " + QEMO_SOURCE_DIR + "/testserver/patches/score_text.lua --out " +
                                     (sources / "hotfix/hotfixloader").string());
      ASSERT_EQ(sign.status, 0) << sign.err;
    }
    ASSERT_EQ(test::TestServer::PackContent(sources.string(), (folder.path() / "packed").string()), "");
    server.emplace(std::vector<std::string>{"--scenario", "patch", "--content", (folder.path() / "packed").string()});
  }
  test::ToolRun Run(const std::string& command) { return test::RunTool(command, folder.path() / "tool"); }
  // One client run of that many seconds on the test's data folder, tapping in order.
  test::ToolRun Client(double seconds, const std::vector<std::string>& taps) {
    std::string command = std::string(QEMO_CLIENT) + " --gate http://127.0.0.1:" + std::to_string(server->Port("http")) +
                          "/gate/entry --device-id patch_road --data " + (folder.path() / "data").string() +
                          " --cache " + (folder.path() / "cache").string() + " --speed 4 --dump-every 0.03" +
                          " --seconds " + std::to_string(seconds) + " --console";
    if (!publicKey.empty()) command += " --patch-key " + publicKey;
    for (const std::string& tap : taps) command += " --tap " + tap;
    return test::RunTool(command, folder.path() / ("run" + std::to_string(++runs)));
  }
  int LoaderFetches() const {
    const JsonObjectPtr answer = server->Control("contentFetches");
    const JsonObjectPtr fetches = answer ? answer->Get("fetches").Object() : nullptr;
    int count = 0;
    if (fetches) {
      for (const auto& [path, n] : *fetches) {
        if (path.find("hotfixloader") != std::string::npos) count += static_cast<int>(n.NumberAsDouble());
      }
    }
    return count;
  }

  test::TempFolder folder{"patch_update"};
  std::optional<test::TestServer> server;
  std::string publicKey;
  int runs = 0;
};

TEST_F(PatchUpdateIntegrationTest, TheContentsOldLoaderRunsNothing) {
  Serve(false);
  const test::ToolRun run = Client(6, {});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("HotfixLoader: patch version"), std::string::npos);
  EXPECT_EQ(run.out.find("MessageBox_Update"), std::string::npos);
  EXPECT_NE(run.err.find("DebugConsole: version p:10800 r:0"), std::string::npos);
}

TEST_F(PatchUpdateIntegrationTest, TheSignedUpdateShowsItsBoxThenThePatchedScoresAndIsKeptForTheNextStart) {
  Serve(true);
  const std::string w = kWindows;
  const test::ToolRun first =
      Client(40, {w + "/MessageBox_Update/ButtonGrid/Btn0'", "'Login Root/LoginButtons/GuestLogin'",
                  w + "/SignInWindow/Close'", w + "/AlmsWindow/Close'", "'Lobby Root/Rooms/CreateRoom'",
                  w + "/CreateRoomWindow/Create'"});
  ASSERT_EQ(first.status, 0) << first.err;
  const size_t box = first.out.find("MessageBox_Update");
  ASSERT_NE(box, std::string::npos);
  EXPECT_NE(first.out.find("1.8.1 (10801)", box), std::string::npos);
  EXPECT_NE(first.err.find("HotfixLoader: patch version 10801 verified."), std::string::npos);
  EXPECT_NE(first.err.find("DebugConsole: version p:10800 r:10801"), std::string::npos);
  const size_t table = first.out.find("\nGameTable\n", box);
  ASSERT_NE(table, std::string::npos) << first.err;
  EXPECT_NE(first.out.find("Score [label \"0分\"]", table), std::string::npos);
  const int fetched = LoaderFetches();
  EXPECT_GE(fetched, 1);

  const test::ToolRun second = Client(6, {});
  ASSERT_EQ(second.status, 0) << second.err;
  // Scene "Main" runs the cached loader before Init asks the gate.
  const size_t patched = second.err.find("HotfixLoader: patch version 10801 verified.");
  ASSERT_NE(patched, std::string::npos);
  EXPECT_LT(patched, second.err.find("Request:   route: http"));
  // The loader at its manifest version is in the bundle cache: it is not fetched again.
  EXPECT_EQ(LoaderFetches(), fetched);
}

}  // namespace
}  // namespace qemo
