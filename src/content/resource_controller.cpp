#include "content/resource_controller.h"

#include <string>

#include "content/asset_bundle_manager.h"
#include "content/navigation.h"
#include "core/json_util.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "services/bridge.h"
#include "services/cache.h"
#include "services/configuration.h"
#include "store/loom.h"

#define PATCH_CLASS ResourceController

namespace qemo {

ENGINE_CLASS(ResourceController, Store, "Qemo.ResourceController");

namespace {

// A member name that is one path step: written under "resource." it must not reach a
// deeper path or an array element.
bool IsPlainKey(std::string_view name) {
  return !name.empty() && name.find_first_of(".[]") == std::string_view::npos;
}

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
  const size_t dot = envKey.rfind('.');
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
  AssetBundleManager::GetAsset(bundleName, assetName, std::move(callback), CurrentSceneName());
}

void ResourceController::UnloadBundle(const std::string& bundleName) {
  PATCHABLE_VOID(UnloadBundle, bundleName);
  AssetBundleManager::UnloadBundle(bundleName, CurrentSceneName());
}

void ResourceController::ProcessMessage(const JsonObjectPtr& message) {
  PATCHABLE_VOID(ProcessMessage, message);
  if (!message) return;
  SetEnvironment(message->Get("env").Object(), "env");
  SetEnvironment(message->Get("userEnv").Object(), "userEnv");
}

void ResourceController::SetEnvironment(const JsonObjectPtr& environment, std::string_view name) {
  PATCHABLE_VOID(SetEnvironment, environment, name);
  if (!environment || environment->empty()) return;
  auto context = MakeObject();
  for (const auto& [key, value] : *environment) {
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
  SetVersion("p:" + std::to_string(Configuration::VERSION_CODE) + " r:" + std::to_string(VersionCode()));
}

void ResourceController::UpdateInternetReachability(float delta) {
  PATCHABLE_VOID(UpdateInternetReachability, delta);
  // The application object makes the bridge; the poll waits for it rather than make it.
  Bridge* bridge = Bridge::InstanceIfAny();
  if (!bridge) return;
  JsonObjectPtr reachability = bridge->GetInternetReachability();
  if (reachability) SetInternetReachability(reachability);
}

void ResourceController::OnNavigated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnNavigated, sender, e.Context);
  JsonObjectPtr context = e.Context.Object();
  if (!context) return;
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

}  // namespace qemo
