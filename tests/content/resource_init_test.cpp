/*
 * Runs the resource initialisation against local content hosts and checks its three steps:
 * fetching the manifest, caching the Init scene and running the patch loader. Run starts the
 * routine with a gate answer and steps frames until the routine ends or a message box appears. The
 * tests then compare what each host was asked for, the recorded progress reports, the boxes, the
 * log and two separate operations, the gate's and the initialisation's own. Host failures move on
 * to the next host, and the last tests cover the choice of host by itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/asset_bundle_manager.h"
#include "content/resource_controller.h"
#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/platform/folders.h"
#include "engine/resources/bundle_writer.h"
#include "engine/resources/manifest.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "services/bridge.h"
#include "store/loom.h"
#include "store/store.h"
#include "support/content_host.h"
#include "support/init_reports.h"
#include "support/patch_loader.h"
#include "support/scripted_host.h"
#include "support/shown_boxes.h"
#include "support/step_until.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"

namespace qemo {
namespace {

using test::ContentHost;
using engine::AssetKind;
using engine::LogLevel;
using engine::test::TestHttpServer;
using ::testing::HasSubstr;
using ::testing::StartsWith;


// The pointer form of any_cast gives null instead of throwing, so an empty result or one of
// another type reads as "".
std::string Text(const std::any& value) {
  const auto* text = std::any_cast<std::string>(&value);
  return text ? *text : "";
}

class ResourceInitTest : public ::testing::Test {
 protected:
  ResourceInitTest() : folder("resource_init") { Fresh("first"); }

  // A new run of the client with empty folders of its own, recording its events.
  void Fresh(const std::string& tag) {
    // The old runtime is destroyed while its own folders are still set, and the new one is built
    // after the change, so no run works in another's folders. The recorders are attached last
    // because they belong to the new runtime.
    runtime.reset();
    engine::Folders::SetDataFolder((folder.path() / tag / "data").string());
    engine::Folders::SetCacheFolder((folder.path() / tag / "cache").string());
    runtime.emplace();
    log.Clear();
    progress.clear();
    boxes.clear();
    loaderTemplates.clear();
    // The gate operation starts as Processing, so a test can tell whether the initialisation ended
    // it or left it alone.
    gateOperation = std::make_shared<Operation>();
    gateOperation->SetState(OperationState::Processing);
    test::RecordInitReports(progress);
    test::RecordShownBoxes(boxes);
  }
  ~ResourceInitTest() override {
    runtime.reset();
    Bridge::UseHostFactory({});
    engine::Folders::SetDataFolder("");
    engine::Folders::SetCacheFolder("");
  }

  static ResourceController* Resources() { return ResourceController::Instance(); }

  // A gate answer whose "env" names these content hosts (no member for nullopt).
  static JsonObjectPtr Answer(std::optional<std::vector<std::string>> hosts, bool reviewing = false) {
    // No list and an empty list are different answers: nullopt leaves "hosts" out, while an empty
    // vector gives an empty array.
    auto assetBundle = MakeObject();
    if (hosts) {
      auto array = MakeArray();
      for (const std::string& host : *hosts) array->emplace_back(host);
      assetBundle->Set("hosts", array);
    }
    assetBundle->Set("manifestBundleVersion", 1);
    auto env = MakeObject();
    env->Set("assetBundle", assetBundle);
    env->Set("appStoreReviewing", reviewing);
    env->Set("marker", "kept");
    auto answer = MakeObject();
    answer->Set("env", env);
    return answer;
  }

  // Starts the initialisation and steps frames until it ends or shows its box.
  void Run(const JsonObjectPtr& answer) {
    routine = Loom::Instance()->StartRoutine(Resources()->Init(answer, gateOperation));
    // A failed initialisation shows its box and never finishes, so waiting for the end of the
    // routine alone would run into the limit.
    test::StepUntil(*runtime, [&] { return routine.Done() || !boxes.empty(); }, 10);
  }

  // The patch loader double: counts its runs, remembers the template and ends the
  // operation as told (Processing: leaves it).
  void UseLoader(OperationState outcome = OperationState::Processing) {
    Resources()->RunHotfixLoader = [this, outcome](engine::AssetPtr loaderTemplate, OperationPtr operation) {
      loaderTemplates.push_back(loaderTemplate ? loaderTemplate->name : "null");
      // FakeLoader is a coroutine of its own. Its parameters are kept in the coroutine frame, so
      // after its first wait it needs nothing captured by this lambda.
      return FakeLoader(std::move(operation), outcome);
    };
  }
  static engine::Routine FakeLoader(OperationPtr operation, OperationState outcome) {
    co_await engine::NextFrame();
    // Leaving the operation untouched counts as success: the initialisation goes on once the
    // loader routine has ended.
    if (outcome == OperationState::Processing) co_return;
    // The text is filled in before the state changes, so code that reacts to the state finds it
    // there.
    operation->Result = std::string("the loader said no");
    operation->SetState(outcome);
  }

  // The operation of the last report.
  OperationPtr InitOperation() const { return progress.empty() ? nullptr : progress.back().operation; }
  std::string Contents() const {
    // Gathers the distinct texts in order of appearance, so a run that showed one text throughout
    // gives just that text.
    std::string text;
    for (const test::InitReport& p : progress) {
      if (text.find(p.content) == std::string::npos) text += (text.empty() ? "" : " ") + p.content;
    }
    return text;
  }

  // Declared first and so destroyed last, after everything that may still use files in it.
  qemo::test::TempFolder folder;
  engine::LogCapture log;
  std::optional<engine::Runtime> runtime;
  OperationPtr gateOperation;
  engine::RoutineHandle routine;
  std::vector<test::InitReport> progress;
  test::ShownBoxes boxes;
  std::vector<std::string> loaderTemplates;
};

// The gate operation stays Processing on success: the initialisation reports through an operation
// of its own and leaves the gate's for the caller to end. The second host is not asked for
// anything, since no step failed on the first.
TEST_F(ResourceInitTest, SucceedsOnTheFirstHostWithTheProgressOfThreeSteps) {
  ContentHost first(ContentHost::All);
  ContentHost second(ContentHost::All);
  UseLoader();
  Run(Answer(std::vector<std::string>{first.Url(), second.Url()}));

  ASSERT_TRUE(routine.Done());
  EXPECT_EQ(routine.State(), engine::RoutineState::Finished);
  EXPECT_EQ(gateOperation->State(), OperationState::Processing);
  ASSERT_TRUE(InitOperation());
  EXPECT_EQ(InitOperation()->State(), OperationState::Successful);
  EXPECT_EQ(first.Asked(), "Android scenes/init hotfix/hotfixloader");
  EXPECT_EQ(second.Asked(), "");
  EXPECT_EQ(AssetBundleManager::Host(), first.Url());
  EXPECT_THAT(loaderTemplates, ::testing::ElementsAre(ResourceController::HOTFIX_LOADER_NAME));
  // The Init scene is only brought into the cache.
  EXPECT_TRUE(AssetBundleManager::IsDownloaded(ContentHost::INIT_SCENE_BUNDLE));
  EXPECT_EQ(AssetBundleManager::LoadedRecord(ContentHost::INIT_SCENE_BUNDLE), nullptr);
  EXPECT_TRUE(boxes.empty());

  // One text throughout; 0 first, never going back, each step ending on its third.
  EXPECT_EQ(Contents(), "正在检测版本...");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front().value, 0);
  std::vector<float> stepEnds;
  // Notes each third when a report hits it exactly and skips repeats, so reports of 0, 1/3, 1/3,
  // 2/3 and 1 leave three entries. A step that ended short of its third would leave a gap in the
  // list.
  for (size_t i = 1; i < progress.size(); ++i) {
    EXPECT_GE(progress[i].value, progress[i - 1].value) << i;
    for (float end : {1.0f / 3, 2.0f / 3, 1.0f}) {
      if (progress[i].value == end && (stepEnds.empty() || stepEnds.back() != end)) stepEnds.push_back(end);
    }
  }
  EXPECT_THAT(stepEnds, ::testing::ElementsAre(1.0f / 3, 2.0f / 3, 1.0f));
  EXPECT_EQ(progress.back().value, 1.0f);
  // The configuration is in the store.
  EXPECT_EQ(Store::Root()->GetString("resource.marker"), "kept");
}

// The failed step is repeated on the next host and the steps after it stay there, while finished
// steps are not. With no Init scene on the first host, the second is asked for the scene and the
// loader but not for the manifest again.
TEST_F(ResourceInitTest, AStepThatFailsMovesOnToTheNextHostAndNeverBack) {
  struct Case {
    const char* name;
    int firstServes;
    std::string firstAsked;
    std::string secondAsked;
  };
  const Case cases[] = {
      {"no manifest", ContentHost::InitScene | ContentHost::Hotfix, "Android",
       "Android scenes/init hotfix/hotfixloader"},
      {"no Init scene", ContentHost::Manifest | ContentHost::Hotfix, "Android scenes/init",
       "scenes/init hotfix/hotfixloader"},
      {"no patch loader", ContentHost::Manifest | ContentHost::InitScene, "Android scenes/init hotfix/hotfixloader",
       "hotfix/hotfixloader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(c.name);
    ContentHost first(c.firstServes);
    ContentHost second(ContentHost::All);
    UseLoader();
    Run(Answer(std::vector<std::string>{first.Url(), second.Url()}));

    ASSERT_TRUE(routine.Done());
    ASSERT_TRUE(InitOperation());
    EXPECT_EQ(InitOperation()->State(), OperationState::Successful) << Text(InitOperation()->Result);
    EXPECT_EQ(gateOperation->State(), OperationState::Processing);
    EXPECT_EQ(first.Asked(), c.firstAsked);
    EXPECT_EQ(second.Asked(), c.secondAsked);
    EXPECT_EQ(loaderTemplates.size(), 1u);
    EXPECT_EQ(progress.back().value, 1.0f);
  }
  EXPECT_TRUE(boxes.empty());
}

// The box has one button and cannot be dismissed. The routine stays unfinished behind it, and the
// gate operation stays Processing, so whatever waits for them does not go on without its content.
TEST_F(ResourceInitTest, WhenNoHostIsLeftTheBoxOnlyQuitsAndTheRoutineNeverEnds) {
  struct Case {
    const char* name;
    int firstServes;
    int secondServes;
    OperationState loaderOutcome;
    bool reviewing;
    const char* result;
    const char* box;
    const char* content;
  };
  const int noManifest = ContentHost::InitScene | ContentHost::Hotfix;
  const int noScene = ContentHost::Manifest | ContentHost::Hotfix;
  const int noHotfix = ContentHost::Manifest | ContentHost::InitScene;
  // In the second case the first host does have the Init scene, but it was given up at the
  // manifest step. When the second host lacks the scene there is no way back, so the run fails.
  // The reviewing flag swaps both the box text and the progress text.
  const Case cases[] = {
      {"no manifest anywhere", noManifest, noManifest, OperationState::Processing, false, "Init maninfest error: ",
       "检测版本失败！", "正在检测版本..."},
      {"manifest on the second, which lacks the scene", noManifest, noScene, OperationState::Processing, false,
       "Download init scene error: ", "检测版本失败！", "正在检测版本..."},
      {"no patch loader anywhere", noHotfix, noHotfix, OperationState::Processing, false, "Get hotfix loader error: ",
       "检测版本失败！", "正在检测版本..."},
      {"the patch loader fails", ContentHost::All, ContentHost::All, OperationState::Errored, false,
       "the loader said no", "检测版本失败！", "正在检测版本..."},
      {"the update is refused", ContentHost::All, ContentHost::All, OperationState::Canceled, false,
       "the loader said no", "检测版本失败！", "正在检测版本..."},
      {"while reviewing", noManifest, noManifest, OperationState::Processing, true, "Init maninfest error: ",
       "加载失败！", "正在加载..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(c.name);
    ContentHost first(c.firstServes);
    ContentHost second(c.secondServes);
    UseLoader(c.loaderOutcome);
    Run(Answer(std::vector<std::string>{first.Url(), second.Url()}, c.reviewing));

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->Message, c.box);
    EXPECT_FALSE(boxes[0]->Cancelable);
    ASSERT_EQ(boxes[0]->Buttons.size(), 1u);
    EXPECT_EQ(boxes[0]->Buttons[0]->Text, "退出");
    ASSERT_TRUE(InitOperation());
    EXPECT_THAT(Text(InitOperation()->Result), StartsWith(c.result));
    EXPECT_EQ(log.Count(LogLevel::Error, std::string("Resource init error: ") + c.result), 1u);
    EXPECT_EQ(Contents(), c.content);
    // The gate routine must not go on to connect.
    for (int i = 0; i < 30; ++i) runtime->Step(1);
    EXPECT_FALSE(routine.Done());
    EXPECT_EQ(gateOperation->State(), OperationState::Processing);
    EXPECT_EQ(boxes.size(), 1u);
    // A patch loader that ends its operation as errored or canceled stops the run on the first
    // host. Just the cases that leave it at Processing fail on content and go through both hosts.
    const bool hostsUsedUp = c.loaderOutcome == OperationState::Processing;
    EXPECT_EQ(log.Count(LogLevel::Warning, "2 asset bundle host had been switched, no more to switch."),
              hostsUsedUp ? 1u : 0u);
  }
}

// The single host has no manifest, which is enough to bring up the box. The calls made while the
// bridge started are taken away first, so the quit request found at the end comes from the click.
TEST_F(ResourceInitTest, TheBoxButtonQuitsThroughTheBridge) {
  test::ScriptedHost* host = nullptr;
  Bridge::UseHostFactory([&host]() -> std::unique_ptr<INativeHost> {
    auto made = std::make_unique<test::ScriptedHost>();
    host = made.get();
    return made;
  });
  Bridge::Instance();
  runtime->Step(0.1);
  ASSERT_TRUE(host);
  host->Take();
  ContentHost only(ContentHost::InitScene | ContentHost::Hotfix);
  Run(Answer(std::vector<std::string>{only.Url()}));
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_EQ(boxes[0]->Buttons.size(), 1u);
  boxes[0]->Buttons[0]->Click();
  EXPECT_THAT(host->Take(), HasSubstr("forceQuit()"));
}

// With no host to try, the initialisation gives up before its first report: it ends the gate
// operation as Canceled and returns, without a box or an error line.
TEST_F(ResourceInitTest, WithoutHostsTheGateOperationIsCanceledAndNothingShows) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> hosts;
    const char* logLine;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "Asset bundle hosts is null."},
      {"empty", std::vector<std::string>{}, "0 asset bundle host had been switched, no more to switch."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(c.name);
    // The old value shows that the answer's configuration is stored even when no host can be used.
    Store::Root()->Set("resource.marker", "old");
    Run(Answer(c.hosts));
    EXPECT_TRUE(routine.Done());
    EXPECT_EQ(gateOperation->State(), OperationState::Canceled);
    EXPECT_EQ(log.Count(LogLevel::Warning, c.logLine), 1u);
    EXPECT_EQ(Store::Root()->GetString("resource.marker"), "kept");
    for (int i = 0; i < 10; ++i) runtime->Step(1);
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  }
}

TEST_F(ResourceInitTest, AManifestWithoutTheInitSceneAndNoPatchLoaderEndAfterTheManifest) {
  // With the loader runner cleared the patch step succeeds at once, asking for nothing.
  Resources()->RunHotfixLoader = nullptr;
  // The host would serve the Init scene, but the manifest does not list it, so that step succeeds
  // without a request. With the loader step empty as well, neither reports progress, and the last
  // value stays at the manifest's third.
  ContentHost only(ContentHost::All, /*listInitScene=*/false);
  Run(Answer(std::vector<std::string>{only.Url()}));
  ASSERT_TRUE(routine.Done());
  ASSERT_TRUE(InitOperation());
  EXPECT_EQ(InitOperation()->State(), OperationState::Successful);
  EXPECT_EQ(only.Asked(), "Android");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().value, 1.0f / 3);
}

