/*
 * Gets one bundle either from the version cache or over the network. Send checks the key, tries
 * the cache, and otherwise starts a web transfer whose callback leads to OnTransferred, which
 * checks, loads and stores the bytes. Every path ends in Finish, which sets the error and the done
 * flag together. A loaded bundle also has its scenes registered with SceneLoader.
 */
#include "engine/resources/bundle_request.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/platform/folders.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/log.h"

namespace qemo::engine {

namespace {

// A URL with a scheme ("http://", "file://"); a bare path has no host to fetch from.
bool HasHost(const std::string& url) {
  const size_t colon = url.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// Names and versions that could reach outside the cache folder are never used.
bool IsSafeKey(const std::string& bundleName, const std::string& versionOrHash) {
  // These are the conditions under which BundleCache refuses a key, tested here first so that a
  // refusal becomes the request's error.
  return IsSafeBundlePath(bundleName) && IsSafeBundlePath(versionOrHash) &&
         versionOrHash.find('/') == std::string::npos;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

BundleCache BundleRequest::Cache() {
  return BundleCache((std::filesystem::path(Folders::CacheFolder()) / "bundles").string());
}

bool BundleRequest::IsCached(const std::string& bundleName, const std::string& versionOrHash) {
  return IsSafeKey(bundleName, versionOrHash) && Cache().Has(bundleName, versionOrHash);
}

std::shared_ptr<BundleRequest> BundleRequest::Send(BundleRequestParams params) {
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<BundleRequest> request(new BundleRequest(std::move(params)));
  const BundleRequestParams& p = request->params_;
  if (!IsSafeKey(p.bundleName, p.versionOrHash)) {
    request->Finish("refused bundle name '" + p.bundleName + "' with version '" + p.versionOrHash + "'");
    return request;
  }
  if (const std::optional<std::string> path = Cache().Get(p.bundleName, p.versionOrHash)) {
    request->LoadCached(*path);
    return request;
  }
  if (!HasHost(p.url)) {
    request->Finish("not cached, and '" + p.url + "' names no host");
    return request;
  }
  // The request owns web_, so a strong pointer in the callback could keep both alive in a cycle.
  // If the caller has dropped the request, the response is ignored.
  std::weak_ptr<BundleRequest> weak = request;
  request->web_ = WebRequest::Send({.url = p.url, .onDone = [weak](const WebResponse& response) {
                                      if (auto self = weak.lock()) self->OnTransferred(response);
                                    }});
  // A transfer can be done on return without having finished this request through onDone; its
  // error is taken over so that the request does not stay pending.
  if (request->web_->Done() && !request->done_) request->Finish(request->web_->Response().error);
  return request;
}

double BundleRequest::Progress() const {
  if (done_) return 1.0;
  return web_ ? web_->Progress() : 0.0;
}

void BundleRequest::Abort() {
  if (done_) return;
  if (web_) web_->Abort();
  // Setting this after the transfer's own abort makes "aborted" the final error, and done_ makes
  // OnTransferred ignore a later response.
  Finish("aborted");
}

void BundleRequest::LoadCached(const std::string& path) {
  if (params_.onlyDownload) return Finish("");
  std::string reason;
  bundle_ = AssetBundle::LoadFromFile(path, &reason);
  if (!bundle_) {
    // A damaged copy would fail every later run too: drop it so the next request fetches.
    Log::Warning("cached bundle '" + params_.bundleName + "' does not load and is removed: " + reason);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  } else {
    SceneLoader::AddBundleScenes(bundle_);
  }
  // The error stays empty even when the copy did not load, so callers must also test Bundle() for
  // null.
  Finish("");
}

void BundleRequest::OnTransferred(const WebResponse& response) {
  if (done_) return;  // aborted
  if (!response.error.empty()) return Finish(response.error);
  if (response.status >= 400) return Finish("HTTP " + std::to_string(response.status));
  const Bytes bytes(response.body.begin(), response.body.end());
  // Only the expected text is lowercased, so "AB12" matches a computed "ab12". A hash that could
  // not be computed compares unequal and counts as a mismatch.
  if (!params_.expectedHash.empty() && FileUtil::GetMD5Hash(&bytes) != Lower(params_.expectedHash)) {
    return Finish(kHashMismatch);
  }
  if (params_.onlyDownload) {
    return Finish(Cache().Put(params_.bundleName, params_.versionOrHash, bytes) ? "" : "cannot store the bundle");
  }
  std::string reason;
  bundle_ = AssetBundle::LoadFromBytes(bytes, &reason);
  if (!bundle_) {
    // Not stored: a later request fetches again rather than loading the same bytes.
    Log::Warning("bundle '" + params_.bundleName + "' from " + params_.url + " does not load: " + reason);
    return Finish("");
  }
  // A failed store does not fail the request: the bundle is already in memory, and Put logs the
  // reason.
  Cache().Put(params_.bundleName, params_.versionOrHash, bytes);
  SceneLoader::AddBundleScenes(bundle_);
  Finish("");
}

void BundleRequest::Finish(std::string error) {
  error_ = std::move(error);
  done_ = true;
}

}  // namespace qemo::engine
