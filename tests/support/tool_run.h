// Runs one of our programs as a user would, through the shell with no input, and keeps
// its exit status and what it wrote.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/file_util.h"

namespace qemo::test {

struct ToolRun {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

// Standard output and error pass through files in folder.
inline ToolRun RunTool(const std::string& commandLine, const std::filesystem::path& folder) {
  const std::filesystem::path out = folder / "tool_out.txt";
  const std::filesystem::path err = folder / "tool_err.txt";
  std::filesystem::create_directories(folder);
  const std::string command = commandLine + " >" + out.string() + " 2>" + err.string() + " </dev/null";
  ToolRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = FileUtil::ReadString(out.string()).value_or("");
  run.err = FileUtil::ReadString(err.string()).value_or("");
  return run;
}

}  // namespace qemo::test
