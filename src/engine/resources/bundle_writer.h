// Builds the bytes of an asset bundle: the index "bundle.json" and the asset files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/file_util.h"
#include "engine/resources/asset_bundle.h"

namespace qemo::engine {

class BundleWriter {
 public:
  using File = std::pair<std::string, Bytes>;  // path inside the archive, content

  explicit BundleWriter(std::string name) : name_(std::move(name)) {}

  void AddAsset(std::string name, AssetKind kind, std::string path, Bytes content);
  // The zip archive with the index first.
  Bytes Write() const;

  // A zip archive of exactly these files, in this order (no index is added). Raises
  // std::runtime_error when libzip fails.
  static Bytes WriteZip(const std::vector<File>& files);

 private:
  std::string name_;
  std::vector<AssetInfo> assets_;
  std::vector<Bytes> contents_;
};

}  // namespace qemo::engine
