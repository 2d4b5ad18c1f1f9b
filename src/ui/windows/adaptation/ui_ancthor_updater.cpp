/*
 * Enables the run-once anchors again on each screen size change, under every root of the runtime
 * and not just below its own object. Awake subscribes and keeps the id that OnDestroy needs to
 * cancel.
 */
#include "ui/windows/adaptation/ui_ancthor_updater.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/screen.h"
#include "engine/widgets/anchor.h"

#define PATCH_CLASS UIAncthorUpdater

namespace qemo {

UIAncthorUpdater::~UIAncthorUpdater() = default;

void UIAncthorUpdater::Bind(engine::ClassBinder<UIAncthorUpdater>& c) {
  c.Method("OnUpdateAnchor", &UIAncthorUpdater::OnUpdateAnchor);
}

void UIAncthorUpdater::Awake() {
  PATCHABLE_VOID(Awake);
  subscription_ = engine::Screen::SubscribeSizeChanged([this](int, int) { OnUpdateAnchor(); });
}

void UIAncthorUpdater::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  // The handler captures this, so it must not outlive the component.
  engine::Screen::UnsubscribeSizeChanged(subscription_);
  subscription_ = 0;
}

void UIAncthorUpdater::OnUpdateAnchor() {
  PATCHABLE_VOID(OnUpdateAnchor);
  if (!gameObject()) return;
  for (engine::GameObject* root : gameObject()->runtime().Roots()) {
    for (engine::Anchor* anchor : root->GetComponentsInChildren<engine::Anchor>()) {
      // Other anchors are skipped, so one that was disabled for another reason stays disabled.
      if (anchor->RunOnlyOnce()) anchor->SetEnabled(true);
    }
  }
}

}  // namespace qemo
