/*
 * Each toast goes from a server message or a direct AddToast call into the queue of every enabled
 * area that accepts it, and that area's PopupToast routine takes it out again. In Origin mode the
 * routine waits until the area shows no toast; in the other modes it shifts the shown toasts one
 * step further and slides the new one in. _isTweening marks a running routine, so later toasts
 * just join the queue instead of starting a second one. The areas share one static list and one
 * store handler, which OnEnable and OnDisable keep in step.
 */
#include "ui/windows/notices/ui_game_toast_controller.h"

#include <utility>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine_patch.h"
#include "engine/tween/tweens.h"
#include "net/commands/command_controller.h"
#include "store/store.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIGameToastController

namespace qemo {

ENGINE_CLASS(UIGameToastController, engine::Component, "Qemo.UIGameToastController");

engine::LiveInstances<UIGameToastController> UIGameToastController::_toastControllers;

namespace {

engine::TweenPtr MoveLinear(engine::GameObject* object, engine::Vector3 to, float duration) {
  engine::TweenPtr tween = engine::Tweens::LocalMove(object, to, duration);
  tween->SetEase(engine::Ease::Linear);
  return tween;
}

}  // namespace

UIGameToastController::~UIGameToastController() = default;

void UIGameToastController::Bind(engine::ClassBinder<UIGameToastController>& c) {
  c.Field("OffsetType", &UIGameToastController::OffsetType)
      .Field("Type", &UIGameToastController::Type)
      .Field("Offset", &UIGameToastController::Offset)
      .Field("Duration", &UIGameToastController::Duration)
      .Field("IsFadeOut", &UIGameToastController::IsFadeOut)
      .Field("Template", &UIGameToastController::Template);
}

void UIGameToastController::AddToast(GameToastDataPtr data) {
  PATCHABLE_STATIC_VOID(AddToast, data);
  const std::string type = data ? data->Type : std::string();
  std::vector<engine::Handle<UIGameToastController>> matching;
  for (UIGameToastController* area : _toastControllers.List()) {
    if (area->Type.empty() || area->Type == type) matching.emplace_back(area);
  }
  // A pop-up routine runs its first step here and may change the list; the handles skip
  // an area that went meanwhile.
  for (const auto& handle : matching) {
    UIGameToastController* area = handle.Get();
    if (!area) continue;
    area->_toastDatas.push_back(data);
    if (!area->_isTweening) area->BeginPopupToast();
  }
}

std::vector<UIGameToastController*> UIGameToastController::Controllers() {
  PATCHABLE_STATIC(Controllers);
  return _toastControllers.List();
}

void UIGameToastController::BeginPopupToast() {
  PATCHABLE_VOID(BeginPopupToast);
  if (IsDestroyed() || !gameObject() || gameObject()->IsDestroyed()) return;
  StartRoutine(PopupToast());
}

engine::Routine UIGameToastController::PopupToast() {
  PATCHABLE_ROUTINE(PopupToast);
  // Set before the first wait, so an AddToast that comes while the routine waits only queues its
  // toast.
  _isTweening = true;
  while (!_toastDatas.empty()) {
    GameToastDataPtr data = std::move(_toastDatas.front());
    _toastDatas.pop_front();
    // One at a time: the next toast is made only once the last has been destroyed or deactivated,
    // which is checked anew each frame.
    if (OffsetType == ToastOffsetType::Origin) {
      while (!ShownToasts().empty()) co_await engine::NextFrame{};
      CreateToast(data);
      continue;
    }
    const int32_t offset = OffsetType == ToastOffsetType::Up ? Offset : -Offset;
    const std::vector<UIGameToast*> toasts = ShownToasts();
    const auto n = static_cast<int32_t>(toasts.size());
    if (n == 0) {
      CreateToast(data);
      continue;
    }
    // The oldest toast goes furthest. With two shown, Down and an Offset of 50, the first moves to
    // y −100 and the second to −50, while the new one comes from +50 to its own place.
    for (int32_t i = 0; i < n; ++i) MoveToast(offset, toasts[static_cast<size_t>(i)], n - i);
    CreateToast(data, offset);
  }
  _isTweening = false;
}

std::vector<UIGameToast*> UIGameToastController::ShownToasts() const {
  PATCHABLE(ShownToasts);
  std::vector<UIGameToast*> toasts;
  for (engine::GameObject* child : gameObject()->Children()) {
    if (child->IsDestroyed() || !child->ActiveSelf()) continue;
    if (auto* toast = child->GetComponent<UIGameToast>()) toasts.push_back(toast);
  }
  return toasts;
}

void UIGameToastController::MoveToast(int32_t offset, UIGameToast* toast, int32_t i) {
  PATCHABLE_VOID(MoveToast, offset, toast, i);
  if (!toast || toast->IsDestroyed()) return;
  engine::GameObject* object = toast->gameObject();
  // The target counts from the area's origin, not from where the toast is now, so a slide cut
  // short by the next toast still ends in the right slot.
  engine::Tweens::Kill(object);
  MoveLinear(object, {0, static_cast<float>(offset * i), 0}, _moveDuration);
}

UIGameToast* UIGameToastController::CreateToast(GameToastDataPtr data) {
  PATCHABLE(CreateToast, data);
  if (!data) return nullptr;
  UIGameToast* toast = GameHelper::CreateChild<UIGameToast>(gameObject(), Template.Get());
  if (!toast) return nullptr;
  // A record without a positive lifetime takes the area's Duration before it is handed to the
  // toast.
  if (data->LifeTime <= 0) data->LifeTime = Duration;
  toast->SetData(data, IsFadeOut);
  return toast;
}

UIGameToast* UIGameToastController::CreateToast(GameToastDataPtr data, int32_t offset) {
  PATCHABLE(CreateToast/2, data, offset);
  UIGameToast* toast = CreateToast(std::move(data));
  if (!toast) return nullptr;
  engine::GameObject* object = toast->gameObject();
  engine::Tweens::Kill(object);
  // The resting place is read before the toast is put at its start, or the slide would end where
  // it began.
  const engine::Vector3 place = object->LocalPosition();
  object->SetLocalPosition({0, static_cast<float>(-offset), 0});
  MoveLinear(object, place, _moveDuration);
  return toast;
}

void UIGameToastController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  _toastControllers.Add(this);
  // The server's toasts reach every area through one handler, made again on each enable
  // (the root store may have been made anew meanwhile).
  Store* root = Store::Root();
  // Clearing the shared key first keeps one handler however many areas are enabled; AddToast
  // already reaches all of them.
  root->Unregister(&_toastControllers);
  root->Register(&_toastControllers, CommandController::TOASTED, [](Store*, ObserverCallbackEventArgs& e) {
    JsonObjectPtr toast = e.Context.Object();
    AddToast(std::make_shared<GameToastData>(JsonUtil::Get<std::string>(toast, "type"),
                                             JsonUtil::Get<float>(toast, "duration"),
                                             JsonUtil::Get<std::string>(toast, "content")));
  });
}

void UIGameToastController::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  _toastControllers.Remove(this);
  // The handler goes with the last area, not with the first to be disabled, since the others still
  // depend on it.
  if (_toastControllers.Empty()) Store::Root()->Unregister(&_toastControllers);
}

}  // namespace qemo
