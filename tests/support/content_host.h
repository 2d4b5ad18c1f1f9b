// A content host for tests: bundles under "/Android/" and the manifest bundle "Android"
// listing them. What a host lacks it answers with 404.
#pragma once

#include <string>
#include <vector>

#include "content/asset_bundle_manager.h"
#include "content/resource_controller.h"
#include "core/file_util.h"
#include "engine/resources/bundle_writer.h"
#include "engine/resources/manifest.h"
#include "support/test_http_server.h"

namespace qemo::test {

// Builds its bundles in memory at construction and hands the chosen ones to a local HTTP server as
// ready answers. Each bundle built is also entered in the manifest, which is packed last from
// those entries. Afterwards a test points the client at Url() and reads back from Asked() what was
// requested.
class ContentHost {
 public:
  // Bits to combine: Manifest | Hotfix is 5, which leaves the init scene listed but unanswered.
  enum Serves : int { Manifest = 1, InitScene = 2, Hotfix = 4, All = 7 };

  static constexpr const char* INIT_SCENE_BUNDLE = "scenes/init";

  explicit ContentHost(int serves, bool listInitScene = true) {
    using engine::AssetKind;
    const auto toBytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    const auto toText = [](const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
    std::vector<engine::Manifest::Entry> entries;
    // The entry is added whether or not the bundle is served, so the manifest can promise one that
    // the host lacks. Its hash is taken from the same bytes that are served.
    const auto bundle = [&](const std::string& name, const std::string& asset, AssetKind kind, bool served) {
      engine::BundleWriter writer(name);
      writer.AddAsset(asset, kind, asset + ".json", toBytes(R"({"name":")" + asset + R"("})"));
      const Bytes bytes = writer.Write();
      entries.push_back({name, *FileUtil::GetMD5Hash(&bytes), {}});
      if (served) server.Answer("/Android/" + name, {.body = toText(bytes)});
    };
    if (listInitScene) bundle(INIT_SCENE_BUNDLE, "Init", AssetKind::Scene, serves & InitScene);
    bundle(ResourceController::HOTFIX_LOADER_BUNDLE_NAME, ResourceController::HOTFIX_LOADER_NAME, AssetKind::Template,
           serves & Hotfix);
    // Must follow the bundle calls, since the manifest holds only the entries gathered by now.
    if (serves & Manifest) {
      engine::BundleWriter writer("Android");
      writer.AddAsset(AssetBundleManager::MANIFEST_NAME, AssetKind::Text, "manifest.json",
                      toBytes(engine::Manifest(entries).ToJson()));
      server.Answer("/Android/Android", {.body = toText(writer.Write())});
    }
  }

  std::string Url() const { return server.Url(""); }
  // The bundle names asked for, in order.
  std::string Asked() const {
    std::string text;
    // Drops the nine characters of "/Android/", so "/Android/scenes/init" reads "scenes/init"; a
    // shorter target would make substr throw.
    for (const auto& request : server.Requests()) text += (text.empty() ? "" : " ") + request.target.substr(9);
    return text;
  }

  engine::test::TestHttpServer server;
};

}  // namespace qemo::test
