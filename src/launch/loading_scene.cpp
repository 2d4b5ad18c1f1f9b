/*
 * Shows the loading share that navigation writes to the store, and keeps message boxes opened
 * during loading from being lost with the scene. Once navigation is postloading, Update makes a
 * window controller under this object. From then on LateUpdate marks the open boxes below this
 * object each frame, so that they appear again in the next scene.
 */
#include "launch/loading_scene.h"

#include <cmath>
#include <cstdint>

#include "content/navigation.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"
#include "store/store.h"
#include "ui/windows/controller/ui_message_box.h"

#define PATCH_CLASS LoadingScene

namespace qemo {

namespace {

// Walks up the parents, beginning with the object itself, so the root counts as under itself. A
// null object gives false.
bool IsUnder(const engine::GameObject* object, const engine::GameObject* root) {
  for (; object; object = object->Parent()) {
    if (object == root) return true;
  }
  return false;
}

}  // namespace

void LoadingScene::Bind(engine::ClassBinder<LoadingScene>& c) {
  c.Field("LoadingProgressBar", &LoadingScene::LoadingProgressBar).Field("Progress", &LoadingScene::Progress);
}

// Cuts the percentage instead of rounding it: 0.456 shows 45 and 0.999 shows 99, so 100 is not
// shown early. NaN, infinity and huge values show 0.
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

void LoadingScene::Update() {
  PATCHABLE_VOID(Update);
  // The handle is tested first, so a controller that exists is not made again on later frames.
  if (!windowController_ && Navigation::Instance()->IsPostloading()) MakeWindowController();
}

void LoadingScene::LateUpdate() {
  PATCHABLE_VOID(LateUpdate);
  // After the frame's routines, which is where waiting boxes are made; the next scene
  // replaces this one before the next frame's updates.
  if (windowController_) MarkOpenBoxes();
}

void LoadingScene::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

UIWindowController* LoadingScene::WindowController() const {
  PATCHABLE(WindowController);
  return windowController_.Get();
}

void LoadingScene::MakeWindowController() {
  PATCHABLE_VOID(MakeWindowController);
  // Made as a child of this object, so that IsUnder finds the boxes opened below the controller.
  engine::GameObject* object = gameObject()->runtime().CreateObject("WindowController", gameObject());
  object->SetLayer(gameObject()->Layer());
  auto* controller = object->AddComponent<UIWindowController>();
  controller->LoadFromResource = true;
  windowController_ = controller;
}

void LoadingScene::MarkOpenBoxes() {
  PATCHABLE_VOID(MarkOpenBoxes);
  // The list is not limited to this scene, so boxes that belong elsewhere are filtered out.
  for (UIMessageBox* box : UIMessageBox::MessageBoxes()) {
    if (IsUnder(box->gameObject(), gameObject())) box->ShowAgainInNextScene();
  }
}

void LoadingScene::OnLoadingProgressChanged(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnLoadingProgressChanged, sender, e.Context);
  engine::ProgressBar* bar = LoadingProgressBar.Get();
  // Without a bar the label is not updated either.
  if (!bar) return;
  const double progress = JsonUtil::ReadAs<double>(e.Context.Json());
  if (engine::Label* label = Progress.Get()) label->SetText(ProgressText(progress));
  bar->SetValue(static_cast<float>(progress));
}

}  // namespace qemo
