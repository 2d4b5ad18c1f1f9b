/*
 * Keeps the version, environment and reachability values in the store and prepares the asset
 * bundles before the client connects. Init stores the values of the gate message, picks the first
 * bundle host and runs InitManifest, DownloadInitScene and ProcessHotfix in that order on one
 * operation. Each step reports through ReportStep and, on failure, repeats on the next host
 * through RetryOnNextHost. The host index is shared, so a host one step gave up is not tried again
 * by the later ones. Apart from that, each NAVIGATED event has the block bundles of the scene left
 * behind unloaded.
 */
#include "content/resource_controller.h"

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "content/asset_bundle_manager.h"
#include "content/navigation.h"
#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "services/bridge.h"
#include "services/cache.h"
#include "services/configuration.h"
#include "services/message_box.h"
#include "services/message_box_controller.h"
#include "store/loom.h"

#define PATCH_CLASS ResourceController

namespace qemo {

ENGINE_CLASS(ResourceController, Store, "Qemo.ResourceController");

namespace {

// A member name that is one path step: written under "resource." it must not reach a
// deeper path or an array element.
bool IsPlainKey(std::string_view name) {
  // "lang" passes; "a.b" and "list[0]" do not, since the store would read them as a deeper path
  // and an array element.
  return !name.empty() && name.find_first_of(".[]") == std::string_view::npos;
}

// "items[2]" gives "items". Without a bracket, find returns npos and substr keeps the whole name.
std::string_view BeforeIndex(std::string_view name) { return name.substr(0, name.find('[')); }

}  // namespace

ResourceController::ResourceController() {
  PATCHABLE_VOID(ResourceController);
  UpdateVersion();
  Loom::InvokeRepeatedly([this](float delta) { UpdateInternetReachability(delta); },
                         INTERNET_REACHABILITY_UPDATE_INTERVAL, 0);
  Root()->Register(this, Navigation::NAVIGATED, [this](Store* sender, ObserverCallbackEventArgs& e) {
    OnNavigated(sender, e);
  });
}

int32_t ResourceController::VersionCode() const {
  PATCHABLE(VersionCode);
  return Cache::GetInt(VERSION_CODE_KEY, 0);
}

void ResourceController::SetVersionCode(int32_t versionCode) {
  PATCHABLE_VOID(SetVersionCode, versionCode);
  // Written before UpdateVersion, which reads the code back from the cache through VersionCode.
  Cache::SetInt(VERSION_CODE_KEY, versionCode);
  UpdateVersion();
}

std::string ResourceController::Version() const {
  PATCHABLE(Version);
  return GetString(ResourceKeys::VERSION_PATH);
}

void ResourceController::SetVersion(const std::string& version) {
  PATCHABLE_VOID(SetVersion, version);
  Set(ResourceKeys::VERSION_PATH, version);
}

JsonObjectPtr ResourceController::Resource() const {
  PATCHABLE(Resource);
  return GetObject(ResourceKeys::RESOURCE_PATH);
}

void ResourceController::SetResource(const JsonObjectPtr& resource) {
  PATCHABLE_VOID(SetResource, resource);
  Set(ResourceKeys::RESOURCE_PATH, resource);
}

JsonObjectPtr ResourceController::InternetReachability() const {
  PATCHABLE(InternetReachability);
  return GetObject(ResourceKeys::INTERNET_REACHABILITY_PATH);
}

void ResourceController::SetInternetReachability(const JsonObjectPtr& reachability) {
  PATCHABLE_VOID(SetInternetReachability, reachability);
  Update(ResourceKeys::INTERNET_REACHABILITY_PATH, reachability);
}

// A value under the scene id overrides the general one: for "room1" and "host" the answer is
// "resource.room1.host" if that member exists, else "resource.host". The general path is returned
// unchecked, so it may lead to nothing.
std::string ResourceController::GetEnvironmentPath(std::string_view sceneId, std::string_view key) const {
  PATCHABLE(GetEnvironmentPath, sceneId, key);
  const std::string plain = std::string(ResourceKeys::RESOURCE_PATH) + '.' + std::string(key);
  if (sceneId.empty()) return plain;
  std::string candidate =
      std::string(ResourceKeys::RESOURCE_PATH) + '.' + std::string(sceneId) + '.' + std::string(key);
  return hasKey(candidate) ? candidate : plain;
}

bool ResourceController::hasKey(std::string_view envKey) const {
  PATCHABLE(hasKey, envKey);
  // Split at the last dot: "resource.room1.items[2]" looks for "items" in "resource.room1". The
  // index is cut off, so a true answer says that the list is there, not that it has an element 2.
  const size_t dot = envKey.rfind('.');
  // A name without a dot has no parent path, so it is looked up in the root data itself.
  if (dot == std::string_view::npos) {
    const JsonObjectPtr& top = Root()->Data();
    return top && top->Contains(BeforeIndex(envKey));
  }
  JsonObjectPtr parent = Root()->GetObject(envKey.substr(0, dot));
  return parent && parent->Contains(BeforeIndex(envKey.substr(dot + 1)));
}

void ResourceController::GetAsset(const std::string& bundleName, const std::string& assetName,
                                  OperationCallback callback) {
  PATCHABLE_VOID(GetAsset, bundleName, assetName, callback);
  // The current scene's name goes along as the owner, which ties the bundle to that scene.
  AssetBundleManager::GetAsset(bundleName, assetName, std::move(callback), CurrentSceneName());
}

void ResourceController::UnloadBundle(const std::string& bundleName) {
  PATCHABLE_VOID(UnloadBundle, bundleName);
  // Names the owner as GetAsset does, so the two refer to the same hold only while the current
  // scene has not changed in between.
  AssetBundleManager::UnloadBundle(bundleName, CurrentSceneName());
}

void ResourceController::ProcessMessage(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessMessage, message);
  if (!message) return;
  // A missing or non-object member gives a null pointer, which SetEnvironment skips, so a message
  // may carry just one of the two. Both write under "resource.", and userEnv comes second: where
  // both have "lang", the user's value stays.
  SetEnvironment(message->Get("env").Object(), "env");
  SetEnvironment(message->Get("userEnv").Object(), "userEnv");
}

