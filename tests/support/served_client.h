// A fixture for the whole client against testserver/: the server serves packed bundle
// sources, the gate addresses point at it, and each Start is a new run of the client on
// the test's own data and cache folders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/folders.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/label.h"
#include "services/configuration.h"
#include "store/loom.h"
#include "support/step_until.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

namespace qemo::test {

class ServedClientTest : public ::testing::Test {
 protected:
  explicit ServedClientTest(const std::string& tag) : folder(tag) {}
  ~ServedClientTest() override {
    End();
    if (server) Configuration::GATE_SERVER_URLS = savedUrls_;
  }

  // Packs the bundle sources, starts the server with them as its content (and the further
  // arguments) and points the gate addresses at it.
  void Serve(const std::string& sources = TestServer::ContentSources(), const std::vector<std::string>& more = {}) {
    EXPECT_EQ(TestServer::PackContent(sources, content.string()), "");
    std::vector<std::string> arguments{"--content", content.string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    server.emplace(arguments);
    savedUrls_ = Configuration::GATE_SERVER_URLS;
    Configuration::GATE_SERVER_URLS = {server->Url("http") + "/gate/entry"};
  }
  // A new run of the client: the one before ends, the folders stay.
  void Start() {
    End();
    engine::Folders::SetDataFolder((folder.path() / "data").string());
    engine::Folders::SetCacheFolder((folder.path() / "cache").string());
    runtime.emplace();
    log.emplace();
    Loom::Instantiate();
  }
  void End() {
    if (!runtime) return;
    runtime.reset();
    log.reset();
    engine::Folders::SetDataFolder("");
    engine::Folders::SetCacheFolder("");
  }

  bool Until(const std::function<bool()>& condition) { return StepUntil(*runtime, condition, 30, 0.02); }
  bool Shown(const std::string& path) {
    engine::GameObject* object = runtime->Find(path);
    return object && object->ActiveInHierarchy();
  }
  // Shown and a tap would reach it.
  bool Tappable(const std::string& path) {
    return ServedClientTest::Shown(path) && engine::Input::TakesTaps(runtime->Find(path));
  }
  // The label's text, "(none)" without one.
  std::string Text(const std::string& path) {
    engine::GameObject* object = runtime->Find(path);
    engine::Label* label = object ? object->GetComponent<engine::Label>() : nullptr;
    return label ? label->Text() : "(none)";
  }
  std::string Log() const {
    std::string text;
    for (const auto& line : log->Lines()) text += line.text + "\n";
    return text;
  }

  TempFolder folder;
  std::filesystem::path content = folder.path() / "content";
  std::optional<TestServer> server;
  std::optional<engine::Runtime> runtime;
  std::optional<engine::LogCapture> log;

 private:
  std::vector<std::string> savedUrls_;
};

}  // namespace qemo::test
