// qemo-board run as a reviewer runs it, over the cases kept beside this file: each
// <case>.jsonl gives exactly the document in <case>.json.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_util.h"
#include "core/json.h"
#include "support/source_dir.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

// Runs qemo-board as a child process and judges it by exit status, standard output and standard
// error. The tests go through the fixture's Run, and the temporary folder it passes to RunTool
// also holds the input a test writes.
const fs::path kCases = fs::path(QEMO_SOURCE_DIR) / "tests" / "tools" / "board";

class BoardToolTest : public ::testing::Test {
 protected:
  test::ToolRun Run(const std::string& arguments) const {
    return test::RunTool(std::string(QEMO_BOARD) + " " + arguments, temp.path());
  }
  test::TempFolder temp{"board_tool"};
};

TEST_F(BoardToolTest, EachCasePrintsItsDocument) {
  for (const char* name : {"held_deal", "silence", "replay_jump", "chat_relay", "table_faults"}) {
    SCOPED_TRACE(name);
    test::ToolRun run = Run((kCases / (std::string(name) + ".jsonl")).string());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string expected = FileUtil::ReadString((kCases / (std::string(name) + ".json")).string()).value_or("");
    // Both sides are parsed and written again, so indentation or line breaks in the expected file
    // cannot fail a case.
    EXPECT_EQ(WriteJson(ParseJson(run.out)), WriteJson(ParseJson(expected)));
  }
}

TEST_F(BoardToolTest, ABadLineIsNamedAndAMissingFileRefused) {
  const fs::path bad = temp.path() / "bad.jsonl";
  std::ofstream(bad) << "{\"user\": 9}\n\n{\"advance\": 1}\n{\"replay\": 1}\n";
  test::ToolRun run = Run(bad.string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "qemo-board: line 4 is not a push, an advance, a key or a replay\n");
  // An input file that does not exist gives 1, apart from the 2 for a line that cannot be used.
  EXPECT_EQ(Run((temp.path() / "none.jsonl").string()).status, 1);
}

}  // namespace
}  // namespace qemo
