// The server configuration: the gate answer's "env" and "userEnv" become the "resource"
// subtree of the root store, read by every part of the client, with per-scene overrides
// under "resource.{sceneId}". Also keeps the resource version text, polls the native
// network reachability and loads assets under the current scene, so that they are
// released when that scene is left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/operation.h"
#include "core/patch_slot.h"
#include "core/store.h"

namespace qemo {

class ResourceController : public SingletonStore<ResourceController> {
 public:
  static constexpr const char* VERSION_CODE_KEY = "VersionCode";
  static constexpr const char* HOTFIX_LOADER_BUNDLE_NAME = "hotfix/hotfixloader";
  static constexpr const char* HOTFIX_LOADER_NAME = "HotfixLoader";
  static constexpr float INTERNET_REACHABILITY_UPDATE_INTERVAL = 2.0f;
  static constexpr const char* INITING = "resource.initing";

  // The patch version installed by the last complete update; 0 before any.
  int32_t VersionCode() const;
  void SetVersionCode(int32_t versionCode);
  // "resource.version": "p:{build version code} r:{resource version code}".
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
    PATCHABLE(ResourceController, GetEnvironmentVariable, this, key);
    return Root()->Get<T>(GetEnvironmentPath(CurrentSceneId(), key));
  }
  template <class T>
  T GetEnvironmentVariable(std::string_view sceneId, std::string_view key) {
    PATCHABLE(ResourceController, GetEnvironmentVariable, this, sceneId, key);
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

 private:
  friend class SingletonStore<ResourceController>;
  ResourceController();

  void SetEnvironment(const JsonObjectPtr& environment, std::string_view name);
  static std::string CurrentSceneId();
  static std::string CurrentSceneName();
};

}  // namespace qemo
