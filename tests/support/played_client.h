// qemo-client run with --play as a separate process, read while it runs: its standard
// output is followed line by line for what the scripted player reports (a round's end
// with the board, the final result, the lobby); its log goes to a file.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/file_util.h"
#include "core/json.h"

extern char** environ;

namespace qemo::test {

// One report of the scripted player.
struct PlayReport {
  enum class Kind { RoundEnd, FinalResult, Lobby, Exited, TimedOut };
  Kind kind = Kind::TimedOut;
  int round = 0;        // RoundEnd: the rounds seen by this run, from 1
  double seconds = 0;   // the client's unscaled time
  int64_t peakKb = 0;   // RoundEnd: the process' peak memory
  JsonObjectPtr board;  // RoundEnd: the "board" subtree of the store dump
  int status = -1;      // Exited: the exit status (-1: by a signal)
};

// A report line of the player; nothing for any other line. The board of a round's end
// comes in the two lines after it.
inline std::optional<PlayReport> ParsePlayLine(const std::string& line) {
  static const std::regex round(R"(^=== round (\d+) end at (\d+\.\d\d) s, peak memory (\d+) kB$)");
  static const std::regex finalResult(R"(^=== final result at (\d+\.\d\d) s$)");
  static const std::regex lobby(R"(^=== lobby at (\d+\.\d\d) s$)");
  std::smatch m;
  PlayReport report;
  if (std::regex_match(line, m, round)) {
    report.kind = PlayReport::Kind::RoundEnd;
    report.round = std::stoi(m[1]);
    report.seconds = std::stod(m[2]);
    report.peakKb = std::stoll(m[3]);
    return report;
  }
  if (std::regex_match(line, m, finalResult)) {
    report.kind = PlayReport::Kind::FinalResult;
    report.seconds = std::stod(m[1]);
    return report;
  }
  if (std::regex_match(line, m, lobby)) {
    report.kind = PlayReport::Kind::Lobby;
    report.seconds = std::stod(m[1]);
    return report;
  }
  return std::nullopt;
}

class PlayedClient {
 public:
  // program and its arguments; the log (standard error) goes to logFile.
  PlayedClient(const std::string& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& logFile)
      : logFile_(logFile) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
    if (spawned != 0) {
      pid_ = 0;
      close(out_);
      throw std::runtime_error("cannot start " + program);
    }
  }
  ~PlayedClient() { Stop(); }
  PlayedClient(const PlayedClient&) = delete;
  PlayedClient& operator=(const PlayedClient&) = delete;

  // The next report within limit; Exited when the client ended, TimedOut when nothing came.
  PlayReport Next(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::string line;
      while (!TakeLine(line)) {
        if (exited_) return Exit();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return PlayReport{};
        if (!Fill(left)) return Exit();
      }
      if (pending_) {
        // "=== store", then the line of JSON {"board": {...}}.
        if (line == "=== store") continue;
        PlayReport report = *std::exchange(pending_, std::nullopt);
        try {
          const JsonObjectPtr store = ParseJsonObject(line);
          const JsonValue* board = store ? store->Find("board") : nullptr;
          report.board = board ? board->Object() : nullptr;
        } catch (const JsonParseError&) {
        }
        return report;
      }
      std::optional<PlayReport> report = ParsePlayLine(line);
      if (!report) continue;
      if (report->kind == PlayReport::Kind::RoundEnd) {
        pending_ = report;
        continue;
      }
      return *report;
    }
  }

  // Everything it printed so far, and its log.
  const std::string& Out() const { return text_; }
  std::string Log() const { return FileUtil::ReadString(logFile_.string()).value_or(""); }

  // Kills the client at once (SIGKILL), as a phone's system would, and waits for its end;
  // true when the signal ended it (not an exit of its own before).
  bool Kill() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (out_ >= 0) close(out_);
    out_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  // Ends the client (SIGTERM, SIGKILL after a grace period); its exit status, -1 by a signal.
  int Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 300 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(10000);
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = 0;
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
    return status_;
  }

 private:
  bool TakeLine(std::string& line) {
    const size_t end = buffer_.find('\n');
    if (end == std::string::npos) return false;
    line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return true;
  }
  // Reads what is there within limit; false at the end of its output.
  bool Fill(std::chrono::milliseconds limit) {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::min<int64_t>(limit.count(), 1000))) <= 0) return true;
    char chunk[65536];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) {
      exited_ = true;
      return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    text_.append(chunk, static_cast<size_t>(n));
    return true;
  }
  PlayReport Exit() {
    PlayReport report;
    report.kind = PlayReport::Kind::Exited;
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = 0;
    }
    report.status = status_;
    return report;
  }

  std::filesystem::path logFile_;
  pid_t pid_ = 0;
  int out_ = -1;
  int status_ = -1;
  bool exited_ = false;
  std::string buffer_;
  std::string text_;
  std::optional<PlayReport> pending_;
};

}  // namespace qemo::test
