// qemo-client showing a recorded round: the options, the run, its table pictures and the
// files it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

// Dealt by player 9 (seat 0 when seen from 9), who draws and throws 三万.
constexpr const char* kRound = R"([{"init": true, "id": "r1",
  "seats": [{"id": 1, "uid": 7}, {"id": 2, "uid": 3}, {"id": 3, "uid": 9, "sex": 1}, {"id": 4, "uid": 5}],
  "commons": {"round": 1, "maxRound": 8, "maxCards": 136, "dealerUid": 9, "dices": [3, 4]},
  "controls": {"playingState": 20, "cardsLeft": 83},
  "players": [{"uid": 9, "cards": [111, 112, 131, 132, 133, 141, 151, 161, 171, 181, 191, 211, 221]},
              {"uid": 5, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
              {"uid": 7, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
              {"uid": 3, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}]},
 {"players": [{"uid": 9, "drawingCards": [134]}], "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 82}},
 {"players": [{"uid": 9, "lastCards": [134]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 82}}])";

TEST(ReplayOptionsTest, AReplayFileAndItsTarget) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
    std::string replay;
    int32_t target;
  };
  const Case cases[] = {
      {{"--replay", "round.json", "--target", "9"}, "", "round.json", 9},
      {{"--replay", "round.json"}, "", "round.json", -1},
      {{"--replay", ""}, "--replay needs a file", "", -1},
      {{"--target", "9"}, "--target goes with --replay", "", -1},
      {{"--replay", "r", "--target", "nine"}, "--target needs a player's uid, a whole number, not 'nine'", "", -1},
      {{"--replay", "r", "--target", "99999999999"}, "--target needs a player's uid", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    const app::ParsedOptions parsed = app::ParseAppOptions(c.arguments);
    EXPECT_EQ(parsed.error.find(c.error), 0u) << parsed.error;
    if (!c.error.empty()) continue;
    EXPECT_EQ(parsed.options.replay.value_or(""), c.replay);
    EXPECT_EQ(parsed.options.target.value_or(-1), c.target);
  }
  EXPECT_NE(app::AppUsage().find("--replay FILE"), std::string::npos);
  EXPECT_NE(app::AppUsage().find("--target UID"), std::string::npos);
}

class ClientReplayTest : public ::testing::Test {
 protected:
  test::ToolRun Run(const std::string& arguments) const {
    return test::RunTool(std::string(QEMO_CLIENT) + " --data " + (temp.path() / "data").string() + " --cache " +
                             (temp.path() / "cache").string() + " " + arguments,
                         temp.path());
  }
  fs::path Write(const std::string& name, const std::string& text) const {
    const fs::path file = temp.path() / name;
    std::ofstream(file) << text;
    return file;
  }
  test::TempFolder temp{"client_replay"};
};

TEST_F(ClientReplayTest, ARecordedRoundPlaysAtTheTableAndTheDumpsShowIt) {
  // Frames, not seconds: the replay is paced in real time and each frame lasts at least
  // 1/30 s, so a loaded machine, whose frames run long, stretches the run with the replay
  // instead of cutting the replay short. 300 frames (10 s idle) leave the table at rest
  // after its last step (about 7 s idle).
  const test::ToolRun run = Run("--replay " + Write("round.json", kRound).string() + " --target 9 --frames 300");
  ASSERT_EQ(run.status, 0) << run.err;
  // The last picture of the table: the hand after the draw and the discard.
  const size_t table = run.out.rfind("=== table\n");
  ASSERT_NE(table, std::string::npos) << run.out;
  const std::string picture = run.out.substr(table);
  EXPECT_NE(picture.find("seat 0 (me) hand 13 after discard: 一万S@-182,0,0 一万S@-154,0,0 三万S@-126,0,0"),
            std::string::npos)
      << picture;
  EXPECT_NE(picture.find("seat 0 discards: 三万F@98,0,-39<last\n"), std::string::npos) << picture;
  // The table interface's own events go to the log.
  EXPECT_NE(run.err.find("[log] qemo-client: board.state.changed 30\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("[log] 摸牌:三万\n"), std::string::npos) << run.err;
}

TEST_F(ClientReplayTest, AnEmptyReplayEndsInTheTableTimeOutBoxOverTheLoadingScreen) {
  // Seconds, not frames: the table waits ten seconds of real time for its first step.
  const test::ToolRun run = Run("--replay " + Write("empty.json", "[]").string() + " --seconds 12");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string last = run.out.substr(run.out.rfind("=== screen"));
  EXPECT_NE(last.find("\nLoading Root\n"), std::string::npos) << last;
  EXPECT_NE(last.find("    MessageBox [panel"), std::string::npos) << last;
  EXPECT_NE(last.find("牌桌加载超时。\"]"), std::string::npos) << last;
  EXPECT_NE(last.find("Btn0 [sprite Common_Button_O] [button on]\n          Label [label \"确定\"]"), std::string::npos)
      << last;
}

TEST_F(ClientReplayTest, AFileThatIsNoRecordedRoundStopsTheRun) {
  struct Case {
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {(temp.path() / "missing.json").string(), "qemo-client: --replay: cannot read "},
      {Write("broken.json", "[{").string(), "qemo-client: --replay: " + (temp.path() / "broken.json").string() + " is no JSON"},
      {Write("object.json", "{}").string(), "qemo-client: --replay: " + (temp.path() / "object.json").string() +
                                                " holds no array of table messages\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const test::ToolRun run = Run("--replay " + c.file + " --frames 2");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace qemo
