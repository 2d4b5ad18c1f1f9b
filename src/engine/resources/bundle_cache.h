// The version cache of downloaded bundles: one file per (bundle name, version or content
// hash) under a folder, kept between runs. Names and versions that could reach outside
// the folder are refused with a log line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/file_util.h"

namespace qemo::engine {

class BundleCache {
 public:
  explicit BundleCache(std::string folder) : folder_(std::move(folder)) {}

  const std::string& Folder() const { return folder_; }

  // Stores the bytes (replacing the file in one step); false when refused or not written.
  bool Put(std::string_view name, std::string_view versionOrHash, const Bytes& bytes);
  // The path of the stored file; no value when it is not stored.
  std::optional<std::string> Get(std::string_view name, std::string_view versionOrHash) const;
  bool Has(std::string_view name, std::string_view versionOrHash) const;
  // Removes every stored bundle.
  void Clear();

 private:
  // The file's path; no value (logged) for an unsafe name or version.
  std::optional<std::string> PathOf(std::string_view name, std::string_view versionOrHash) const;

  std::string folder_;
};

}  // namespace qemo::engine
