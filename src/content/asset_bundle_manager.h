// The asset bundles of the content host: the manifest, each bundle fetched with its
// dependencies one transfer at a time, shared through reference counts, released by name
// or by block (the holds taken while one scene was current), and the record of what was
// downloaded ("AssetBundleManagerCacheInfos"). Static, main thread only; every callback
// gets the request's Operation and runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/operation.h"
#include "engine/resources/asset.h"
#include "engine/resources/asset_bundle.h"
#include "engine/resources/manifest.h"
#include "engine/runtime/routine.h"

namespace qemo {

namespace engine {
class BundleRequest;
}  // namespace engine

class AssetBundleManager {
 public:
  static constexpr const char* MANIFEST_NAME = "AssetBundleManifest";
  static constexpr const char* CACHED_MANIFEST_BUNDLE_NAME_KEY = "AssetBundleManifestBundleName";
  static constexpr const char* CACHED_MANIFEST_BUNDLE_VERSION_KEY = "AssetBundleManifestBundleVersion";
  static constexpr const char* CACHE_INFOS_KEY = "AssetBundleManagerCacheInfos";
  // A transfer or asset load that shows no progress for this long is given up.
  static constexpr float TIMEOUT = 10.0f;

  // The content host's base URL; none until the configuration sets it.
  static std::optional<std::string> Host();
  static void SetHost(std::optional<std::string> host);
  static bool LocalAssetBundleServerRunning;
  static std::optional<std::string> LocalAssetBundleServerHost;

  static std::string CachedManifestBundleName();
  static void SetCachedManifestBundleName(const std::string& name);
  static uint32_t CachedManifestBundleVersion();
  static void SetCachedManifestBundleVersion(uint32_t version);
  // Bundle name to its persisted record; an empty object without the file.
  static JsonObjectPtr CacheInfos();
  static void SetCacheInfos(const JsonObjectPtr& infos);
  // The loaded manifest, or null.
  static const engine::Manifest* Manifest();

  static void InitManifestFromCache(OperationCallback callback);
  // An empty bundleName: the platform folder's name.
  static void InitManifest(uint32_t bundleVersion, OperationCallback callback, const std::string& bundleName = "");

  // Result: the engine::AssetPtr.
  static void GetAsset(const std::string& bundleName, const std::string& assetName, OperationCallback callback,
                       const std::string& blockKey = "");
  static void GetAsset(const std::string& bundleName, const std::string& assetName, bool isManifest,
                       uint32_t manifestVersion, OperationCallback callback, const std::string& blockKey = "");
  // Result: the std::shared_ptr<engine::AssetBundle> (none with onlyDownload).
  static void GetBundle(const std::string& bundleName, OperationCallback callback, bool onlyDownload = false,
                        const std::string& blockKey = "");
  static void GetBundle(const std::string& bundleName, bool isManifestBundle, uint32_t manifestBundleVersion,
                        OperationCallback callback, bool onlyDownload = false, const std::string& blockKey = "");
  // Result: the name of the first scene in the scene bundle, loadable by engine::SceneLoader
  // while the bundle is held.
  static void GetScene(const std::string& sceneName, OperationCallback callback);

  static void UnloadBundle(const std::string& bundleName);
  static void UnloadBundle(const std::string& bundleName, const std::string& blockKey);
  static void UnloadScene(const std::string& sceneName);
  static void UnloadBlockBundles(const std::string& blockKey);

  // Raises std::logic_error without a manifest.
  static bool IsDownloaded(const std::string& bundleName);
  static bool ContainsBundle(const std::string& bundleName);
  static std::string GetBundleUrl(const std::string& bundleName);
  static std::string GetSceneBundleName(const std::string& scene);

  // The record of a loaded bundle (persisted fields plus "referenceCount" and
  // "directReferenceCount"), or null when it is not loaded.
  static JsonObjectPtr LoadedRecord(const std::string& bundleName);

 private:
  static engine::Routine GetAssetRoutine(std::string bundleName, std::string assetName, bool isManifest,
                                         uint32_t manifestVersion, OperationCallback callback, std::string blockKey);
  static engine::Routine GetBundleRoutine(std::string bundleName, bool isManifestBundle, uint32_t manifestBundleVersion,
                                          OperationCallback callback, bool onlyDownload);
  static engine::Routine GetBundleFromWww(std::string bundleName, bool isManifestBundle, uint32_t manifestBundleVersion,
                                          bool onlyDownload, OperationPtr operation, OperationCallback callback);
  // False, changing nothing, when the bundle is not loaded.
  static bool GetBundleFromMemory(const std::string& bundleName, const OperationPtr& operation);
  // Steps frames until the transfer ends, reporting its progress as step processIndex of
  // processCount; a transfer that stalls is aborted and `timedOut` set.
  static engine::Routine AwaitTransfer(std::shared_ptr<engine::BundleRequest> request, OperationCallback callback,
                                       OperationPtr operation, int32_t processCount, int32_t processIndex,
                                       std::shared_ptr<bool> timedOut);
  // previousProgress and previousProgressDate (unscaled runtime seconds) are updated in place.
  static bool IsTimeout(float currentProgress, float& previousProgress, double& previousProgressDate);
  static void CallbackShowProgress(const OperationCallback& callback, const OperationPtr& operation,
                                   int32_t processCount, int32_t processIndex, float processProgress);
  static void BlockAdd(const std::string& blockKey, const std::string& bundleName);
  static void BlockRemove(const std::string& blockKey, const std::string& bundleName);
  // One hold less on a loaded bundle; unloaded at none.
  static void ReleaseReference(const std::string& bundleName);
};

}  // namespace qemo
