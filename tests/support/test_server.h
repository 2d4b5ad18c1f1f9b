// Starts testserver/ (the Node peer on the real Pomelo framework) for one test and stops
// it afterwards; reads its ready line, talks to its control endpoint and packs what its
// content host serves.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"
#include "engine/resources/bundle_packer.h"
#include "support/source_dir.h"

extern char** environ;

namespace qemo::test {

class TestServer {
 public:
  // Extra arguments go to testserver/main.js ("--heartbeat", "1", "--scenario", ...).
  // The server finds free ports and then binds them, so another process may take one in
  // between: a start that fails is tried again.
  explicit TestServer(std::vector<std::string> arguments = {}) {
    for (int attempt = 1;; ++attempt) {
      try {
        Start(arguments);
        return;
      } catch (const std::runtime_error&) {
        Stop();
        if (attempt == 3) throw;
      }
    }
  }
  ~TestServer() { Stop(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

 private:
  void Start(const std::vector<std::string>& arguments) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {"node", std::string(QEMO_SOURCE_DIR) + "/testserver/main.js"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int spawned = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    if (spawned != 0) {
      pid_ = 0;
      throw std::runtime_error("cannot start node");
    }
    ready_ = ParseJsonObject(ReadLine(std::chrono::seconds(30)));
  }

 public:
  int Port(const char* name) const {
    const JsonValue* v = ready_->Find(name);
    return v && v->IsInteger() ? static_cast<int>(v->NumberAsDouble()) : 0;
  }
  // "http://127.0.0.1:<port>" of that endpoint ("http", "content", ...).
  std::string Url(const char* name) const { return "http://127.0.0.1:" + std::to_string(Port(name)); }

  // The bundle sources in testserver/content.
  static std::string ContentSources() { return std::string(QEMO_SOURCE_DIR) + "/testserver/content"; }
  // Packs bundle sources into out, as "--content out" wants them; the error, or "".
  static std::string PackContent(const std::string& sources, const std::string& out) {
    std::string error;
    if (engine::BundlePacker::Pack(sources, out, "Android", &error)) return "";
    return "cannot pack " + sources + ": " + error;
  }

  // POST /<command> with a JSON body to the control endpoint; the answer's JSON.
  JsonObjectPtr Control(const std::string& command, const JsonObjectPtr& body = MakeObject()) const {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port("control")));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return nullptr;
    }
    std::string text = WriteJson(JsonValue(body));
    std::string request = "POST /" + command + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                          "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
    (void)!write(fd, request.data(), request.size());
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    close(fd);
    size_t start = answer.find("\r\n\r\n");
    if (start == std::string::npos) return nullptr;
    try {
      return ParseJsonObject(answer.substr(start + 4));
    } catch (const JsonParseError&) {
      return nullptr;
    }
  }

  // The record in "stats" of the connector on that port; null when there is none.
  JsonObjectPtr Connector(int port) const {
    const JsonArrayPtr connectors = JsonUtil::GetArray(Control("stats"), "connectors");
    if (!connectors) return nullptr;
    for (const JsonValue& c : *connectors) {
      if (JsonUtil::Get<int32_t>(c.Object(), "port") == port) return c.Object();
    }
    return nullptr;
  }
  // Sets content host knobs (see lib/contenthost.js) from JSON text; true when taken.
  bool SetContentKnob(const std::string& json) const {
    const JsonObjectPtr answer = Control("contentKnob", ParseJsonObject(json));
    return answer && answer->Get("ok") == JsonValue(true);
  }
  // The content host's requests for that path so far; -1 without an answer.
  int ContentFetches(const std::string& path) const {
    const JsonObjectPtr answer = Control("contentFetches");
    const JsonObjectPtr fetches = answer ? answer->Get("fetches").Object() : nullptr;
    if (!fetches) return -1;
    const JsonValue* count = fetches->Find(path);
    return count ? static_cast<int>(count->NumberAsDouble()) : 0;
  }

  // Ends the server (closing its stdin is enough; SIGKILL after a grace period).
  void Stop() {
    if (pid_ <= 0) return;
    close(stdin_);
    close(stdout_);
    kill(pid_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      usleep(10000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  // Waits until the process is gone (after a "stop" command, for instance).
  bool WaitExited(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        close(stdin_);
        close(stdout_);
        pid_ = 0;
        return true;
      }
      usleep(10000);
    }
    return false;
  }

 private:
  std::string ReadLine(std::chrono::seconds limit) {
    std::string line;
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(stdout_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line.push_back(c);
    }
    throw std::runtime_error("the test server did not get ready: " + line);
  }

  pid_t pid_ = 0;
  int stdin_ = -1;
  int stdout_ = -1;
  JsonObjectPtr ready_;
};

}  // namespace qemo::test
