/*
 * Corrects the object's scale for the screen's aspect on each size change. Awake keeps the UI root
 * and the starting scale and subscribes; ChangeScale works from that starting scale each time, so
 * repeated resizes do not add up. OnDestroy cancels the subscription, whose handler captures this.
 */
#include "ui/windows/adaptation/ui_scale_controller.h"

#include <algorithm>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/screen.h"

#define PATCH_CLASS UIScaleController

namespace qemo {

UIScaleController::~UIScaleController() = default;

void UIScaleController::Bind(engine::ClassBinder<UIScaleController>& c) {
  c.Field("w", &UIScaleController::w).Method("ChangeScale", &UIScaleController::ChangeScale);
}

void UIScaleController::Awake() {
  PATCHABLE_VOID(Awake);
  _root = engine::UIRoot::For(*gameObject());
  _startScale = gameObject()->LocalScale();
  subscription_ = engine::Screen::SubscribeSizeChanged([this](int, int) { ChangeScale(); });
}

void UIScaleController::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  engine::Screen::UnsubscribeSizeChanged(subscription_);
  subscription_ = 0;
}

void UIScaleController::ChangeScale() {
  PATCHABLE_VOID(ChangeScale);
  const engine::UIRoot* root = _root.Get();
  if (!root || IsDestroyed()) return;
  const auto screenWidth = static_cast<float>(engine::Screen::Width());
  const auto screenHeight = static_cast<float>(engine::Screen::Height());
  // At least 1, because both design sizes are used as divisors below.
  const auto designWidth = static_cast<float>(std::max(root->ManualWidth(), 1));
  const auto designHeight = static_cast<float>(std::max(root->ManualHeight(), 1));
  engine::Vector3 scale = _startScale;
  // For a 1280x720 design on a 1600x720 screen the factor is 1.25 * 1 = 1.25. The fit-width factor
  // below is its inverse, 0.8, so the two cancel out when both apply.
  if (root->FitHeight()) scale = scale * ((screenWidth / designWidth) * (designHeight / screenHeight));
  if (root->FitWidth() && w) scale = scale * ((screenHeight / designHeight) * (designWidth / screenWidth));
  gameObject()->SetLocalScale(scale);
}

}  // namespace qemo
