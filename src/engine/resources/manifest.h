// The manifest: every bundle with its content hash (MD5 of the bundle file, 32 hex digits)
// and the bundles it depends on, in order. It is the text asset "AssetBundleManifest"
// (file "manifest.json") of the manifest bundle:
// {"bundles":[{"name":..., "hash":..., "dependencies":[...]}]}.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_util.h"

namespace qemo::engine {

class AssetBundle;

class Manifest {
 public:
  static constexpr const char* kAssetName = "AssetBundleManifest";
  static constexpr const char* kFileName = "manifest.json";

  struct Entry {
    std::string name;
    std::string hash;  // lower-case hex
    std::vector<std::string> dependencies;
  };

  // No value, with the reason in *error, for text that is not a valid manifest.
  static std::optional<Manifest> Parse(std::string_view text, std::string* error);
  // The manifest asset of a loaded manifest bundle.
  static std::optional<Manifest> FromBundle(AssetBundle& bundle, std::string* error);

  // In manifest order.
  std::vector<std::string> BundleNames() const;
  bool Contains(std::string_view bundleName) const;
  // Empty for an unknown bundle.
  std::vector<std::string> Dependencies(std::string_view bundleName) const;
  std::optional<std::string> Hash(std::string_view bundleName) const;
  const std::vector<Entry>& Entries() const { return entries_; }
  // Whether the bytes have the hash listed for the bundle (false for an unknown one).
  bool Verify(std::string_view bundleName, const Bytes& bytes) const;

  // The manifest's JSON text.
  std::string ToJson() const;
  explicit Manifest(std::vector<Entry> entries) : entries_(std::move(entries)) {}

 private:
  const Entry* Find(std::string_view bundleName) const;
  std::vector<Entry> entries_;
};

}  // namespace qemo::engine
