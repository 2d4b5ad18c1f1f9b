/*
 * Gets one asset bundle, from disk or else by download, and instantiates a template from it on a
 * click. Start tries the local file first and starts the Download routine only if that gave no
 * bundle; both store their result in bundle_, which OnClick and Bundle read. Since the download
 * ends some time after Start, bundle_ can still be null when OnClick runs. Failures to load end as
 * log lines.
 */
#include "devtools/ui_click_to_download_bundle.h"

#include <filesystem>
#include <system_error>

#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/platform/web_request.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"

#define PATCH_CLASS UIClickToDownloadBundle

namespace qemo::devtools {

void UIClickToDownloadBundle::Bind(engine::ClassBinder<UIClickToDownloadBundle>& c) {
  c.Field("AssetBundleName", &UIClickToDownloadBundle::AssetBundleName)
      .Field("FileName", &UIClickToDownloadBundle::FileName)
      .Field("Parent", &UIClickToDownloadBundle::Parent)
      .Field("ServerUrl", &UIClickToDownloadBundle::ServerUrl)
      .Method("OnClick", &UIClickToDownloadBundle::OnClick);
}

void UIClickToDownloadBundle::Start() {
  PATCHABLE_VOID(Start);
  // The name becomes part of a file path and of the download address, so it is checked before
  // either is built.
  if (!engine::IsSafeBundlePath(AssetBundleName)) {
    engine::Log::Error("UIClickToDownloadBundle: AssetBundleName \"" + AssetBundleName +
                       "\" is no plain relative path; nothing loaded");
    return;
  }
  const std::filesystem::path file = engine::BuiltinResources::Folder() / AssetBundleName;
  std::error_code error;
  // The overload with an error code does not throw: a missing file or a failed query just reads as
  // false, and the download follows.
  if (std::filesystem::is_regular_file(file, error)) {
    std::string reason;
    bundle_ = engine::AssetBundle::LoadFromFile(file.string(), &reason);
    if (!bundle_) engine::Log::Error("UIClickToDownloadBundle: " + file.string() + ": " + reason);
  }
  // Still null both when the file was absent and when it failed to load, so a file that is no
  // valid bundle also leads to the download.
  if (bundle_) return;
  engine::Log::Error("UIClickToDownloadBundle: no bundle \"" + AssetBundleName +
                     "\" in the application's data; downloading it");
  StartRoutine(Download());
}

engine::Routine UIClickToDownloadBundle::Download() {
  PATCHABLE_ROUTINE(Download);
  if (ServerUrl.empty()) {
    engine::Log::Error("UIClickToDownloadBundle: no development server set (ServerUrl)");
    co_return;
  }
  // DOWNLOAD_PATH brings its own leading slash, so ServerUrl is given without one at its end.
  auto request = engine::WebRequest::Send({.url = ServerUrl + DOWNLOAD_PATH + AssetBundleName});
  co_await request;
  const engine::WebResponse& response = request->Response();
  std::string reason = response.error;
  // A transport error keeps its own text. Otherwise a status outside 200 to 299 becomes the
  // reason, so 404 gives "HTTP 404"; a status of 0 is not counted as a failure.
  if (reason.empty() && response.status != 0 && (response.status < 200 || response.status > 299)) {
    reason = "HTTP " + std::to_string(response.status);
  }
  // The body is parsed only when no reason was found, and the loader gets the same string to fill,
  // so the line below reports whichever step failed.
  if (reason.empty()) bundle_ = engine::AssetBundle::LoadFromBytes(Bytes(response.body.begin(), response.body.end()), &reason);
  if (!bundle_) engine::Log::Error("UIClickToDownloadBundle: the download of \"" + AssetBundleName + "\" gave no bundle: " + reason);
}

std::shared_ptr<engine::AssetBundle> UIClickToDownloadBundle::Bundle() const {
  PATCHABLE(Bundle);
  return bundle_;
}

void UIClickToDownloadBundle::OnClick() {
  PATCHABLE_VOID(OnClick);
  const engine::AssetInfo* asset = bundle_ ? bundle_->Find(FileName) : nullptr;
  if (!asset) return;
  // The kind is checked before the bytes are read, so an asset of another kind is reported by its
  // kind and not as a parse error.
  if (asset->kind != engine::AssetKind::Template) {
    engine::Log::Error("UIClickToDownloadBundle: " + FileName + " is a " + engine::AssetKindName(asset->kind) +
                       ", not a template");
    return;
  }
  std::string reason;
  const std::optional<Bytes> bytes = bundle_->ReadAsset(FileName, &reason);
  if (!bytes) {
    engine::Log::Error("UIClickToDownloadBundle: " + FileName + ": " + reason);
    return;
  }
  // A std::exception from parsing or from building the objects ends here as a log line instead of
  // leaving the click handler.
  try {
    // The view does not copy: it points into bytes, which lives until the method returns.
    const JsonValue tree = ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (engine::GameObject* made = engine::SceneData::Instantiate(tree, Parent.Get())) made->SetLocalPosition({0, 0, 0});
  } catch (const std::exception& e) {
    engine::Log::Error("UIClickToDownloadBundle: " + FileName + " is no template: " + e.what());
  }
}

}  // namespace qemo::devtools
