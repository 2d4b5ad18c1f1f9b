// The resource initialisation of a gate answer: configuration, host choice and the three
// steps that must succeed before the client connects.
#include <any>
#include <memory>
#include <optional>
#include <string>

#include "content/asset_bundle_manager.h"
#include "content/resource_controller.h"
#include "core/data_util.h"
#include "core/json.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "services/bridge.h"
#include "services/message_box.h"
#include "services/message_box_controller.h"

// Applies a gate answer to the configuration, picks a content host, then runs the manifest, "Init"
// scene and patch loader steps in turn on one shared operation. A step that succeeds leaves that
// operation open and one that fails for good closes it, so its state decides whether the next step
// runs. Each attempt waits on a report slot that the callback from ReportStep fills. The host
// index is shared too: a host chosen during one step stays chosen for the next, so a run passes
// through the list once.
#define PATCH_CLASS ResourceController

namespace qemo {

namespace {

constexpr const char* INIT_SCENE = "Init";
constexpr int32_t PROCESS_COUNT = 3;

}  // namespace

// Resetting to -1 lets the shared advance land on index 0. With a null or empty list the result is
// false and SetHost is not called.
bool ResourceController::InitAssetBundleHost() {
  PATCHABLE(InitAssetBundleHost);
  _assetBundleHostIndex = -1;
  return SwitchAssetBundleHost();
}

bool ResourceController::SwitchAssetBundleHost() {
  PATCHABLE(SwitchAssetBundleHost);
  const JsonArrayPtr hosts = GetArray(ResourceKeys::ASSET_BUNDLE_HOSTS_PATH);
  if (!hosts) {
    engine::Log::Warning("Asset bundle hosts is null.");
    return false;
  }
  // The list comes from the gate answer: counted and read with bounds checks, so that
  // no slip in the checks above can read past it or through a missing list.
  const size_t count = hosts ? hosts->size() : 0;
  // With two hosts the index goes -1, 0, 1; the third call finds 2 >= 2 and fails without moving,
  // so further calls fail too until InitAssetBundleHost resets it.
  if (static_cast<size_t>(_assetBundleHostIndex + 1) >= count) {
    engine::Log::Warning(std::to_string(count) + " asset bundle host had been switched, no more to switch.");
    return false;
  }
  ++_assetBundleHostIndex;
  const JsonValue& host = hosts->at(static_cast<size_t>(_assetBundleHostIndex));
  const std::string* text = host.String();
  // An entry that is not a string still uses up its turn: SetHost gets nullopt and the call
  // returns true.
  AssetBundleManager::SetHost(text ? std::optional<std::string>(*text) : std::nullopt);
  return true;
}

OperationCallback ResourceController::ReportStep(const OperationPtr& operation, int32_t processCount,
                                                 int32_t processIndex,
                                                 const std::shared_ptr<OperationPtr>& finalReport) {
  PATCHABLE(ReportStep, operation, processCount, processIndex, finalReport);
  // The shared pointers are captured by value, so a report can still arrive after the step that
  // asked for it has ended. Half of step 1 of 3 shows as (1 + 0.5) / 3 = 0.5.
  return [operation, processCount, processIndex, finalReport](const OperationPtr& report) {
    operation->Progress = DataUtil::CalculateProgress(processCount, processIndex, report->Progress);
    Root()->Do(ResourceKeys::INITING, operation);
    // Set last, after INITING has gone out. Interim reports leave the slot null, which keeps the
    // step waiting.
    if (report->Done()) *finalReport = report;
  };
}

bool ResourceController::RetryOnNextHost(const OperationPtr& operation, const OperationPtr& report,
                                         std::string_view errorText) {
  PATCHABLE(RetryOnNextHost, operation, report, errorText);
  // Hosts used up by an earlier step are not offered again: if the manifest needed the second of
  // two hosts, a failing scene download has none left.
  if (SwitchAssetBundleHost()) return true;
  // The text is stored before the state changes, so it is already there for whoever sees Errored.
  operation->Result = std::string(errorText) + report->ResultText();
  operation->SetState(OperationState::Errored);
  return false;
}

// The routines below have no patch slot (a coroutine cannot return early through one);
// patches replace their pieces, which are public for that.

engine::Routine ResourceController::Init(JsonObjectPtr message, OperationPtr operation) {
  PATCHABLE_ROUTINE(Init, message, operation);
  // Must come first: the hosts, the reviewing flag and the manifest's name and version are all
  // read from what this writes.
  ProcessMessage(message);
  if (!InitAssetBundleHost()) {
    if (operation) operation->SetState(OperationState::Canceled);
    co_return;
  }
  const bool reviewing = GetBool(ResourceKeys::APP_STORE_REVIEWING_PATH);
  auto initOperation = std::make_shared<Operation>();
  initOperation->SetState(OperationState::Processing);
  auto args = MakeObject();
  args->Set("content", reviewing ? "正在加载..." : "正在检测版本...");
  initOperation->Args = args;
  Root()->Do(ResourceKeys::INITING, initOperation);

  engine::Routine manifest = InitManifest(initOperation, PROCESS_COUNT, 0);
  co_await manifest;
  // A step that succeeded has not touched the state, so an operation that is done here means a
  // failure, and the remaining steps are skipped.
  if (!initOperation->Done()) {
    engine::Routine initScene = DownloadInitScene(initOperation, PROCESS_COUNT, 1);
    co_await initScene;
  }
  if (!initOperation->Done()) {
    engine::Routine hotfix = ProcessHotfix(initOperation, PROCESS_COUNT, 2);
    co_await hotfix;
  }
  if (!initOperation->Done()) initOperation->SetState(OperationState::Successful);
  // Tests for success rather than for Errored, so a run that the patch loader canceled also ends
  // in the error box.
  if (initOperation->State() == OperationState::Successful) co_return;

  ShowInitError(initOperation, reviewing);
  // The box's only button quits; until then the client must not connect.
  auto never = [] { return false; };
  co_await engine::WaitUntil(never);
}

// The parameters are taken by value because the coroutine is suspended while it waits; references
// could outlive what they refer to.
engine::Routine ResourceController::InitManifest(OperationPtr operation, int32_t processCount, int32_t processIndex) {
  PATCHABLE_ROUTINE(InitManifest, operation, processCount, processIndex);
  for (;;) {
    // A new slot for each attempt, so a late report from the previous host cannot end the wait for
    // this one.
    auto report = std::make_shared<OperationPtr>();
    AssetBundleManager::InitManifest(Get<uint32_t>(ResourceKeys::MANIFEST_BUNDLE_VERSION_PATH),
                                     ReportStep(operation, processCount, processIndex, report),
                                     GetString(ResourceKeys::MANIFEST_BUNDLE_NAME_PATH));
    auto reported = [report] { return *report != nullptr; };
    co_await engine::WaitUntil(reported);
    // Every other final state counts as a failure and moves on to the next host.
    if ((*report)->State() == OperationState::Successful) co_return;
    if (!RetryOnNextHost(operation, *report, "Init maninfest error: ")) co_return;
  }
}

engine::Routine ResourceController::DownloadInitScene(OperationPtr operation, int32_t processCount,
                                                      int32_t processIndex) {
  PATCHABLE_ROUTINE(DownloadInitScene, operation, processCount, processIndex);
  for (;;) {
    const std::string bundleName = AssetBundleManager::GetSceneBundleName(INIT_SCENE);
    // With no such bundle there is nothing to fetch, and leaving the operation untouched counts as
    // success.
    if (!AssetBundleManager::ContainsBundle(bundleName)) co_return;
    auto report = std::make_shared<OperationPtr>();
    AssetBundleManager::GetBundle(bundleName, ReportStep(operation, processCount, processIndex, report), true);
    auto reported = [report] { return *report != nullptr; };
    co_await engine::WaitUntil(reported);
    if ((*report)->State() == OperationState::Successful) co_return;
    if (!RetryOnNextHost(operation, *report, "Download init scene error: ")) co_return;
  }
}

engine::Routine ResourceController::ProcessHotfix(OperationPtr operation, int32_t processCount, int32_t processIndex) {
  PATCHABLE_ROUTINE(ProcessHotfix, operation, processCount, processIndex);
  if (!RunHotfixLoader) co_return;
  for (;;) {
    // Drops the hold taken when scene "Main" loaded the cached copy, so the bundle loads anew.
    AssetBundleManager::UnloadBundle(HOTFIX_LOADER_BUNDLE_NAME);
    auto report = std::make_shared<OperationPtr>();
    AssetBundleManager::GetAsset(HOTFIX_LOADER_BUNDLE_NAME, HOTFIX_LOADER_NAME,
                                 ReportStep(operation, processCount, processIndex, report));
    auto reported = [report] { return *report != nullptr; };
    co_await engine::WaitUntil(reported);
    if ((*report)->State() == OperationState::Successful) {
      // The pointer form of any_cast gives null on another type instead of throwing; the runner
      // then gets a null template.
      const auto* loaderTemplate = std::any_cast<engine::AssetPtr>(&(*report)->Result);
      engine::Routine loader = RunHotfixLoader(loaderTemplate ? *loaderTemplate : nullptr, operation);
      co_await loader;
      // Only fetching the template is retried on other hosts. What the loader itself reports stays
      // in the operation for Init to judge.
      co_return;
    }
    if (!RetryOnNextHost(operation, *report, "Get hotfix loader error: ")) co_return;
  }
}

// The detailed error goes to the log only. The reviewing flag changes the wording here and in
// Init, not the steps that run.
void ResourceController::ShowInitError(const OperationPtr& operation, bool reviewing) {
  PATCHABLE_VOID(ShowInitError, operation, reviewing);
  engine::Log::Error("Resource init error: " + operation->ResultText());
  auto quit = ButtonData::Create("退出", [] { Bridge::Instance()->ForceQuit(); });
  MessageBoxController::Instance()->Show(MessageBox::Create(reviewing ? "加载失败！" : "检测版本失败！", false, {quit}));
}

}  // namespace qemo
