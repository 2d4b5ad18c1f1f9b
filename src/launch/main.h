// The first scene's behaviour: shows the splash pictures cached by an earlier run while
// it loads the cached bundle manifest and the cached patch loader (so that patches are in
// force before anything else runs), then opens scene "Init".
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "core/operation.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"
#include "engine/widgets/texture_widget.h"

namespace qemo {

class Main : public engine::Component {
 public:
  static constexpr const char* SPLASH_SCREENS_KEY = "SplashScreens";
  static constexpr const char* HOTFIX_LOADER_BUNDLE_NAME = "hotfix/hotfixloader";
  static constexpr const char* HOTFIX_LOADER_NAME = "HotfixLoader";

  static void Bind(engine::ClassBinder<Main>& c);

  // The picture addresses kept in the cache; null when never stored.
  static JsonArrayPtr SplashScreens();
  static void SetSplashScreens(const JsonArrayPtr& splashScreens);

  engine::Routine ShowSplashScreens();
  engine::Routine NavigateToInitScene();
  engine::Routine InitAssetBundleManifest();
  engine::Routine LoadHotfix();

  // Shown when no splash picture is cached.
  engine::Handle<engine::GameObject> Info;
  // The splash pictures are made under it.
  engine::Handle<engine::Component> Root;
  // In the order their downloads finished.
  std::vector<engine::Handle<engine::TextureWidget>> Images;
  // Seconds each picture, or Info, is shown.
  float Deley = 1;

 protected:
  void Start() override;

 private:
  void OnSplashScreenLoaded(const OperationPtr& operation);

  // The Init-scene routine is running; a second Main does not start another.
  static inline bool _initSceneNavigating = false;
  bool _splashScreenShowing = false;
  int32_t _maxSplashScreensCount = 0;
  int32_t _doneCount = 0;
};

}  // namespace qemo
