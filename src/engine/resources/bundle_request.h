// The download of one bundle through the version cache: a bundle already stored under
// (name, version or hash) loads from its file without a transfer; otherwise it is fetched
// (no total time-out: the caller decides when a transfer has stalled), checked against
// the expected content hash, stored and loaded. Main thread only.
//
//   auto request = BundleRequest::Send({.url = url, .bundleName = "scenes/init",
//                                       .versionOrHash = hash, .expectedHash = hash});
//   ... each frame: request->Progress(), until request->Done() ...
//   if (request->Error().empty() && request->Bundle()) ...
#pragma once

#include <memory>
#include <string>

#include "engine/platform/web_request.h"
#include "engine/resources/asset_bundle.h"
#include "engine/resources/bundle_cache.h"

namespace qemo::engine {

struct BundleRequestParams {
  std::string url{};
  std::string bundleName{};
  // The key in the version cache: a version number's text or a content hash.
  std::string versionOrHash{};
  // Not empty: the MD5 (hex) the received bytes must have; a mismatch is an error and
  // nothing is stored.
  std::string expectedHash{};
  // Store only; the bytes are neither loaded nor inspected.
  bool onlyDownload = false;
};

class BundleRequest {
 public:
  static constexpr const char* kHashMismatch = "content hash mismatch";

  // Done at once when the cache holds the bundle, the name is refused or the URL has no
  // host; otherwise after the transfer, in a later frame.
  static std::shared_ptr<BundleRequest> Send(BundleRequestParams params);
  // Whether the version cache holds the bundle in that version.
  static bool IsCached(const std::string& bundleName, const std::string& versionOrHash);
  // The version cache: <cache folder>/bundles.
  static BundleCache Cache();

  BundleRequest(const BundleRequest&) = delete;
  BundleRequest& operator=(const BundleRequest&) = delete;

  bool Done() const { return done_; }
  // Received share of the announced size; 1 once done.
  double Progress() const;
  // Empty on success: the transfer's failure, "HTTP <status>", the hash mismatch, ...
  const std::string& Error() const { return error_; }
  // The loaded bundle; null with onlyDownload, on error, or when the bytes are no bundle.
  const std::shared_ptr<AssetBundle>& Bundle() const { return bundle_; }
  // Ends the transfer now with the error "aborted"; nothing is stored.
  void Abort();

 private:
  explicit BundleRequest(BundleRequestParams params) : params_(std::move(params)) {}
  void LoadCached(const std::string& path);
  void OnTransferred(const WebResponse& response);
  void Finish(std::string error);

  BundleRequestParams params_;
  std::shared_ptr<WebRequest> web_;
  std::shared_ptr<AssetBundle> bundle_;
  std::string error_;
  bool done_ = false;
};

}  // namespace qemo::engine
