/*
 * Subscribes to the toggle on its own object in Start and copies that toggle's value to the active
 * flag of its targets on each change. Start itself sets no target.
 */
#include "ui/windows/behaviours/ui_set_active_toggle.h"

#include "core/patch_slot.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS UISetActiveToggle

namespace qemo {

void UISetActiveToggle::Bind(engine::ClassBinder<UISetActiveToggle>& c) {
  c.Field("IsArray", &UISetActiveToggle::IsArray)
      .Field("Target", &UISetActiveToggle::Target)
      .Field("Targets", &UISetActiveToggle::Targets)
      .Method("SetTargetActive", &UISetActiveToggle::SetTargetActive);
}

engine::Toggle* UISetActiveToggle::Toggle() {
  PATCHABLE(Toggle);
  // The flag, not the handle, marks the lookup as done, so an object without a toggle is searched
  // only once and a toggle added later is not found.
  if (!_toggleLooked) {
    _toggleLooked = true;
    _toggle = gameObject() ? gameObject()->GetComponent<engine::Toggle>() : nullptr;
  }
  return _toggle.Get();
}

void UISetActiveToggle::Start() {
  PATCHABLE_VOID(Start);
  engine::Toggle* toggle = Toggle();
  if (!toggle) {
    engine::Log::Error("UISetActiveToggle: " + Describe() + " has no toggle on its object");
    return;
  }
  // The listener is given by name, which has to match the method name used in Bind.
  toggle->AddOnChange(this, "SetTargetActive");
}

void UISetActiveToggle::SetTargetActive() {
  PATCHABLE_VOID(SetTargetActive);
  engine::Toggle* toggle = Toggle();
  if (!toggle) return;
  const bool on = toggle->Value();
  // The two fields exclude each other: Targets is ignored while IsArray is false, and Target while
  // it is true.
  if (!IsArray) {
    if (engine::GameObject* target = Target.Get()) target->SetActive(on);
    return;
  }
  for (const ActiveTargetEntry& entry : Targets) {
    if (engine::GameObject* target = entry.target.Get()) target->SetActive(on);
  }
}

}  // namespace qemo
