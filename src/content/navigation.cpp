/*
 * Runs scene changes one at a time. Navigate, NavigateToInit, NavigateToLogin and GoBack first
 * save the names, then change the back stack and the last target, and start LoadRoutine. That
 * routine waits for the _loading slot, gets the scene from its bundle or built in, holds it hidden
 * while post-loading hooks run, and leaves it to OnLoaded to show it and free the slot. A target
 * found nowhere goes through UndoRequest instead. The stack and the last target change at the
 * request, _currentSceneName only when the load gets its turn, so they can differ while loads
 * queue.
 */
#include "content/navigation.h"

#include <any>
#include <utility>

#include "content/asset_bundle_manager.h"
#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "store/loom.h"

#define PATCH_CLASS Navigation

namespace qemo {

namespace {

// A scene bundle request's operation, filled by its reports.
using SceneRequest = std::shared_ptr<OperationPtr>;

// The holder stays null until the first report, so both parts are tested; reports that are not
// final keep the caller waiting.
bool IsDone(const SceneRequest& request) { return *request && (*request)->Done(); }

}  // namespace

Navigation::Navigation() { PATCHABLE_VOID(Navigation); }

void Navigation::Navigate(const std::string& sceneName, bool doseShowLoading, const JsonObjectPtr& sceneContext,
                          NavigatedCallback navigated) {
  PATCHABLE_VOID(Navigate, sceneName, doseShowLoading, sceneContext, navigated);
  // The name becomes a step of a store path below, where a '.' would reach into another entry.
  // Checked before anything is stored or queued.
  if (!DataUtil::IsPlainIdentifier(sceneName)) {
    engine::Log::Warning("Navigation: refused the scene \"" + sceneName + "\": not a plain identifier");
    return;
  }
  if (sceneContext) {
    // An empty or missing scene id means none; anything else must be a plain identifier.
    const JsonValue sceneId = sceneContext->Get("sceneId");
    // Null when the id is not a string, so an id of 7 is refused below, while "" passes as no id.
    const std::string* id = sceneId.String();
    if (!sceneId.IsNull() && !(id && (id->empty() || DataUtil::IsPlainIdentifier(*id)))) {
      engine::Log::Warning("Navigation: refused the scene \"" + sceneName + "\": its scene id " + WriteJson(sceneId) +
                           " is not a plain identifier");
      return;
    }
    // Stored before the same-target return further down, so navigating again to the last target
    // still refreshes its context.
    Set(SCENE_CONTEXTS_PREFIX + sceneName, sceneContext);
    if (const JsonValue* content = sceneContext->Find("content")) {
      if (id && !id->empty()) {
        // Objects and arrays are held by pointer; the copy keeps "resource.<id>" from sharing a
        // container with the scene context, where a change through one path would show in the
        // other.
        JsonValue copy = *content;
        if (content->IsObject()) copy = JsonUtil::Copy(content->Object());
        else if (content->IsArray()) copy = JsonUtil::Copy(content->Array());
        Set(std::string(ResourceKeys::RESOURCE_PATH) + "." + *id, std::move(copy));
      } else {
        engine::Log::Warning("Navigation: the context of scene \"" + sceneName +
                             "\" has content but no scene id; the content is not applied");
      }
    }
  }
  // Compares with the last target, not with the scene on screen: a repeated request while the
  // first is still loading ends here, without a second load and without calling navigated.
  if (_lastNavigateSceneName == sceneName) return;
  // Must come before the push and the new target, or the snapshot would already hold the names of
  // this request.
  BeginRequest();
  // With last target A, going to B pushes A, which GoBack later pops. After NavigateToInit there
  // is no last target and nothing is pushed.
  if (_lastNavigateSceneName) _navigations.push(*_lastNavigateSceneName);
  _lastNavigateSceneName = sceneName;
  LoadScene(sceneName, doseShowLoading, std::move(navigated));
}

void Navigation::NavigateToInit() {
  PATCHABLE_VOID(NavigateToInit);
  if (_currentSceneName == INIT_SCENE_NAME) return;
  BeginRequest();
  ClearNavigations();
  // With no last target the next Navigate pushes nothing, so the player cannot go back to Init.
  _lastNavigateSceneName.reset();
  LoadScene(INIT_SCENE_NAME, false, {});
}

void Navigation::NavigateToLogin(bool doseShowLoading, NavigatedCallback navigated) {
  PATCHABLE_VOID(NavigateToLogin, doseShowLoading, navigated);
  if (_currentSceneName == LOGIN_SCENE_NAME) return;
  BeginRequest();
  ClearNavigations();
  // Unlike Init, Login is kept as the last target: the next Navigate pushes it, and CanGoBack is
  // true again.
  _lastNavigateSceneName = LOGIN_SCENE_NAME;
  LoadScene(LOGIN_SCENE_NAME, doseShowLoading, std::move(navigated));
}

bool Navigation::CanGoBack() const {
  PATCHABLE(CanGoBack);
  return !_navigations.empty();
}

void Navigation::GoBack(bool doseShowLoading, NavigatedCallback navigated) {
  PATCHABLE_VOID(GoBack, doseShowLoading, navigated);
  if (_navigations.empty()) return;
  BeginRequest();
  // Copied, since pop destroys the element top() refers to. With the stack [A, B] and C as last
  // target this loads B and leaves [A]; C is not kept, so there is no way forward.
  std::string sceneName = _navigations.top();
  _navigations.pop();
  _lastNavigateSceneName = sceneName;
  LoadScene(sceneName, doseShowLoading, std::move(navigated));
}

void Navigation::BeginRequest() {
  PATCHABLE_VOID(BeginRequest);
  ++_requests;
  // One snapshot only: each request overwrites the one before, which is why UndoRequest checks the
  // number.
  _navigationsBeforeRequest = _navigations;
  _lastNavigateSceneNameBeforeRequest = _lastNavigateSceneName;
}

void Navigation::UndoRequest(uint64_t request) {
  PATCHABLE_VOID(UndoRequest, request);
  // If request 3 fails after request 4 has begun, the snapshot is that of request 4, and restoring
  // it would wipe out the newer target.
  if (request != _requests) return;
  _navigations = _navigationsBeforeRequest;
  _lastNavigateSceneName = _lastNavigateSceneNameBeforeRequest;
}

void Navigation::ClearNavigations() {
  PATCHABLE_VOID(ClearNavigations);
  _navigations = {};
}

ObserverPtr Navigation::Postloading(const void* registrant, const std::string& scene, ObserverRoutineCallback callback) {
  PATCHABLE(Postloading, registrant, scene, callback);
  return RegisterRoutineCallback(registrant, GetPostloadingDispatchKey(scene), std::move(callback), 0);
}

std::string Navigation::GetPostloadingDispatchKey(const std::string& sceneName) {
  PATCHABLE_STATIC(GetPostloadingDispatchKey, sceneName);
  // For "Main" this gives "__SCENE_POSTLOADING_Main". LoadRoutine dispatches under the same key,
  // so a hook runs just for the scene it was registered for.
  return POSTLOADING_DISPATCH_KEY + sceneName;
}

bool Navigation::IsPostloading() const {
  PATCHABLE(IsPostloading);
  return _postloading;
}

void Navigation::LoadScene(const std::string& sceneName, bool doseShowLoading, NavigatedCallback navigated) {
  PATCHABLE_VOID(LoadScene, sceneName, doseShowLoading, navigated);
  // The request number is fixed now, because the routine may wait its turn while later requests
  // raise _requests.
  Loom::Instance()->StartRoutine(LoadRoutine(sceneName, doseShowLoading, std::move(navigated), _requests));
}

std::shared_ptr<engine::SceneLoadOperation> Navigation::LoadSceneAsync(const OperationPtr& bundle,
                                                                       const std::string& builtinName) {
  PATCHABLE_STATIC(LoadSceneAsync, bundle, builtinName);
  const std::string* scenePath = nullptr;
  if (bundle && bundle->State() == OperationState::Successful) {
    // The pointer form of any_cast gives null instead of throwing when the result holds another
    // type; the built-in name is then used.
    scenePath = std::any_cast<std::string>(&bundle->Result);
  } else {
    // The fallback is silent for callers; the log keeps why the bundle was not used.
    const std::string* why = bundle ? std::any_cast<std::string>(&bundle->Result) : nullptr;
    engine::Log::Warning("Navigation: the scene \"" + builtinName + "\" falls back to the built-in one: " +
                         (why ? *why : std::string("no bundle")));
  }
  return engine::SceneLoader::LoadSceneAsync(scenePath ? *scenePath : builtinName);
}

// The waits are plain loops: g++ 12 destroys the captures of a lambda handed to
// co_await engine::WaitUntil twice.
engine::Routine Navigation::LoadRoutine(std::string sceneName, bool doseShowLoading, NavigatedCallback navigated,
                                        uint64_t request) {
  PATCHABLE_ROUTINE(LoadRoutine, sceneName, doseShowLoading, navigated, request);
  while (_loading) co_await engine::NextFrame();
  // No suspension lies between the end of the wait and this line, so two waiting routines cannot
  // both take the slot. OnLoaded or OnLoadFailed gives it back.
  _loading = true;
  // Read after the wait, so it names the scene the load before this one left active.
  std::string previousScene = engine::SceneLoader::ActiveSceneName();
  // The scene the loading scene takes the place of; loaded back when the target is found nowhere.
  std::string replacedScene;
  SetLoadingProgress(0);
  // From here CurrentSceneName and the context getters answer for the target, although the old
  // scene is still shown.
  _currentSceneName = sceneName;

  if (doseShowLoading) {
    SceneRequest loadingBundle = std::make_shared<OperationPtr>();
    AssetBundleManager::GetScene(LOADING_SCENE_NAME, [loadingBundle](const OperationPtr& op) { *loadingBundle = op; });
    while (!IsDone(loadingBundle)) co_await engine::NextFrame();
    std::shared_ptr<engine::SceneLoadOperation> loading = LoadSceneAsync(*loadingBundle, LOADING_SCENE_NAME);
    while (!loading->Done()) co_await engine::NextFrame();
    AssetBundleManager::UnloadScene(previousScene);
    // With the loading screen the event fires twice for one navigation: A to "Loading" here, then
    // "Loading" to B in OnLoaded.
    OnNavigated(previousScene, LOADING_SCENE_NAME);
    // Stays empty when "Loading" was already the active scene, since there is then no real scene
    // to return to.
    if (previousScene != LOADING_SCENE_NAME) replacedScene = previousScene;
    previousScene = LOADING_SCENE_NAME;
  }

  std::shared_ptr<engine::SceneLoadOperation> load;
  // Runs at most twice: once for the target, and once more for the replaced scene if the target is
  // found nowhere.
  for (;;) {
    // Two steps, the bundle and the scene load; a built-in scene has the load alone.
    int32_t count = 2;
    int32_t index = 0;
    SceneRequest bundle = std::make_shared<OperationPtr>();
    AssetBundleManager::GetScene(_currentSceneName, [this, bundle](const OperationPtr& op) {
      *bundle = op;
      SetLoadingProgress(DataUtil::CalculateProgress(2, 0, op->Progress));
    });
    while (!IsDone(bundle)) co_await engine::NextFrame();
    const bool fromBundle = (*bundle)->State() == OperationState::Successful;
    if (fromBundle) {
      index = 1;
    } else {
      count = 1;
    }

    load = LoadSceneAsync(*bundle, _currentSceneName);
    // Keeps the scene hidden once loaded; OnLoaded lifts this after the hooks have ended.
    load->SetAllowSceneActivation(false);
    bool found = true;
    for (;;) {
      // Done while activation is held back: the scene loader found no such scene.
      if (load->Done()) {
        found = false;
        break;
      }
      SetLoadingProgress(DataUtil::CalculateProgress(count, index, load->Progress()));
      // A held load waits at 0.9, which means ready to be shown. The suffix matters: a float
      // holding 0.9 does not equal the double 0.9.
      if (load->Progress() == 0.9f) break;
      co_await engine::NextFrame();
    }
    if (found) break;
    // The scene will not be shown, so no later OnLoaded would release the bundle just fetched for
    // it.
    if (fromBundle) AssetBundleManager::UnloadScene(_currentSceneName);
    // Gives up in three cases: loading back failed too, no loading scene was put in between so the
    // old scene is still there, or the replaced scene is the very one just not found.
    if (_currentSceneName != sceneName || replacedScene.empty() || replacedScene == sceneName) {
      OnLoadFailed(_currentSceneName, previousScene, request);
      co_return;
    }
    // The loading scene is all that is shown: the player gets the scene it replaced back.
    engine::Log::Error("Navigation: no scene \"" + sceneName + "\" in a bundle or built in; \"" + replacedScene +
                       "\" is loaded back");
    UndoRequest(request);
    _currentSceneName = replacedScene;
    // The callback belongs to the target, which is never shown.
    navigated = {};
  }

  // May be the replaced scene rather than sceneName, so the hooks that run belong to the scene
  // that will be shown.
  const std::string target = _currentSceneName;
  auto postloading = std::make_shared<Operation>();
  // Set before the dispatch, because hooks may end within Do; set afterwards, it would overwrite
  // their false and stay true.
  _postloading = true;
  // The callback holds its own copy of navigated, so the move in the branch without hooks takes
  // nothing from it.
  const bool hooked = Do(GetPostloadingDispatchKey(target), Context(postloading),
                         [this, postloading, load, previousScene, navigated] {
                           _postloading = false;
                           Loom::Instance()->StartRoutine(OnLoaded(postloading, load, previousScene, navigated));
                         });
  if (!hooked) {
    _postloading = false;
    // Without hooks nobody else settles the operation, and OnLoaded sets the progress to 1 only
    // for a Successful one.
    postloading->SetState(OperationState::Successful);
    co_await OnLoaded(postloading, load, previousScene, std::move(navigated));
  }
}

engine::Routine Navigation::OnLoaded(OperationPtr operation, std::shared_ptr<engine::SceneLoadOperation> loadingOperation,
                                     std::string unloadSceneName, NavigatedCallback navigated) {
  PATCHABLE_ROUTINE(OnLoaded, operation, loadingOperation, unloadSceneName, navigated);
  // An Errored hook leaves the progress where it was, but the scene is still activated below.
  if (operation && operation->State() == OperationState::Successful) SetLoadingProgress(1);
  if (loadingOperation) {
    loadingOperation->SetAllowSceneActivation(true);
    while (!loadingOperation->Done()) co_await engine::NextFrame();
  }
  // Only after the new scene is active, as the old one is on screen until then.
  AssetBundleManager::UnloadScene(unloadSceneName);
  // A failing callback must not keep the load slot taken.
  if (navigated) engine::Log::Guarded("Navigation: navigated callback", navigated);
  OnNavigated(unloadSceneName, _currentSceneName);
  // Freed last: a navigation started by the callback or by a NAVIGATED observer queues behind this
  // one instead of running into it.
  _loading = false;
}

void Navigation::OnLoadFailed(const std::string& sceneName, const std::string& shownScene, uint64_t request) {
  PATCHABLE_VOID(OnLoadFailed, sceneName, shownScene, request);
  const std::string shown = shownScene.empty() ? std::string(MAIN_SCENE_NAME) : shownScene;
  engine::Log::Error("Navigation: no scene \"" + sceneName + "\" in a bundle or built in; \"" + shown +
                     "\" stays shown");
  // LoadRoutine had already put the missing target here; the name goes back to what is on screen.
  // Neither navigated nor NAVIGATED is called for the failed target.
  _currentSceneName = shown;
  UndoRequest(request);
  _loading = false;
}

void Navigation::OnNavigated(const std::string& previousScene, const std::string& currentScene) {
  PATCHABLE_VOID(OnNavigated, previousScene, currentScene);
  Do(NAVIGATED, Context(MakeObject({{"previousScene", previousScene}, {"currentScene", currentScene}})));
}

std::string Navigation::CurrentSceneName() const {
  PATCHABLE(CurrentSceneName);
  return _currentSceneName;
}

std::optional<std::string> Navigation::LastNavigateSceneName() const {
  PATCHABLE(LastNavigateSceneName);
  return _lastNavigateSceneName;
}

double Navigation::LoadingProgress() const {
  PATCHABLE(LoadingProgress);
  return GetDouble(LOADING_PROGRESS_PATH);
}

void Navigation::SetLoadingProgress(double progress) {
  PATCHABLE_VOID(SetLoadingProgress, progress);
  // Tests the stored value itself: a path not yet written is no number, so a first 0 is still
  // stored. LoadRoutine calls this every frame, mostly with an unchanged value.
  const JsonValue stored = GetObj(LOADING_PROGRESS_PATH);
  if (stored.IsNumber() && stored.NumberAsDouble() == progress) return;
  Set(LOADING_PROGRESS_PATH, progress);
}

JsonObjectPtr Navigation::CurrentSceneContext() const {
  PATCHABLE(CurrentSceneContext);
  // Follows _currentSceneName, so during a load this is already the context of the target.
  return GetObject(SCENE_CONTEXTS_PREFIX + _currentSceneName);
}

std::string Navigation::CurrentSceneContextSceneId() const {
  PATCHABLE(CurrentSceneContextSceneId);
  return GetString(SCENE_CONTEXTS_PREFIX + _currentSceneName + ".sceneId");
}

JsonObjectPtr Navigation::CurrentSceneContextContent() const {
  PATCHABLE(CurrentSceneContextContent);
  return GetObject(SCENE_CONTEXTS_PREFIX + _currentSceneName + ".content");
}

}  // namespace qemo
