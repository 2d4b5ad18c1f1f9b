/*
 * Runs a store method on click, then blocks further clicks for a while by disabling the object's
 * box collider.
 */
#include "ui/binding/store/ui_store_button.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine_patch.h"
#include "engine/widgets/box_collider.h"

#define PATCH_CLASS UIStoreButton

namespace qemo {

ENGINE_CLASS(UIStoreButton, UIStoreComponent, "Qemo.UIStoreButton");

UIStoreButton::~UIStoreButton() = default;

void UIStoreButton::Bind(engine::ClassBinder<UIStoreButton>& c) {
  c.Field("MethodName", &UIStoreButton::MethodName)
      .Field("CD", &UIStoreButton::CD)
      .Method("OnClick", &UIStoreButton::OnClick)
      .Method("CoolDown", &UIStoreButton::CoolDown);
}

void UIStoreButton::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (auto* collider = gameObject()->GetComponent<engine::BoxCollider>()) collider->SetEnabled(true);
}

void UIStoreButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  // An empty MethodName skips the call, but the cool-down still runs.
  if (!MethodName.empty()) Do(MethodName);
  StartRoutine(CoolDown());
}

engine::Routine UIStoreButton::CoolDown() {
  PATCHABLE_ROUTINE(CoolDown);
  // Held as a handle because the collider may be destroyed during the wait; it is tested again
  // before being switched back on.
  engine::Handle<engine::BoxCollider> collider = gameObject()->GetComponent<engine::BoxCollider>();
  if (!collider) co_return;
  collider->SetEnabled(false);
  co_await engine::WaitSeconds(CD);
  if (collider) collider->SetEnabled(true);
}

}  // namespace qemo
