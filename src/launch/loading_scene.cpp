#include "launch/loading_scene.h"

#include <cmath>
#include <cstdint>

#include "content/navigation.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "store/store.h"

#define PATCH_CLASS LoadingScene

namespace qemo {

ENGINE_CLASS(LoadingScene, engine::Component, "Qemo.LoadingScene");

LoadingScene::~LoadingScene() = default;

void LoadingScene::Bind(engine::ClassBinder<LoadingScene>& c) {
  c.Field("LoadingProgressBar", &LoadingScene::LoadingProgressBar).Field("Progress", &LoadingScene::Progress);
}

std::string LoadingScene::ProgressText(double progress) {
  PATCHABLE_STATIC(ProgressText, progress);
  const double percent = std::trunc(progress * 100);
  // Only navigation writes the share; anything outside the int range must not reach the cast.
  const int64_t shown = std::isfinite(percent) && std::fabs(percent) < 1e15 ? static_cast<int64_t>(percent) : 0;
  return "载入中（" + std::to_string(shown) + "%）";
}

void LoadingScene::Start() {
  PATCHABLE_VOID(Start);
  if (engine::ProgressBar* bar = LoadingProgressBar.Get()) bar->SetValue(0);
}

void LoadingScene::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Updated(this, Navigation::LOADING_PROGRESS_PATH,
                         [this](Store* sender, ObserverCallbackEventArgs& e) { OnLoadingProgressChanged(sender, e); });
}

void LoadingScene::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void LoadingScene::OnLoadingProgressChanged(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnLoadingProgressChanged, sender, e.Context);
  engine::ProgressBar* bar = LoadingProgressBar.Get();
  if (!bar) return;
  const double progress = JsonUtil::ReadAs<double>(e.Context.Json());
  if (engine::Label* label = Progress.Get()) label->SetText(ProgressText(progress));
  bar->SetValue(static_cast<float>(progress));
}

}  // namespace qemo