void ResourceController::SetEnvironment(const JsonObjectPtr& environment, std::string_view name) {
  PATCHABLE_VOID(SetEnvironment, environment, name);
  if (!environment || environment->empty()) return;
  // Gathers the members as full paths, such as "resource.lang", and hands them to the store in a
  // single Set.
  auto context = MakeObject();
  for (const auto& [key, value] : *environment) {
    // A bad name costs only its own member; the rest of the environment is still applied.
    if (!IsPlainKey(key)) {
      engine::Log::Warning("ResourceController: skipped the " + std::string(name) + " member \"" + key +
                           "\": not a plain key");
      continue;
    }
    context->Set(std::string(ResourceKeys::RESOURCE_PATH) + '.' + key, value);
  }
  if (!context->empty()) Set(std::move(context));
}

void ResourceController::UpdateVersion() {
  PATCHABLE_VOID(UpdateVersion);
  // With a build code of 12 and a cached code of 340 this reads "p:12 r:340"; with nothing cached
  // the second part is "r:0".
  SetVersion("p:" + std::to_string(Configuration::VERSION_CODE) + " r:" + std::to_string(VersionCode()));
}

void ResourceController::UpdateInternetReachability(float delta) {
  PATCHABLE_VOID(UpdateInternetReachability, delta);
  // The application object makes the bridge; the poll waits for it rather than make it.
  Bridge* bridge = Bridge::InstanceIfAny();
  if (!bridge) return;
  JsonObjectPtr reachability = bridge->GetInternetReachability();
  // A null answer leaves the last known reachability in the store; the next poll asks again.
  if (reachability) SetInternetReachability(reachability);
}

void ResourceController::OnNavigated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnNavigated, sender, e.Context);
  JsonObjectPtr context = e.Context.Object();
  if (!context) return;
  // With a loading screen this runs twice per navigation, first for the scene left and then for
  // "Loading".
  UnloadPreviousSceneBundles(JsonUtil::Get<std::string>(context, "previousScene"));
}

