// Reading the scripted player's reports from a running program's output.
#include "support/played_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace qemo {
namespace {

using Kind = test::PlayReport::Kind;

TEST(PlayedClientTest, ReportLinesAndOtherLines) {
  struct Case {
    std::string line;
    // nullopt marks a line that must give no report; the fields after it are then not compared.
    std::optional<Kind> kind;
    int round;
    double seconds;
    int64_t peakKb;
  };
  // The last three must be refused: 9.3 has one decimal where 301.25 has two, a screen line is no
  // report, and the x stands before the "===".
  const Case cases[] = {
      {"=== round 12 end at 301.25 s, peak memory 22664 kB", Kind::RoundEnd, 12, 301.25, 22664},
      {"=== final result at 23.47 s", Kind::FinalResult, 0, 23.47, 0},
      {"=== lobby at 23.95 s", Kind::Lobby, 0, 23.95, 0},
      {"=== round 1 end at 9.3 s, peak memory 22236 kB", std::nullopt, 0, 0, 0},
      {"=== screen at 120.02 s, frame 3186, the end", std::nullopt, 0, 0, 0},
      {"x=== lobby at 1.00 s", std::nullopt, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<test::PlayReport> report = test::ParsePlayLine(c.line);
    // Equal presence here makes both dereferences below valid; a mismatch ends the whole test, so
    // later cases do not run.
    ASSERT_EQ(report.has_value(), c.kind.has_value());
    if (!report) continue;
    EXPECT_EQ(report->kind, *c.kind);
    EXPECT_EQ(report->round, c.round);
    EXPECT_DOUBLE_EQ(report->seconds, c.seconds);
    EXPECT_EQ(report->peakKb, c.peakKb);
  }
}

TEST(PlayedClientTest, TheReportsOfARunningProgramInOrderWithTheRoundsBoard) {
  test::TempFolder temp{"played_client"};
  // Only stderr gets "starting". Each round's end is followed by a store line, the second one
  // malformed, and the shell leaves with status 3.
  const std::string script =
      "echo '=== screen at 0.10 s'; echo 'Login Root'; echo starting >&2; sleep 0.2;"
      "echo '=== round 1 end at 9.31 s, peak memory 22236 kB'; echo '=== store';"
      "echo '{\"board\": {\"id\": \"123456\", \"round\": 1}}';"
      "echo '=== round 2 end at 15.72 s, peak memory 22664 kB'; echo '=== store'; echo 'not json';"
      "echo '=== final result at 23.47 s'; echo '=== lobby at 23.95 s'; exit 3";
  test::PlayedClient client("/bin/sh", {"-c", script}, temp.path() / "log.txt");
  // The screen line and "Login Root" come first but are no reports, so this call passes over them
  // and waits for round 1.
  const test::PlayReport first = client.Next(std::chrono::seconds(10));
  ASSERT_EQ(first.kind, Kind::RoundEnd);
  EXPECT_EQ(first.round, 1);
  ASSERT_TRUE(first.board);
  // The report holds the object under "board", without the store line's outer braces.
  EXPECT_EQ(WriteJson(JsonValue(first.board)), R"({"id":"123456","round":1})");
  const test::PlayReport second = client.Next(std::chrono::seconds(10));
  EXPECT_EQ(second.kind, Kind::RoundEnd);
  EXPECT_FALSE(second.board) << "a store line that is no JSON gives no board";
  EXPECT_EQ(client.Next(std::chrono::seconds(10)).kind, Kind::FinalResult);
  EXPECT_EQ(client.Next(std::chrono::seconds(10)).kind, Kind::Lobby);
  // The exit comes only after the reports printed before it have been handed out.
  const test::PlayReport end = client.Next(std::chrono::seconds(10));
  EXPECT_EQ(end.kind, Kind::Exited);
  EXPECT_EQ(end.status, 3);
  EXPECT_EQ(client.Log(), "starting\n");
  EXPECT_NE(client.Out().find("Login Root\n"), std::string::npos);
}

TEST(PlayedClientTest, NothingWithinTheLimitIsATimeOutAndStopEndsTheProgram) {
  test::TempFolder temp{"played_client"};
  // exec puts sleep in the shell's own process, so the signal from Stop reaches it directly and no
  // child is left running for 60 s.
  test::PlayedClient client("/bin/sh", {"-c", "echo '=== screen at 0.10 s'; exec sleep 60"}, temp.path() / "log.txt");
  EXPECT_EQ(client.Next(std::chrono::milliseconds(300)).kind, Kind::TimedOut);
  EXPECT_EQ(client.Stop(), -1) << "ended by the signal";
}

}  // namespace
}  // namespace qemo
