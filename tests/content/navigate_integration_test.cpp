// The scene road of qemo-navigate against testserver/'s content host: Main, Init, then
// Login through Loading, from bundles, from the built-in scenes when the host is gone,
// from last run's bundles, and with a stalled or corrupted bundle.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/file_util.h"
#include "support/temp_folder.h"
#include "support/test_server.h"
#include "support/tool_run.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

// Serves both as the file's path under the content folder and as its path in the URL.
constexpr const char* kLogin = "Android/scenes/login";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The virtual time stamp of the first line holding the text; -1 when none does.
double StampOf(const std::string& text, const std::string& part) {
  // Steps back from the match to the newline before it, so a line such as "[12.50 s] text" gives
  // 12.5. On the first line there is no newline and the scan starts at 0.
  size_t at = text.find(part);
  if (at == std::string::npos) return -1;
  size_t line = text.rfind('\n', at);
  line = line == std::string::npos ? 0 : line + 1;
  // Stays -1 when the line has no stamp, because sscanf then stores nothing.
  double seconds = -1;
  std::sscanf(text.c_str() + line, "[%lf s]", &seconds);
  return seconds;
}

class NavigateIntegrationTest : public ::testing::Test {
 protected:
  NavigateIntegrationTest() {
    // Packing comes first, as the server is started on the finished folder.
    EXPECT_EQ(test::TestServer::PackContent(test::TestServer::ContentSources(), content.string()), "");
    server.emplace(std::vector<std::string>{"--content", content.string()});
  }
  std::string Host() const { return server->Url("content"); }
  // Takes the host as an argument because some tests run the tool after the server, and with it
  // Host(), is gone.
  test::ToolRun Navigate(const std::string& host) const {
    return test::RunTool(
        std::string(QEMO_NAVIGATE) + " --host " + host + " --data " + data.string() + " --max-seconds 60",
        folder.path());
  }

  test::TempFolder folder{"navigate"};
  fs::path content = folder.path() / "content";
  // Stays the same for every run within one test, so a second run finds what the first one cached.
  fs::path data = folder.path() / "run";
  // Optional, so that a test can shut the server down midway with reset().
  std::optional<test::TestServer> server;
};

TEST_F(NavigateIntegrationTest, GoesFromMainThroughInitAndLoadingToTheBundledScene) {
  test::ToolRun run = Navigate(Host());
  EXPECT_EQ(run.status, 0) << run.out;
  const char* expected[] = {
      "manifest loaded\n",
      "navigated {\"previousScene\":\"Main\",\"currentScene\":\"Init\"}\nprogress 0 0 0.5 0.65 0.8 0.95 1\n",
      "navigated {\"previousScene\":\"Init\",\"currentScene\":\"Loading\"}\n",
      "navigated {\"previousScene\":\"Loading\",\"currentScene\":\"Login\"}\nprogress 0.25 0.5 0.65 0.8 0.95 1\n",
      "scene Login: Loom Login Root /ConnectState /LoginButtons /Agreement UI Root /WindowController\n",
      "bundle atlas/common: referenceCount 1 directReferenceCount 0\n",
      "bundle scenes/init: not loaded\n",
      "bundle scenes/loading: not loaded\n",
      "bundle scenes/login: referenceCount 1 directReferenceCount 1\n",
      "cache infos: Android scenes/init scenes/loading scenes/login atlas/common\n",
  };
  // Each search starts where the previous part was found, so the parts must come in this order,
  // with other output allowed between them.
  size_t from = 0;
  for (const char* part : expected) {
    size_t at = run.out.find(part, from);
    ASSERT_NE(at, std::string::npos) << "missing, in this order: " << part << "\n" << run.out;
    from = at;
  }
}

TEST_F(NavigateIntegrationTest, WithTheHostGoneTheBuiltInScenesAreShown) {
  // Read before the reset, since Host() asks the running server.
  const std::string host = Host();
  server.reset();
  test::ToolRun run = Navigate(host);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "manifest failed: Asset bundle download error: ")) << run.out;
  EXPECT_TRUE(Has(run.out, "navigated {\"previousScene\":\"Loading\",\"currentScene\":\"Login\"}")) << run.out;
  // The /Built-in node marks the built-in copy of the scene; the bundled one prints the same line
  // without it.
  EXPECT_TRUE(Has(run.out, "scene Login: Loom Login Root /Built-in /ConnectState /LoginButtons /Agreement UI Root /WindowController\n")) << run.out;
  // The line ends right after the colon, so nothing was cached.
  EXPECT_TRUE(Has(run.out, "cache infos:\n")) << run.out;
}

TEST_F(NavigateIntegrationTest, ASecondRunWithoutTheHostUsesTheBundlesOfTheFirst) {
  // The first run has to succeed, since it fills the cache that the second one lives on.
  ASSERT_EQ(Navigate(Host()).status, 0);
  const std::string host = Host();
  server.reset();
  test::ToolRun run = Navigate(host);
  EXPECT_TRUE(Has(run.out, "manifest loaded\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "scene Login: Loom Login Root /ConnectState /LoginButtons /Agreement UI Root /WindowController\n")) << run.out;
}

TEST_F(NavigateIntegrationTest, AStalledBundleTimesOutAfterTenVirtualSeconds) {
  const std::string knob = std::string(R"({"path":")") + kLogin + R"(","stall":"start"})";
  EXPECT_TRUE(server->SetContentKnob(knob)) << knob;
  test::ToolRun run = Navigate(Host());
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string timeout = "Asset bundle download timeout.   name: scenes/login   url: " + Host() + "/" + kLogin;
  ASSERT_TRUE(Has(run.out, timeout)) << run.out;
  // The wait is measured from the arrival in Loading, the scene from which Login is loaded.
  const double loading = StampOf(run.out, "\"currentScene\":\"Loading\"");
  const double gaveUp = StampOf(run.out, timeout);
  EXPECT_GE(gaveUp - loading, 10.0) << run.out;
  // Half a virtual second of slack covers the time between showing Loading and starting the
  // request, and the frame that notices the timeout.
  EXPECT_LT(gaveUp - loading, 10.5) << run.out;
  EXPECT_TRUE(Has(run.out, "scene Login: Loom Login Root /Built-in /ConnectState /LoginButtons /Agreement UI Root /WindowController\n")) << run.out;
  // Next to a full run, scenes/login and atlas/common are absent, while the bundles of the earlier
  // scenes stay listed.
  EXPECT_TRUE(Has(run.out, "cache infos: Android scenes/init scenes/loading\n")) << run.out;
}

TEST_F(NavigateIntegrationTest, ACorruptedBundleFailsItsHashAndLeavesTheCacheAsItWas) {
  // Written after packing, so the manifest still lists the hash of the real bundle.
  FileUtil::WriteString((content / kLogin).string(), "not the bundle the manifest lists");
  test::ToolRun run = Navigate(Host());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "Asset bundle download error: content hash mismatch.   name: scenes/login")) << run.out;
  EXPECT_TRUE(Has(run.out, "scene Login: Loom Login Root /Built-in /ConnectState /LoginButtons /Agreement UI Root /WindowController\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "cache infos: Android scenes/init scenes/loading\n")) << run.out;
  // Nothing of it in the version cache either: a file name there mentions the bundle.
  for (const auto& entry : fs::recursive_directory_iterator(data / "cache")) {
    // The whole path is searched, so the temp folder's own name must not contain "login" either.
    EXPECT_FALSE(Has(entry.path().string(), "login")) << entry.path();
  }
}

}  // namespace
}  // namespace qemo
