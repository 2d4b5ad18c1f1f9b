// qemo-client started as a user starts it: its exit status, its screen dumps on standard
// output and its messages on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/played_client.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"
#include "support/tool_run.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

// Seconds a client has to end itself after the server's quit.
constexpr int QUIT_SECONDS = 10;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ClientRunTest : public ::testing::Test {
 protected:
  test::ToolRun Run(const std::string& arguments) const {
    return test::RunTool(std::string(QEMO_CLIENT) + " " + arguments, temp.path());
  }
  // A gate address where nothing listens.
  std::string RefusingGate() const { return refused.Url("/gate/entry"); }

  test::TempFolder temp{"client_run"};
  engine::test::RefusingPort refused;
};

TEST_F(ClientRunTest, AShortRunEndsWellAndPrintsTheScreen) {
  const fs::path data = temp.path() / "data";
  const fs::path cache = temp.path() / "cache" / "deeper";
  const test::ToolRun run =
      Run("--frames 5 --data " + data.string() + " --cache " + cache.string() + " --gate " + RefusingGate());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_TRUE(fs::is_directory(cache));
  // One dump, the last, after the fifth frame; the scene's objects below the header.
  EXPECT_EQ(run.out.find("=== screen at "), 0u) << run.out;
  EXPECT_NE(run.out.find(", frame 5, the end\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("=== screen", 1), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nLoom\n"), std::string::npos) << run.out;
  // The log, in the client's format, on standard error only.
  EXPECT_NE(run.err.find("[log] qemo-client: 5 frames, gate http://127.0.0.1:"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("[log]"), std::string::npos);
}

TEST_F(ClientRunTest, TheScreenIsPrintedEverySoOftenAndOnceAtTheEnd) {
  const test::ToolRun run = Run("--seconds 1.2 --dump-every 0.5 --data " + (temp.path() / "data").string() + " --cache " +
                            (temp.path() / "cache").string() + " --gate " + RefusingGate());
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<double> times;
  std::vector<std::string> tails;
  for (size_t at = run.out.find("=== screen at "); at != std::string::npos; at = run.out.find("=== screen at ", at + 1)) {
    times.push_back(std::strtod(run.out.c_str() + at + 14, nullptr));
    tails.push_back(run.out.substr(run.out.find(',', at), run.out.find('\n', at) - run.out.find(',', at)));
  }
  // At 0.5 s and 1 s (one may be skipped when a frame runs long), then the end; each a
  // whole screen, from the first root on.
  ASSERT_GE(times.size(), 2u) << run.out;
  ASSERT_LE(times.size(), 3u) << run.out;
  EXPECT_GE(times[0], 0.5);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]);
  EXPECT_GE(times.back(), 1.2);
  for (size_t i = 0; i + 1 < tails.size(); ++i) EXPECT_EQ(tails[i].find("the end"), std::string::npos) << tails[i];
  EXPECT_NE(tails.back().find(", the end"), std::string::npos) << tails.back();
  EXPECT_EQ(Count(run.out, "\nLoom\n"), times.size()) << run.out;
}

// Scene "Init" asks the gate; its answer's command makes the client quit itself, long
// before the run's length. Once the gate has answered, a client that does not quit fails
// the test within seconds.
TEST_F(ClientRunTest, AQuitFromTheServerEndsTheRunWell) {
  engine::test::TestHttpServer gate;
  gate.Answer("/gate/entry", {200, R"({"code":200,"cmds":"quit://"})"});
  test::PlayedClient client(QEMO_CLIENT,
                            {"--seconds", "60", "--data", (temp.path() / "data").string(), "--cache",
                             (temp.path() / "cache").string(), "--gate", gate.Url("/gate/entry")},
                            temp.path() / "client.log");
  const auto asked = std::chrono::steady_clock::now() + std::chrono::seconds(50);
  while (gate.Requests().empty() && std::chrono::steady_clock::now() < asked) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(gate.Requests().size(), 1u) << client.Log();
  const test::PlayReport end = client.Next(std::chrono::seconds(QUIT_SECONDS));
  ASSERT_EQ(end.kind, test::PlayReport::Kind::Exited) << "no end " << QUIT_SECONDS << " s after the gate's answer\n"
                                                      << client.Log();
  EXPECT_EQ(end.status, 0) << client.Log();
  EXPECT_EQ(gate.Requests().size(), 1u);
  EXPECT_NE(client.Log().find("[log] qemo-client: the client quit itself\n"), std::string::npos) << client.Log();
  EXPECT_NE(client.Out().find(", the end\n"), std::string::npos) << client.Out();
}

TEST_F(ClientRunTest, UnusableCommandLinesStopBeforeTheRun) {
  const fs::path file = temp.path() / "file";
  std::ofstream(file) << "x";
  struct Case {
    std::string arguments;
    int status;
    std::string message;  // on standard error, one line
  };
  const Case cases[] = {
      {"--frames x", 2, "qemo-client: --frames needs a whole number above 0, not 'x' (see qemo-client --help)\n"},
      {"--platform Symbian", 2, "qemo-client: unknown platform 'Symbian'"},
      {"--gate", 2, "qemo-client: --gate needs a value (see qemo-client --help)\n"},
      {"--dump-paths user,[0]", 2, "qemo-client: --dump-paths: '[0]' is no store path (it must begin with a key)"},
      {"--data " + file.string(), 1, "qemo-client: --data: " + file.string() + " is not a folder\n"},
      {"--cache " + (file / "x").string(), 1, "qemo-client: --cache: cannot create " + (file / "x").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const test::ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.find(c.message), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ClientRunTest, HelpPrintsTheUsageAndRunsNothing) {
  const test::ToolRun run = Run("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("usage: qemo-client [options]\n"), 0u) << run.out;
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace qemo
