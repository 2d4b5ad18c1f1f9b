// The launch from the gate to the game server against testserver/, with packed content:
// the configuration under "resource", content-host failover, the fresh patch loader with
// its signature, and the update box with the pre-download and the restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/asset_bundle_manager.h"
#include "content/resource_controller.h"
#include "core/data_util.h"
#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/platform/folders.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "net/session/network_controller.h"
#include "patch/patch_domain.h"
#include "patch/patch_signature.h"
#include "services/cache.h"
#include "services/configuration.h"
#include "store/loom.h"
#include "store/store.h"
#include "support/init_reports.h"
#include "support/patch_loader.h"
#include "support/patch_test_support.h"
#include "support/shown_boxes.h"
#include "support/source_dir.h"
#include "support/step_until.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"
#include "support/test_server.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

constexpr const char* kPatchDeviceId =
    R"(hotfix.install("DataUtil.GetDeviceId", function() return "patched-device" end))";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

struct LoaderData {
  int32_t versionCode = Configuration::VERSION_CODE;
  std::vector<std::string> luaFiles = {};
  std::vector<std::string> predownload = {};
};

// One launch per run: fresh data and cache folders and a fresh runtime, against a
// testserver that serves the packed sources and answers the gate as the test says.
class LaunchRoadIntegrationTest : public ::testing::Test {
 protected:
  LaunchRoadIntegrationTest() {
    fs::copy(fs::path(QEMO_SOURCE_DIR) / "testserver/content", sources, fs::copy_options::recursive);
    savedKey = PatchSignature::PUBLIC_KEY;
    PatchSignature::PUBLIC_KEY = publisher.PublicKeyHex();
  }
  ~LaunchRoadIntegrationTest() override {
    EndRun();
    server.reset();
    PatchSignature::PUBLIC_KEY = savedKey;
  }

  // ---- content and server

  // A bundle source with one text asset.
  void AddTextBundle(const std::string& name, const std::string& text) {
    const fs::path source = sources / "extra" / name;
    FileUtil::WriteString((source / "bundle.json").string(),
                          R"({"name":")" + name + R"(","assets":[{"name":"Text","kind":"text","path":"text.txt"}]})");
    FileUtil::WriteString((source / "text.txt").string(), text);
  }
  // Replaces the patch loader's data; signed by the test publisher, or by another key.
  void WriteLoader(const LoaderData& d, bool publisherSigned = true) {
    const PatchContents contents{d.versionCode, d.luaFiles, {}, {}, d.predownload};
    const JsonObjectPtr data =
        publisherSigned ? publisher.SignedLoader(contents) : test::TestPublisher().SignedLoader(contents);
    FileUtil::WriteString((sources / "hotfix/hotfixloader/HotfixLoader.json").string(), WriteJson(JsonValue(data)));
  }
  // Packs the sources and starts a server whose gate answers gateJson: "$content" becomes
  // the content host's port, "$refused" the address of a port that refuses connections;
  // ip, port and tag are the server's own.
  void Serve(const std::string& gateJson) {
    server.reset();
    fs::remove_all(content);
    ASSERT_EQ(test::TestServer::PackContent(sources.string(), content.string()), "");
    const std::string gate = Replace(gateJson, "$refused", refused.Url(""));
    auto scenario = MakeObject({{"gate", ParseJsonObject(gate)}});
    const fs::path file = folder.path() / "scenario.json";
    FileUtil::WriteString(file.string(), WriteJson(JsonValue(scenario)));
    server.emplace(std::vector<std::string>{"--content", content.string(), "--scenario", file.string()});
  }

  // ---- the client

