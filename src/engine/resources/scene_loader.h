// Loading scenes by name in single mode: the scene replaces every object that is not
// persistent. Scenes of loaded bundles are found first, then built-in resources and
// added trees.
//
// An asynchronous load rises over a few frames to 0.9, where it waits while activation is
// not allowed; in the frame after it is allowed (at the earliest the one after 0.9 was
// reached), the old scene goes, the new one is built, the progress becomes 1 and the load
// is done. An unknown scene gives a load that is done at once with an error and changes
// nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.h"

namespace qemo::engine {

class AssetBundle;

class SceneLoadOperation {
 public:
  SceneLoadOperation(std::string sceneName, JsonValue tree)
      : sceneName_(std::move(sceneName)), tree_(std::move(tree)) {}

  const std::string& SceneName() const { return sceneName_; }
  // 0 to 0.9 while loading, 1 once active.
  float Progress() const { return progress_; }
  bool Done() const { return done_; }
  // Empty unless the load failed.
  const std::string& Error() const { return error_; }
  bool AllowSceneActivation() const { return allowSceneActivation_; }
  void SetAllowSceneActivation(bool allow) { allowSceneActivation_ = allow; }

 private:
  friend class SceneLoader;
  std::string sceneName_;
  JsonValue tree_;
  float progress_ = 0;
  int frames_ = 0;
  int hookId_ = 0;
  bool done_ = false;
  bool allowSceneActivation_ = true;
  std::string error_;
};

class SceneLoader {
 public:
  // Frames an asynchronous load takes to reach 0.9.
  static constexpr int kLoadFrames = 3;

  // False, with a logged error and nothing changed, for an unknown scene.
  static bool LoadScene(std::string_view name);
  // Needs a current runtime.
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  // The name of the scene loaded last; empty before the first load.
  static const std::string& ActiveSceneName();

  // Makes the bundle's scenes loadable by name until it is unloaded (or gone); the
  // bundle added last wins a name.
  static void AddBundleScenes(const std::shared_ptr<AssetBundle>& bundle);

 private:
  static std::optional<JsonValue> FindScene(std::string_view name);
  static void Activate(const std::string& name, const JsonValue& tree);
  static void Advance(SceneLoadOperation& operation);
};

}  // namespace qemo::engine
