/*
 * Two routines run side by side here. One downloads and shows the cached pictures one after
 * another; the other awaits the manifest, then the patch loader, then the end of the show, and
 * navigates. They meet only in _splashScreenShowing, which the first sets and clears and the
 * second waits on. Download callbacks feed the show through Images and _doneCount.
 */
#include "launch/main.h"

#include <any>
#include <memory>
#include <string>

#include "content/asset_bundle_manager.h"
#include "content/navigation.h"
#include "core/patch_slot.h"
#include "engine/resources/asset.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "launch/hotfix_loader.h"
#include "services/cache.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS Main

namespace qemo {

void Main::Bind(engine::ClassBinder<Main>& c) {
  // Images is left out because it is filled at run time, by OnSplashScreenLoaded.
  c.Field("Info", &Main::Info).Field("Root", &Main::Root).Field("Deley", &Main::Deley);
}

JsonArrayPtr Main::SplashScreens() {
  PATCHABLE_STATIC(SplashScreens);
  return Cache::GetJsonArray(SPLASH_SCREENS_KEY);
}

void Main::SetSplashScreens(const JsonArrayPtr& splashScreens) {
  PATCHABLE_STATIC_VOID(SetSplashScreens, splashScreens);
  Cache::SetJsonArray(SPLASH_SCREENS_KEY, splashScreens);
}

void Main::Start() {
  PATCHABLE_VOID(Start);
  // The show is started first because the other routine waits on its flag: if that were still
  // false when the wait is reached, navigation would not wait for the pictures.
  StartRoutine(ShowSplashScreens());
  StartRoutine(NavigateToInitScene());
}

engine::Routine Main::ShowSplashScreens() {
  PATCHABLE_ROUTINE(ShowSplashScreens);
  _splashScreenShowing = true;
  const JsonArrayPtr addresses = SplashScreens();
  if (addresses && !addresses->empty()) {
    if (engine::GameObject* info = Info.Get()) info->SetActive(false);
    // Both counters are set before the first request, so that an answer arriving while the loop
    // still runs is counted. With three entries of which one is no text, the loop itself counts 1
    // and the two downloads bring it to 3.
    _maxSplashScreensCount = static_cast<int32_t>(addresses->size());
    _doneCount = 0;
    const engine::Handle<Main> self(this);
    for (const JsonValue& address : *addresses) {
      const std::string* url = address.String();
      if (!url) {
        // Not an address: counted as a failed download, so the wait still ends.
        engine::Log::Warning("Main: the splash screen entry " + WriteJson(address) + " is not an address");
        ++_doneCount;
        continue;
      }
      // The callback may come after this scene is gone.
      Cache::GetWwwTexture(
          *url,
          [self](const OperationPtr& operation) {
            if (Main* main = self.Get()) main->OnSplashScreenLoaded(operation);
          },
          "", false);
    }
    // Failed downloads count too, so Images may hold fewer pictures than there were addresses, or
    // none, when the wait ends.
    auto allDone = [this] { return _doneCount >= _maxSplashScreensCount; };
    co_await engine::WaitUntil(allDone);
    for (size_t i = 0; i < Images.size(); ++i) {
      // The handle is copied and tested again after the wait, since the widget may be destroyed
      // while its picture is showing. Three pictures with Deley 1 take about three seconds.
      const engine::Handle<engine::TextureWidget> image = Images[i];
      if (!image) continue;
      image->gameObject()->SetActive(true);
      co_await engine::WaitSeconds(Deley);
      if (image) image->gameObject()->SetActive(false);
    }
  } else {
    if (engine::GameObject* info = Info.Get()) info->SetActive(true);
    co_await engine::WaitSeconds(Deley);
  }
  _splashScreenShowing = false;
}

void Main::OnSplashScreenLoaded(const OperationPtr& operation) {
  PATCHABLE_VOID(OnSplashScreenLoaded, operation);
  if (operation->State() == OperationState::Successful) {
    // The pointer form of any_cast gives null, not an exception, when the result holds another
    // type; such an entry then adds no picture.
    const auto* texture = std::any_cast<engine::TexturePtr>(&operation->Result);
    if (texture && *texture) {
      engine::Component* parent = Root.Get();
      auto* widget = GameHelper::CreateChild<engine::TextureWidget>(parent ? parent->gameObject() : gameObject(), false);
      if (widget) {
        widget->SetMainTexture(*texture);
        widget->SetWidth((*texture)->Width());
        widget->SetHeight((*texture)->Height());
        Images.emplace_back(widget);
      }
    }
  }
  // Counted last, so that the picture is already in Images when the final count lets the show go
  // on. Reports of an operation still under way do not count.
  if (operation->Done()) ++_doneCount;
}

engine::Routine Main::NavigateToInitScene() {
  PATCHABLE_ROUTINE(NavigateToInitScene);
  // This return stands before the guard object below is made; otherwise a second caller, on
  // leaving, would clear the flag of the routine still running.
  if (_initSceneNavigating) co_return;
  _initSceneNavigating = true;
  // Cleared however the routine ends, also when it is stopped with its scene, so that the
  // next Main can navigate.
  struct Clear {
    ~Clear() { _initSceneNavigating = false; }
  } clear;
  engine::Routine manifest = InitAssetBundleManifest();
  co_await manifest;
  engine::Routine hotfix = LoadHotfix();
  co_await hotfix;
  auto showing = [this] { return _splashScreenShowing; };
  // Passes at once if the show is already over, so the scene stays for the longer of the two: a
  // load of one second and a show of three give about three.
  co_await engine::WaitWhile(showing);
  Navigation::Instance()->NavigateToInit();
}

engine::Routine Main::InitAssetBundleManifest() {
  PATCHABLE_ROUTINE(InitAssetBundleManifest);
  // Whatever the outcome: without a manifest the resource initialisation loads one.
  auto report = std::make_shared<OperationPtr>();
  // The callback shares ownership of the report, so it can still write to it when this routine has
  // been stopped and its locals are gone.
  AssetBundleManager::InitManifestFromCache([report](const OperationPtr& operation) {
    if (operation->Done()) *report = operation;
  });
  auto reported = [report] { return *report != nullptr; };
  co_await engine::WaitUntil(reported);
}

engine::Routine Main::LoadHotfix() {
  PATCHABLE_ROUTINE(LoadHotfix);
  auto report = std::make_shared<OperationPtr>();
  AssetBundleManager::GetAsset(HOTFIX_LOADER_BUNDLE_NAME, HOTFIX_LOADER_NAME, [report](const OperationPtr& operation) {
    if (operation->Done()) *report = operation;
  });
  auto reported = [report] { return *report != nullptr; };
  co_await engine::WaitUntil(reported);
  // Without a cached loader the client runs unpatched until the resource initialisation.
  if ((*report)->State() != OperationState::Successful) co_return;
  // The pointer looks into the operation held by the report, which lives until this routine ends.
  // A result of another type leads to a null template.
  const auto* loaderTemplate = std::any_cast<engine::AssetPtr>(&(*report)->Result);
  engine::Routine loader = HotfixLoader::Instantiate(loaderTemplate ? *loaderTemplate : nullptr, false, nullptr);
  co_await loader;
}

}  // namespace qemo