  void BeginRun() {
    EndRun();
    const fs::path run = folder.path() / ("run" + std::to_string(++runs));
    engine::Folders::SetDataFolder((run / "data").string());
    engine::Folders::SetCacheFolder((run / "cache").string());
    runtime.emplace();
    log.Clear();
    boxes.clear();
    progress.clear();
    forceQuits = 0;
    Loom::Instantiate();
    test::RecordShownBoxes(boxes);
    test::RecordInitReports(progress);
    PatchSlots::Install("Bridge.ForceQuit", [this](const ScriptValue&, std::vector<ScriptValue>&) {
      ++forceQuits;
      return ScriptValue();
    });
  }
  void EndRun() {
    if (!runtime) return;
    PatchDomain::Instance()->ResetDomain();
    PatchSlots::RemoveAll();
    runtime.reset();
    engine::Folders::SetDataFolder("");
    engine::Folders::SetCacheFolder("");
  }
  bool Until(const std::function<bool()>& condition, double realSeconds = 30) {
    // Short frames: the client's time-outs run on frame time and must not expire early.
    return test::StepUntil(*runtime, condition, realSeconds, 0.002);
  }
  // A few more frames, to see that nothing else happens.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) runtime->Step(0.01);
  }
  static NetworkController* Network() { return NetworkController::Instance(); }
  static bool Connected() { return Network()->State() == NetworkState::Connected; }
  // Asks the gate and steps until the client is connected or a box shows.
  bool Launch() {
    if (!server) return false;
    test::UseThePatchLoader();
    Network()->ConnectWithGate(server->Url("http") + "/gate/entry");
    return Until([&] { return Connected() || !boxes.empty(); });
  }
  void Click(const std::string& label) { test::ClickNewest(boxes, label); }
  // The texts of the "resource.initing" reports in order, repeats folded.
  std::vector<std::string> ProgressTexts() const {
    std::vector<std::string> texts;
    for (const auto& p : progress) {
      if (texts.empty() || texts.back() != p.content) texts.push_back(p.content);
    }
    return texts;
  }

  // ---- the server's record

  JsonObjectPtr Stats() const { return server->Control("stats"); }
  // The JSON connector's record, which the gate names.
  JsonObjectPtr Connector() const {
    if (JsonObjectPtr connector = server->Connector(server->Port("connector"))) return connector;
    const JsonObjectPtr stats = Stats();
    ADD_FAILURE() << "no record of the connector in " << (stats ? WriteJson(JsonValue(stats)) : "(no answer)");
    return MakeObject();
  }
  // The uids of its sessions (the device id that the connector entry sent).
  std::vector<std::string> SessionUids() const {
    std::vector<std::string> uids;
    const JsonObjectPtr connector = Connector();
    const JsonArrayPtr sessions = JsonUtil::GetArray(connector, "sessions");
    if (!sessions) return uids;
    for (const JsonValue& s : *sessions) uids.push_back(JsonUtil::Get<std::string>(s.Object(), "uid"));
    return uids;
  }
  void ExpectNoGameServerConnection() const {
    JsonObjectPtr connector = Connector();
    ASSERT_TRUE(connector);
    EXPECT_EQ(JsonUtil::Get<int32_t>(connector, "connections"), 0);
    EXPECT_EQ(WriteJson(connector->Get("handshakes")), "[]");
    EXPECT_EQ(WriteJson(connector->Get("sessions")), "[]");
    EXPECT_EQ(Network()->State(), NetworkState::Connecting);
  }
  int Fetches(const std::string& path) const { return server->ContentFetches(path); }

  test::TempFolder folder{"launch_road"};
  fs::path sources = folder.path() / "sources";
  fs::path content = folder.path() / "content";
  engine::test::RefusingPort refused;
  test::TestPublisher publisher;
  std::string savedKey;
  std::optional<test::TestServer> server;
  std::optional<engine::Runtime> runtime;
  int runs = 0;
  engine::LogCapture log;
  test::ShownBoxes boxes;
  std::vector<test::InitReport> progress;
  int forceQuits = 0;
};

