// Moving between scenes: the target and its context, a back stack, one scene load at a
// time (from the scene's bundle, else built in), an optional "Loading" scene in between,
// the loading progress at "navigation.loadingProgress", post-loading hooks that run
// before the new scene is shown, and the event "navigation.navigated"
// {"previousScene", "currentScene"} after every change.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stack>
#include <string>

#include "core/json.h"
#include "core/operation.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/routine.h"
#include "store/store.h"

namespace qemo {

class Navigation : public SingletonStore<Navigation> {
 public:
  static constexpr const char* POSTLOADING_DISPATCH_KEY = "__SCENE_POSTLOADING_";
  static constexpr const char* NAVIGATED = "navigation.navigated";
  // A double from 0 to 1 in the root store; the loading scene shows it.
  static constexpr const char* LOADING_PROGRESS_PATH = "navigation.loadingProgress";
  // Followed by a scene name: the context the scene was last opened with.
  static constexpr const char* SCENE_CONTEXTS_PREFIX = "navigation.sceneContexts.";
  static constexpr const char* MAIN_SCENE_NAME = "Main";
  static constexpr const char* INIT_SCENE_NAME = "Init";
  static constexpr const char* LOGIN_SCENE_NAME = "Login";
  static constexpr const char* LOADING_SCENE_NAME = "Loading";

  // Called once the new scene is shown.
  using NavigatedCallback = std::function<void()>;

  // sceneContext: {"sceneId", "content"} or null. A scene name or scene id that is not a
  // plain identifier (letters, digits, '_') is refused with a log line.
  void Navigate(const std::string& sceneName, bool doseShowLoading = false, const JsonObjectPtr& sceneContext = nullptr,
                NavigatedCallback navigated = {});
  // These two also clear the back stack.
  void NavigateToInit();
  void NavigateToLogin(bool doseShowLoading = false, NavigatedCallback navigated = {});
  bool CanGoBack() const;
  void GoBack(bool doseShowLoading = false, NavigatedCallback navigated = {});

  // A hook for the scene: it gets the post-loading Operation while the scene is loaded but
  // not yet shown, and ends by setting it Successful or Errored.
  ObserverPtr Postloading(const void* registrant, const std::string& scene, ObserverRoutineCallback callback);
  static std::string GetPostloadingDispatchKey(const std::string& sceneName);
  // True while post-loading hooks hold a loaded scene hidden: from the scene's reaching 0.9
  // until the last hook has ended. What is shown meanwhile is the scene before it (with the
  // loading screen, "Loading").
  bool IsPostloading() const;

  void LoadScene(const std::string& sceneName, bool doseShowLoading, NavigatedCallback navigated);
  // The finishing routine: shows the loaded scene, releases the one left, tells everyone.
  engine::Routine OnLoaded(OperationPtr operation, std::shared_ptr<engine::SceneLoadOperation> loadingOperation,
                           std::string unloadSceneName, NavigatedCallback navigated);
  void OnNavigated(const std::string& previousScene, const std::string& currentScene);

  // The scene being loaded or shown; "Main" at first.
  std::string CurrentSceneName() const;
  // The target of the last request; "Login" at first, none after NavigateToInit.
  std::optional<std::string> LastNavigateSceneName() const;
  double LoadingProgress() const;
  // Written only when it changes.
  void SetLoadingProgress(double progress);
  JsonObjectPtr CurrentSceneContext() const;
  std::string CurrentSceneContextSceneId() const;
  JsonObjectPtr CurrentSceneContextContent() const;

 private:
  friend class SingletonStore<Navigation>;
  Navigation();

  // request: the number of the request that started the load (see BeginRequest).
  engine::Routine LoadRoutine(std::string sceneName, bool doseShowLoading, NavigatedCallback navigated,
                              uint64_t request);
  // The scene is loaded in place of the current one: a bundle's scene or the built-in one.
  static std::shared_ptr<engine::SceneLoadOperation> LoadSceneAsync(const OperationPtr& bundle,
                                                                     const std::string& builtinName);
  // A load that found no scene at all: the slot is freed, shownScene stays and the names
  // are as before the request.
  void OnLoadFailed(const std::string& sceneName, const std::string& shownScene, uint64_t request);
  // Each request remembers the back stack and the last target before it changes them, so
  // that a target found nowhere leaves them as they were.
  void BeginRequest();
  // Back to the names before that request, unless a later request has come since.
  void UndoRequest(uint64_t request);
  void ClearNavigations();

  std::stack<std::string> _navigations;
  bool _loading = false;
  bool _postloading = false;
  std::string _currentSceneName = MAIN_SCENE_NAME;
  std::optional<std::string> _lastNavigateSceneName = std::string(LOGIN_SCENE_NAME);
  // The latest request's number, and the names as they were before it.
  uint64_t _requests = 0;
  std::stack<std::string> _navigationsBeforeRequest;
  std::optional<std::string> _lastNavigateSceneNameBeforeRequest;
};

}  // namespace qemo