TEST_F(ResourceInitTest, TheFreshPatchLoaderRunsThroughThePatchLoaderByDefault) {
  // The host's loader data is no loader's: the real loader refuses it and runs nothing,
  // and the initialisation still succeeds. The launch sets the runner, as here.
  test::UseThePatchLoader();
  // No double stands in for the loader here, so what the host serves goes to the loader itself.
  ContentHost only(ContentHost::All);
  Run(Answer(std::vector<std::string>{only.Url()}));
  ASSERT_TRUE(routine.Done());
  ASSERT_TRUE(InitOperation());
  EXPECT_EQ(InitOperation()->State(), OperationState::Successful);
  EXPECT_EQ(only.Asked(), "Android scenes/init hotfix/hotfixloader");
  EXPECT_EQ(log.Count(LogLevel::Error, "HotfixLoader: malformed loader data."), 1u);
}

// An entry that is not text still takes its place in the order: switching to the 5 returns true
// and leaves no host set, and the next switch reaches "c". Past the end the call returns false and
// keeps "c". The 3 in the log line counts that entry too.
TEST_F(ResourceInitTest, HostChoiceMovesForwardOnlyAndANonTextHostIsNone) {
  Store::Root()->Set("resource.assetBundle.hosts", ParseJson(R"(["a", 5, "c"])"));
  EXPECT_TRUE(Resources()->InitAssetBundleHost());
  EXPECT_EQ(AssetBundleManager::Host(), "a");
  EXPECT_TRUE(Resources()->SwitchAssetBundleHost());
  EXPECT_EQ(AssetBundleManager::Host(), std::nullopt);
  EXPECT_TRUE(Resources()->SwitchAssetBundleHost());
  EXPECT_EQ(AssetBundleManager::Host(), "c");
  EXPECT_FALSE(Resources()->SwitchAssetBundleHost());
  EXPECT_EQ(AssetBundleManager::Host(), "c");
  EXPECT_EQ(log.Count(LogLevel::Warning, "3 asset bundle host had been switched, no more to switch."), 1u);
  // A new initialisation starts from the first again.
  EXPECT_TRUE(Resources()->InitAssetBundleHost());
  EXPECT_EQ(AssetBundleManager::Host(), "a");
}

}  // namespace
}  // namespace qemo
