/*
 * Keeps bundle files on disk, addressed by bundle name plus a version or hash. PathOf is the one
 * place that checks the two keys and turns them into a path; Put and Get go through it, and Has
 * asks Get. There is no index in memory, so the folder's content is the whole state.
 */
#include "engine/resources/bundle_cache.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/resources/asset_bundle.h"
#include "engine/runtime/log.h"

namespace qemo::engine {

namespace fs = std::filesystem;

std::optional<std::string> BundleCache::PathOf(std::string_view name, std::string_view versionOrHash) const {
  // The version is one file name; the bundle name may have folders ("scenes/init").
  // Each name part becomes a folder "<part>.v" and the file is "<version>.bundle", so that
  // no file of bundle "a" is ever the folder of bundle "a/b".
  const bool safeVersion = IsSafeBundlePath(versionOrHash) && versionOrHash.find('/') == std::string_view::npos;
  if (!IsSafeBundlePath(name) || !safeVersion) {
    Log::Error("bundle cache refuses the name '" + std::string(name) + "' with version '" + std::string(versionOrHash) +
               "'");
    return std::nullopt;
  }
  // With the folder "cache", the name "scenes/init" and the version "7", the result is
  // "cache/scenes.v/init.v/7.bundle".
  std::string path = folder_;
  if (!path.empty() && path.back() != '/') path += '/';
  std::string_view rest = name;
  while (true) {
    const size_t slash = rest.find('/');
    // For the last part slash is npos, and substr then takes all that is left.
    path += rest.substr(0, slash);
    path += ".v/";
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  path += versionOrHash;
  path += ".bundle";
  return path;
}

bool BundleCache::Put(std::string_view name, std::string_view versionOrHash, const Bytes& bytes) {
  const std::optional<std::string> path = PathOf(name, versionOrHash);
  if (!path) return false;
  try {
    FileUtil::WriteBytes(*path, bytes);
    return true;
  } catch (const std::exception& e) {
    Log::Error("bundle cache cannot store '" + std::string(name) + "': " + e.what());
    return false;
  }
}

std::optional<std::string> BundleCache::Get(std::string_view name, std::string_view versionOrHash) const {
  std::optional<std::string> path = PathOf(name, versionOrHash);
  std::error_code ec;
  // The error_code overload makes a failed file check count as not stored instead of throwing.
  if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
  return path;
}

bool BundleCache::Has(std::string_view name, std::string_view versionOrHash) const {
  return Get(name, versionOrHash).has_value();
}

void BundleCache::Clear() {
  std::error_code ec;
  // A folder that cannot be opened, such as one not created yet, gives an empty range here, so
  // nothing is removed.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_, ec)) {
    std::error_code removeError;
    fs::remove_all(entry.path(), removeError);
    if (removeError) Log::Error("bundle cache cannot remove '" + entry.path().string() + "': " + removeError.message());
  }
}

}  // namespace qemo::engine