TEST_F(LaunchRoadIntegrationTest, TheGateAnswerConfiguresResourceThenTheContentStepsRunAndTheClientConnects) {
  Serve(R"({"code": 200,
            "env": {"assetBundle": {"hosts": ["http://127.0.0.1:$content"], "manifestBundleVersion": 3},
                    "enables": {"guestLogin": true, "fcm": true}, "requestTimeout": 5, "marker": "env"},
            "userEnv": {"enables": {"guestLogin": false}, "marker": "user", "userOnly": [1, 2]}})");
  BeginRun();
  Store::Root()->Set("resource.kept", "from before");
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(Connected()) << (boxes.empty() ? "" : boxes[0]->Message);
  EXPECT_TRUE(boxes.empty());

  // Each member replaced whole, "userEnv" after "env"; members neither names stay.
  JsonObjectPtr resource = ResourceController::Instance()->Resource();
  ASSERT_TRUE(resource);
  const std::string host = server->Url("content");
  EXPECT_EQ(WriteJson(resource->Get("assetBundle")),
            R"({"hosts":[")" + host + R"("],"manifestBundleVersion":3})");
  EXPECT_EQ(WriteJson(resource->Get("enables")), R"({"guestLogin":false})");
  EXPECT_EQ(resource->Get("marker"), JsonValue("user"));
  EXPECT_EQ(WriteJson(resource->Get("userOnly")), "[1,2]");
  EXPECT_EQ(WriteJson(resource->Get("requestTimeout")), "5");
  EXPECT_EQ(resource->Get("kept"), JsonValue("from before"));
  EXPECT_EQ(resource->Get("version"), JsonValue("p:10800 r:0"));

  // Manifest (in the version the answer named), "Init" scene, patch loader, once each,
  // before the connector entry.
  EXPECT_EQ(AssetBundleManager::Host(), host);
  EXPECT_EQ(AssetBundleManager::CachedManifestBundleVersion(), 3u);
  for (const char* path : {"Android/Android", "Android/scenes/init", "Android/hotfix/hotfixloader"}) {
    EXPECT_EQ(Fetches(path), 1) << path;
  }
  EXPECT_EQ(Fetches("Android/scenes/login"), 0);
  EXPECT_EQ(ProgressTexts(), std::vector<std::string>{"正在检测版本..."});
  ASSERT_FALSE(progress.empty());
  EXPECT_FLOAT_EQ(progress.back().value, 1.0f);
  EXPECT_EQ(JsonUtil::Get<int32_t>(Stats(), "gateRequests"), 1);
  JsonObjectPtr connector = Connector();
  EXPECT_EQ(WriteJson(connector->Get("handshakes")), R"([{"tag":"test"}])");
  EXPECT_EQ(JsonUtil::Get<int32_t>(JsonUtil::GetObject(connector, "requests"), "connector.handler.entry"), 1);
  // The served loader is older than the build: nothing ran and nothing was stored.
  EXPECT_EQ(Cache::GetInt(ResourceController::VERSION_CODE_KEY, -1), -1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(LaunchRoadIntegrationTest, AFailingContentHostGivesWayToTheNextForTheRemainingSteps) {
  const struct {
    const char* name;
    const char* hosts;
    const char* knob;  // on the content host, or ""
    std::vector<std::pair<std::string, int>> fetches;
  } cases[] = {
      {"refused connection", R"(["$refused", "http://127.0.0.1:$content"])", "",
       {{"Android/Android", 1}, {"Android/scenes/init", 1}, {"Android/hotfix/hotfixloader", 1}}},
      {"manifest answered 500", R"(["http://127.0.0.1:$content/broken", "http://127.0.0.1:$content"])",
       R"({"path": "broken/Android/Android", "status": 500})",
       {{"broken/Android/Android", 1}, {"broken/Android/scenes/init", 0}, {"Android/Android", 1},
        {"Android/scenes/init", 1}, {"Android/hotfix/hotfixloader", 1}}},
      // The first host's manifest loads; its "Init" scene fails, and the mirror serves
      // that and the patch loader: a host that failed is not asked again.
      {"Init scene answered 500", R"(["http://127.0.0.1:$content", "http://127.0.0.1:$content/mirror"])",
       R"({"path": "Android/scenes/init", "status": 500})",
       {{"Android/Android", 1}, {"Android/scenes/init", 1}, {"Android/hotfix/hotfixloader", 0},
        {"mirror/Android/Android", 0}, {"mirror/Android/scenes/init", 1}, {"mirror/Android/hotfix/hotfixloader", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Serve(std::string(R"({"env": {"assetBundle": {"hosts": )") + c.hosts + "}}}");
    fs::create_directories(content / "mirror");
    fs::copy(content / "Android", content / "mirror/Android", fs::copy_options::recursive);
    if (*c.knob) { EXPECT_TRUE(server->SetContentKnob(c.knob)) << c.knob; }
    BeginRun();
    ASSERT_TRUE(Launch());
    EXPECT_TRUE(Connected());
    EXPECT_TRUE(boxes.empty());
    for (const auto& [path, count] : c.fetches) EXPECT_EQ(Fetches(path), count) << path;
    EXPECT_EQ(SessionUids().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  }
}

TEST_F(LaunchRoadIntegrationTest, WhenEveryContentHostFailsOneBoxOffersOnlyToQuitAndNothingConnects) {
  Serve(R"({"env": {"assetBundle": {"hosts": ["$refused", "http://127.0.0.1:$content/absent"]}}})");
  BeginRun();
  ASSERT_TRUE(Launch());
  ASSERT_EQ(boxes.size(), 1u);
  Frames(50);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->Message, "检测版本失败！");
  EXPECT_FALSE(boxes[0]->Cancelable);
  EXPECT_EQ(test::ButtonLabels(*boxes[0]), std::vector<std::string>{"退出"});
  ASSERT_EQ(log.Count(LogLevel::Error, "Resource init error: "), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "Resource init error: Init maninfest error: "), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning, "2 asset bundle host had been switched, no more to switch."), 1u);
  EXPECT_EQ(Fetches("absent/Android/Android"), 1);
  EXPECT_EQ(Fetches("Android/Android"), 0);
  ExpectNoGameServerConnection();

  Click("退出");
  Frames(50);
  EXPECT_EQ(forceQuits, 1);
  ExpectNoGameServerConnection();
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(LaunchRoadIntegrationTest, ASignedPatchLoaderTakesEffectBeforeTheConnectorEntryAndABadSignatureRunsNothing) {
  const std::string realDeviceId = DataUtil::GetDeviceId();
  ASSERT_NE(realDeviceId, "patched-device");
  const struct {
    bool publisherSigned;
    const char* uid;  // the device id the connector entry sent
    int32_t storedVersionCode;
    size_t errors;
  } cases[] = {
      {true, "patched-device", 10800, 0},
      {false, nullptr, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.publisherSigned ? "signed" : "signed by another key");
    WriteLoader({.luaFiles = {kPatchDeviceId}}, c.publisherSigned);
    Serve(R"({"env": {"assetBundle": {"hosts": ["http://127.0.0.1:$content"]}}})");
    BeginRun();
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(Connected());
    EXPECT_TRUE(boxes.empty());
    // The gate was asked before the patch, the connector entered after it.
    JsonObjectPtr gateRequest = JsonUtil::GetObject(Stats(), "lastGateRequest");
    EXPECT_EQ(JsonUtil::Get<std::string>(gateRequest, "deviceId"), realDeviceId);
    EXPECT_EQ(SessionUids(), std::vector<std::string>{c.uid ? c.uid : realDeviceId});
    EXPECT_EQ(PatchSlots::IsInstalled("DataUtil.GetDeviceId"), c.publisherSigned);
    EXPECT_EQ(Cache::GetInt(ResourceController::VERSION_CODE_KEY, -1), c.storedVersionCode);
    EXPECT_EQ(log.Count(LogLevel::Error), c.errors);
    EXPECT_EQ(log.Count(LogLevel::Error, "HotfixLoader: the patch signature does not verify; no patch is run."),
              c.errors);
  }
}

TEST_F(LaunchRoadIntegrationTest, TheUpdateBoxDecidesThePredownloadAndARestartKeepsTheClientFromConnecting) {
  AddTextBundle("extra/one", "first");
  AddTextBundle("extra/two", "second");
  WriteLoader({.predownload = {"extra/one", "extra/two"}});
  const std::vector<std::string> downloaded = {"正在检测版本...", "正在下载中，请稍候...", "下载完成。"};
  const struct {
    const char* name;
    bool needRestart;
    const char* choice;
    bool connects;
    int32_t storedVersionCode;
    std::vector<std::string> progressTexts;
    int fetches;  // of each listed bundle
    const char* secondBox;  // its text and only button, or nullptr
    const char* secondButton;
    const char* initError;  // the result logged, or nullptr
  } cases[] = {
      {"update", false, "更新", true, 10800, downloaded, 1, nullptr, nullptr, nullptr},
      {"update, restart demanded", true, "更新", false, 10750, downloaded, 1, "更新完成，需重启。", "重启", nullptr},
      {"cancel", false, "取消", false, 10750, {"正在检测版本..."}, 0, "检测版本失败！", "退出",
       "Resource init error: Predownload is canceled."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Serve(std::string(R"({"env": {"assetBundle": {"hosts": ["http://127.0.0.1:$content"], "needRestart": )") +
          (c.needRestart ? "true" : "false") + R"(, "info": [
              {"ver": "1.8.1", "context": "修复", "createTime": "2026-12-01"},
              {"ver": "1.8.2", "context": "新玩法", "createTime": "2026-12-20"}]}}})");
    BeginRun();
    ResourceController::Instance()->SetVersionCode(10750);
    ASSERT_TRUE(Launch());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->Type, "update");
    EXPECT_EQ(boxes[0]->Title, "版本更新");
    EXPECT_EQ(boxes[0]->Message, "1.8.1\r\n修复\r\n2026-12-01\r\n\r\n1.8.2\r\n新玩法\r\n2026-12-20\r\n\r\n");
    EXPECT_EQ(test::ButtonLabels(*boxes[0]), (std::vector<std::string>{"更新", "取消"}));
    EXPECT_EQ(Fetches("Android/extra/one"), 0);  // nothing before the answer

    Click(c.choice);
    ASSERT_TRUE(Until([&] { return Connected() || boxes.size() > 1; }));
    Frames(50);
    EXPECT_EQ(Connected(), c.connects);
    if (!c.connects) ExpectNoGameServerConnection();
    EXPECT_EQ(Cache::GetInt(ResourceController::VERSION_CODE_KEY, -1), c.storedVersionCode);
    EXPECT_EQ(ResourceController::Instance()->Version(), "p:10800 r:" + std::to_string(c.storedVersionCode));
    EXPECT_EQ(ProgressTexts(), c.progressTexts);
    for (const char* path : {"Android/extra/one", "Android/extra/two"}) EXPECT_EQ(Fetches(path), c.fetches) << path;
    if (c.fetches > 0) {
      EXPECT_TRUE(AssetBundleManager::IsDownloaded("extra/two"));
      // The download's own operation: its progress only grows and ends at 1.
      ASSERT_FALSE(progress.empty());
      const OperationPtr download = progress.back().operation;
      float previous = 0;
      for (const auto& p : progress) {
        if (p.operation != download) continue;
        EXPECT_GE(p.value, previous);
        previous = p.value;
      }
      EXPECT_FLOAT_EQ(progress.back().value, 1.0f);
    }
    if (c.initError) {
      EXPECT_EQ(log.Count(LogLevel::Error, c.initError), 1u);
    } else {
      EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    }
    const int refusalQuits = c.initError ? 1 : 0;  // the refusal asks to quit at once
    EXPECT_EQ(forceQuits, refusalQuits);
    if (!c.secondBox) {
      EXPECT_EQ(boxes.size(), 1u);
      continue;
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1]->Message, c.secondBox);
    EXPECT_FALSE(boxes[1]->Cancelable);
    EXPECT_EQ(test::ButtonLabels(*boxes[1]), std::vector<std::string>{c.secondButton});
    // Its only button quits; the client still does not connect.
    Click(c.secondButton);
    Frames(50);
    EXPECT_EQ(forceQuits, refusalQuits + 1);
    ExpectNoGameServerConnection();
    EXPECT_EQ(boxes.size(), 2u);
  }
}

}  // namespace
}  // namespace qemo