void ResourceController::UnloadPreviousSceneBundles(const std::string& previousScene) {
  PATCHABLE_VOID(UnloadPreviousSceneBundles, previousScene);
  AssetBundleManager::UnloadBlockBundles(previousScene);
}

std::string ResourceController::CurrentSceneId() {
  PATCHABLE_STATIC(CurrentSceneId);
  return Navigation::Instance()->CurrentSceneContextSceneId();
}

std::string ResourceController::CurrentSceneName() {
  PATCHABLE_STATIC(CurrentSceneName);
  return Navigation::Instance()->CurrentSceneName();
}

// The resource initialisation of a gate answer: configuration, host choice and the three
// steps that must succeed before the client connects.
namespace {

constexpr const char* INIT_SCENE = "Init";
// Must equal the number of steps in Init, which pass the indexes 0 to 2; a further step needs both
// changed, or the progress comes out wrong.
constexpr int32_t PROCESS_COUNT = 3;

}  // namespace

bool ResourceController::InitAssetBundleHost() {
  PATCHABLE(InitAssetBundleHost);
  // One before the first entry, because SwitchAssetBundleHost increments before it reads. Each
  // Init thus starts again at the first host.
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
  // With two hosts the index goes from -1 to 0 to 1; the third call finds 2 >= 2 and fails,
  // leaving the index at 1. An empty list fails on the first call.
  if (static_cast<size_t>(_assetBundleHostIndex + 1) >= count) {
    engine::Log::Warning(std::to_string(count) + " asset bundle host had been switched, no more to switch.");
    return false;
  }
  ++_assetBundleHostIndex;
  const JsonValue& host = hosts->at(static_cast<size_t>(_assetBundleHostIndex));
  const std::string* text = host.String();
  // An entry that is not a string is passed on as no host and still uses up its place in the list.
  AssetBundleManager::SetHost(text ? std::optional<std::string>(*text) : std::nullopt);
  return true;
}

OperationCallback ResourceController::ReportStep(const OperationPtr& operation, int32_t processCount,
                                                 int32_t processIndex,
                                                 const std::shared_ptr<OperationPtr>& finalReport) {
  PATCHABLE(ReportStep, operation, processCount, processIndex, finalReport);
  // Captures the shared pointers by value, so the operation and the holder live as long as the
  // callback does, whenever a report comes in.
  return [operation, processCount, processIndex, finalReport](const OperationPtr& report) {
    operation->Progress = DataUtil::CalculateProgress(processCount, processIndex, report->Progress);
    Root()->Do(ResourceKeys::INITING, operation);
    // Filled only by a finished report. This is what ends the wait in the calling step; earlier
    // reports just move the progress.
    if (report->Done()) *finalReport = report;
  };
}

bool ResourceController::RetryOnNextHost(const OperationPtr& operation, const OperationPtr& report,
                                         std::string_view errorText) {
  PATCHABLE(RetryOnNextHost, operation, report, errorText);
  // True tells the step to go round again. The operation is left unsettled meanwhile, so a failure
  // that another host makes good never reaches the player.
  if (SwitchAssetBundleHost()) return true;
  // Written only once the hosts are used up, so the text is that of the last host tried.
  operation->Result = std::string(errorText) + report->ResultText();
  operation->SetState(OperationState::Errored);
  return false;
}

// The routines below have no patch slot (a coroutine cannot return early through one);
// patches replace their pieces, which are public for that.

