// A test-scene component that tries a bundle: before its first frame it loads the bundle
// file AssetBundleName from the application's own read-only data (the built-in resources'
// folder); when there is none there, it logs an error and downloads the bundle from the
// development server (ServerUrl + "/download/AssetBundles/" + the name). OnClick (bound in
// the scene) instantiates the template FileName of the loaded bundle under Parent at local
// position zero; before a bundle is loaded, or for an asset it lacks, nothing happens.
// A name that is not a plain relative path is refused with an error line. Not in a
// release build: the bundles it loads are checked by nothing.
#pragma once

#include <memory>
#include <string>

#include "engine/resources/asset_bundle.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"

namespace qemo::devtools {

class UIClickToDownloadBundle : public engine::Component {
 public:
  static constexpr const char* DOWNLOAD_PATH = "/download/AssetBundles/";
  static void Bind(engine::ClassBinder<UIClickToDownloadBundle>& c);

  void OnClick();
  // The loaded bundle; null until one is loaded.
  std::shared_ptr<engine::AssetBundle> Bundle() const;

  std::string AssetBundleName;
  std::string FileName;
  engine::Handle<engine::GameObject> Parent;
  // The development server's address ("http://host:port"); empty: no download.
  std::string ServerUrl;

 protected:
  void Start() override;

 private:
  engine::Routine Download();

  std::shared_ptr<engine::AssetBundle> bundle_;
};

}  // namespace qemo::devtools
