// The server configuration: the gate answer's "env" and "userEnv" become the "resource"
// subtree of the root store, read by every part of the client, with per-scene overrides
// under "resource.{sceneId}". Also keeps the resource version text, polls the native
// network reachability and loads assets under the current scene, so that they are
// released when that scene is left. Before the client connects, every gate answer runs
// the resource initialisation: manifest, "Init" scene bundle and fresh patch loader, each
// moving on to the next content host when it fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "content/resource_keys.h"
#include "core/json.h"
#include "core/operation.h"
#include "core/patch_slot.h"
#include "engine/resources/asset.h"
#include "engine/runtime/routine.h"
#include "store/store.h"

#define PATCH_CLASS ResourceController

namespace qemo {

class ResourceController : public SingletonStore<ResourceController> {
 public:
  static constexpr const char* VERSION_CODE_KEY = "VersionCode";
  static constexpr const char* HOTFIX_LOADER_BUNDLE_NAME = "hotfix/hotfixloader";
  static constexpr const char* HOTFIX_LOADER_NAME = "HotfixLoader";
  static constexpr float INTERNET_REACHABILITY_UPDATE_INTERVAL = 2.0f;

  // The patch version installed by the last complete update; 0 before any.
  int32_t VersionCode() const;
  void SetVersionCode(int32_t versionCode);
  // ResourceKeys::VERSION_PATH: "p:{build version code} r:{resource version code}".
  std::string Version() const;
  void SetVersion(const std::string& version);
  JsonObjectPtr Resource() const;
  void SetResource(const JsonObjectPtr& resource);
  // {"type", "signalStrength"}; set member by member, members not sent stay.
  JsonObjectPtr InternetReachability() const;
  void SetInternetReachability(const JsonObjectPtr& reachability);

  // The value at "resource.{sceneId}.{key}" when that member exists, else at
  // "resource.{key}"; the key may be dotted. Without a scene id: the current scene's.
  template <class T>
  T GetEnvironmentVariable(std::string_view key) {
    PATCH_TEMPLATE(T);
    PATCHABLE(GetEnvironmentVariable, key);
    return Root()->Get<T>(GetEnvironmentPath(CurrentSceneId(), key));
  }
  template <class T>
  T GetEnvironmentVariable(std::string_view sceneId, std::string_view key) {
    PATCH_TEMPLATE(T);
    PATCHABLE(GetEnvironmentVariable/2, sceneId, key);
    return Root()->Get<T>(GetEnvironmentPath(sceneId, key));
  }
  // The root-store path that per-scene lookup reads.
  std::string GetEnvironmentPath(std::string_view sceneId, std::string_view key) const;
  // Whether a dotted root-store path names an existing member (a null one counts); an
  // index on the last step is ignored ("items[2]" asks for "items").
  bool hasKey(std::string_view envKey) const;

  // Bundle assets held under the current scene's name, released when it is left.
  void GetAsset(const std::string& bundleName, const std::string& assetName, OperationCallback callback);
  void UnloadBundle(const std::string& bundleName);

  // Writes the gate answer's "env", then its "userEnv", member by member under "resource".
  void ProcessMessage(const JsonObjectPtr& message);
  void UpdateVersion();
  void UpdateInternetReachability(float delta);
  void OnNavigated(Store* sender, ObserverCallbackEventArgs& e);
  void UnloadPreviousSceneBundles(const std::string& previousScene);

  // ---- Resource initialisation, stepped to its end by the gate routine. With no content
  // host in "resource.assetBundle.hosts" it sets `operation` Canceled and ends; when a
  // step fails on the last host it shows a box that only quits and never ends, so the
  // client does not connect. Otherwise `operation` is left untouched.
  engine::Routine Init(JsonObjectPtr message, OperationPtr operation);
  // Starts again from the first host.
  bool InitAssetBundleHost();
  // Moves AssetBundleManager's host to the next one; false when none is left.
  bool SwitchAssetBundleHost();
  // The steps: each reports (processIndex + progress) / processCount on "resource.initing"
  // and, when it fails on the last host, sets `operation` Errored with its error text.
  engine::Routine InitManifest(OperationPtr operation, int32_t processCount, int32_t processIndex);
  engine::Routine DownloadInitScene(OperationPtr operation, int32_t processCount, int32_t processIndex);
  engine::Routine ProcessHotfix(OperationPtr operation, int32_t processCount, int32_t processIndex);

  // Instantiates the fresh patch loader from its template and steps
  // HotfixLoader::Init(true, operation) to its end; that may set `operation` Errored or
  // Canceled. The launch sets it (the patch loader sits above); while it is empty the patch
  // step succeeds at once.
  using HotfixLoaderRunner = std::function<engine::Routine(engine::AssetPtr loaderTemplate, OperationPtr operation)>;
  HotfixLoaderRunner RunHotfixLoader;

 private:
  friend class SingletonStore<ResourceController>;
  ResourceController();

  void SetEnvironment(const JsonObjectPtr& environment, std::string_view name);
  // Reports every step report on the initialisation operation; keeps the final one.
  OperationCallback ReportStep(const OperationPtr& operation, int32_t processCount, int32_t processIndex,
                               const std::shared_ptr<OperationPtr>& finalReport);
  // After a failed report: true when the step should run again on the next host;
  // otherwise `operation` is Errored with errorText followed by the report's result.
  bool RetryOnNextHost(const OperationPtr& operation, const OperationPtr& report, std::string_view errorText);
  void ShowInitError(const OperationPtr& operation, bool reviewing);

  // Into "resource.assetBundle.hosts"; -1 before the first host is chosen.
  int32_t _assetBundleHostIndex = -1;
  static std::string CurrentSceneId();
  static std::string CurrentSceneName();
};

}  // namespace qemo

#undef PATCH_CLASS
