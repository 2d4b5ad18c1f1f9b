// A bundle of assets: a zip archive with an index "bundle.json"
// ({"name":..., "assets":[{"name":..., "kind":..., "path":...}]}) and the asset files.
// Everything read from the archive is outside input: a bad archive or index fails the
// load with a reason, and no entry is read past kMaxEntrySize.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_util.h"
#include "core/json.h"

struct zip;

namespace qemo::engine {

enum class AssetKind : uint8_t { Template, Scene, Text, Bytes, Atlas, Texture, Font };

// "template", "scene", ...; no value for an unknown kind name.
std::optional<AssetKind> ParseAssetKind(std::string_view name);
const char* AssetKindName(AssetKind kind);

// A relative path of plain parts joined by "/": not empty, not absolute, no empty, "."
// or ".." part, no backslash and no NUL. Paths inside a bundle and names in the bundle
// cache must be such, so that none can reach outside its folder.
bool IsSafeBundlePath(std::string_view path);

struct AssetInfo {
  std::string name;
  AssetKind kind;
  std::string path;  // inside the archive
};

// One asynchronous asset load; it finishes on a later frame.
class AssetBundleRequest {
 public:
  bool Done() const { return done_; }
  // 0 until done, then 1.
  double Progress() const { return done_ ? 1.0 : 0.0; }
  // The asset's bytes once done without an error.
  const std::optional<Bytes>& Result() const { return result_; }
  // Empty unless the load failed.
  const std::string& Error() const { return error_; }

 private:
  friend class AssetBundle;
  void Finish(std::optional<Bytes> result, std::string error);

  bool done_ = false;
  std::optional<Bytes> result_;
  std::string error_;
};

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
 public:
  static constexpr const char* kIndexPath = "bundle.json";
  static constexpr uint64_t kMaxEntrySize = 64ull << 20;
  static constexpr uint64_t kMaxBundleSize = 1ull << 30;

  // Null with the reason in *error when the bytes are not a valid bundle.
  static std::shared_ptr<AssetBundle> LoadFromBytes(Bytes bytes, std::string* error);
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string* error);

  ~AssetBundle();
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;

  const std::string& Name() const { return name_; }
  bool Contains(std::string_view assetName) const;
  const AssetInfo* Find(std::string_view assetName) const;
  const std::vector<AssetInfo>& Assets() const { return assets_; }
  // In index order.
  std::vector<std::string> AllAssetNames() const;
  std::vector<std::string> SceneNames() const;

  // The asset's bytes; no value with the reason in *error when it is unknown, unreadable
  // or the bundle is unloaded.
  std::optional<Bytes> ReadAsset(std::string_view assetName, std::string* error = nullptr);
  // Finishes in a later frame of the current runtime (at once, failed, without one). A
  // kind other than the asset's fails the load.
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view assetName, AssetKind kind);

  // Frees the archive and runs the unload callbacks once; later reads and loads fail.
  void Unload();
  bool IsUnloaded() const { return unloaded_; }
  // Called by Unload, in the order added; whoever instantiated objects from the bundle
  // destroys them here.
  void OnUnload(std::function<void()> callback);

 private:
  AssetBundle() = default;
  // Opening in its steps: the zip archive, its index, each asset the index lists.
  bool Open(Bytes bytes, std::string* error);
  bool OpenArchive(Bytes bytes, std::string* error);
  JsonObjectPtr ReadIndex(std::string* error);
  bool ReadAsset(const JsonValue& item, const std::string& where, std::set<std::string, std::less<>>& seen,
                 std::string* error);
  std::optional<Bytes> ReadEntry(const std::string& path, std::string* error);

  std::string name_;
  std::vector<AssetInfo> assets_;
  Bytes data_;  // the archive; libzip reads it in place
  zip* archive_ = nullptr;
  bool unloaded_ = false;
  std::vector<std::function<void()>> onUnload_;
};

}  // namespace qemo::engine