engine::Routine ResourceController::Init(JsonObjectPtr message, OperationPtr operation) {
  PATCHABLE_ROUTINE(Init, message, operation);
  // Must come first: the host list and the reviewing flag read below are taken from the store that
  // this fills.
  ProcessMessage(message);
  if (!InitAssetBundleHost()) {
    // Without a usable host the caller's operation is Canceled and no error box appears. The
    // operation may be null, and it is not touched after this point.
    if (operation) operation->SetState(OperationState::Canceled);
    co_return;
  }
  // Changes only the wording the player sees, here and in ShowInitError; the same steps run either
  // way.
  const bool reviewing = GetBool(ResourceKeys::APP_STORE_REVIEWING_PATH);
  auto initOperation = std::make_shared<Operation>();
  initOperation->SetState(OperationState::Processing);
  auto args = MakeObject();
  args->Set("content", reviewing ? "正在加载..." : "正在检测版本...");
  initOperation->Args = args;
  Root()->Do(ResourceKeys::INITING, initOperation);

  engine::Routine manifest = InitManifest(initOperation, PROCESS_COUNT, 0);
  co_await manifest;
  // A step that succeeds returns without settling the shared operation, and one that runs out of
  // hosts sets it Errored. Done here therefore means failure, and the remaining steps are skipped.
  if (!initOperation->Done()) {
    engine::Routine initScene = DownloadInitScene(initOperation, PROCESS_COUNT, 1);
    co_await initScene;
  }
  if (!initOperation->Done()) {
    engine::Routine hotfix = ProcessHotfix(initOperation, PROCESS_COUNT, 2);
    co_await hotfix;
  }
  // ProcessHotfix hands the operation to the hotfix loader, which may have settled it already;
  // that state is kept.
  if (!initOperation->Done()) initOperation->SetState(OperationState::Successful);
  if (initOperation->State() == OperationState::Successful) co_return;

  ShowInitError(initOperation, reviewing);
  // The box's only button quits; until then the client must not connect.
  auto never = [] { return false; };
  co_await engine::WaitUntil(never);
}

engine::Routine ResourceController::InitManifest(OperationPtr operation, int32_t processCount, int32_t processIndex) {
  PATCHABLE_ROUTINE(InitManifest, operation, processCount, processIndex);
  for (;;) {
    // A new holder for each pass: the old one still has the failed report and would end the next
    // wait at once.
    auto report = std::make_shared<OperationPtr>();
    AssetBundleManager::InitManifest(Get<uint32_t>(ResourceKeys::MANIFEST_BUNDLE_VERSION_PATH),
                                     ReportStep(operation, processCount, processIndex, report),
                                     GetString(ResourceKeys::MANIFEST_BUNDLE_NAME_PATH));
    auto reported = [report] { return *report != nullptr; };
    co_await engine::WaitUntil(reported);
    if ((*report)->State() == OperationState::Successful) co_return;
    if (!RetryOnNextHost(operation, *report, "Init maninfest error: ")) co_return;
  }
}

engine::Routine ResourceController::DownloadInitScene(OperationPtr operation, int32_t processCount,
                                                      int32_t processIndex) {
  PATCHABLE_ROUTINE(DownloadInitScene, operation, processCount, processIndex);
  for (;;) {
    const std::string bundleName = AssetBundleManager::GetSceneBundleName(INIT_SCENE);
    // An unknown bundle is no error: the step ends with the operation unsettled and Init goes on
    // to the next one. Asked after InitManifest has succeeded.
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
  // With no loader function set, the hotfix step is left out and Init can still succeed.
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
      // Null when the result holds something other than an asset; the loader is then called with a
      // null asset and has to cope with it.
      const auto* loaderTemplate = std::any_cast<engine::AssetPtr>(&(*report)->Result);
      // Gets the shared operation, so that it can report progress or failure itself. Only the
      // download is retried on another host: once the loader has run, the step ends whatever the
      // outcome.
      engine::Routine loader = RunHotfixLoader(loaderTemplate ? *loaderTemplate : nullptr, operation);
      co_await loader;
      co_return;
    }
    if (!RetryOnNextHost(operation, *report, "Get hotfix loader error: ")) co_return;
  }
}

void ResourceController::ShowInitError(const OperationPtr& operation, bool reviewing) {
  PATCHABLE_VOID(ShowInitError, operation, reviewing);
  // The detailed cause goes to the log alone; the box shows a general sentence.
  engine::Log::Error("Resource init error: " + operation->ResultText());
  // The bridge is looked up when the button is pressed, not when the box is built.
  auto quit = ButtonData::Create("退出", [] { Bridge::Instance()->ForceQuit(); });
  MessageBoxController::Instance()->Show(MessageBox::Create(reviewing ? "加载失败！" : "检测版本失败！", false, {quit}));
}

}  // namespace qemo
