// Bundles put straight into the engine's version cache with a manifest that lists them,
// so the bundle manager loads them without a transfer; the manifest may list others that
// only a content host has.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/asset_bundle_manager.h"
#include "content/asset_bundle_util.h"
#include "core/file_util.h"
#include "core/operation.h"
#include "engine/resources/asset.h"
#include "engine/resources/bundle_request.h"
#include "engine/resources/bundle_writer.h"
#include "engine/resources/manifest.h"
#include "engine/runtime/runtime.h"

namespace qemo::test {

class CachedBundles {
 public:
  void Add(const std::string& bundleName, const std::string& assetName, engine::AssetKind kind, const Bytes& content) {
    engine::BundleWriter writer(bundleName);
    writer.AddAsset(assetName, kind, "asset", content);
    const Bytes bytes = writer.Write();
    const std::string hash = *FileUtil::GetMD5Hash(&bytes);
    ASSERT_TRUE(engine::BundleRequest::Cache().Put(bundleName, hash, bytes));
    entries_.push_back({bundleName, hash, {}});
  }
  // Lists a bundle that is not put into the cache: one a content host serves.
  void List(const std::string& bundleName, const Bytes& bytes) {
    entries_.push_back({bundleName, *FileUtil::GetMD5Hash(&bytes), {}});
  }
  // True once the manifest has loaded.
  bool LoadManifest(engine::Runtime& runtime) {
    const std::optional<std::string> platformName = AssetBundleUtil::CurrentPlatformName();
    if (!platformName) {
      ADD_FAILURE() << "no platform name for the manifest bundle";
      return false;
    }
    const std::string& platform = *platformName;
    const std::string manifest = engine::Manifest(entries_).ToJson();
    engine::BundleWriter writer(platform);
    writer.AddAsset(engine::Manifest::kAssetName, engine::AssetKind::Text, engine::Manifest::kFileName,
                    Bytes(manifest.begin(), manifest.end()));
    if (!engine::BundleRequest::Cache().Put(platform, "1", writer.Write())) return false;
    OperationPtr done;
    AssetBundleManager::InitManifest(1, [&](const OperationPtr& op) {
      if (op->Done()) done = op;
    });
    for (int i = 0; i < 10 && !done; ++i) runtime.Step(1.0 / 30);
    return done && done->State() == OperationState::Successful;
  }

 private:
  std::vector<engine::Manifest::Entry> entries_;
};

}  // namespace qemo::test
