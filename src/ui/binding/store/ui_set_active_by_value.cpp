/*
 * Shows a target while a watched number lies in a range, with a separate hide switch on top. The
 * value's outcome is kept apart from the switch, so either can change without losing the other.
 */
#include "ui/binding/store/ui_set_active_by_value.h"

#include "core/patch_slot.h"

#define PATCH_CLASS UISetActiveByValue

namespace qemo {

ENGINE_CLASS(UISetActiveByValue, UIStoreComponent, "Qemo.UISetActiveByValue");

UISetActiveByValue::~UISetActiveByValue() = default;

void UISetActiveByValue::Bind(engine::ClassBinder<UISetActiveByValue>& c) {
  c.Field("Key", &UISetActiveByValue::Key)
      .Field("Min", &UISetActiveByValue::Min)
      .Field("Max", &UISetActiveByValue::Max)
      .Field("DefaultHide", &UISetActiveByValue::DefaultHide)
      .Field("Target", &UISetActiveByValue::Target)
      .Method("OnUpdated", &UISetActiveByValue::OnUpdated)
      .Method("SetHide", &UISetActiveByValue::SetHide);
}

void UISetActiveByValue::Start() { PATCHABLE_VOID(Start); }

void UISetActiveByValue::Update() { PATCHABLE_VOID(Update); }

void UISetActiveByValue::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (Key.empty()) return;
  Watch(Key, "OnUpdated", [this](const JsonValue& value) { OnUpdated(value); });
}

void UISetActiveByValue::OnUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnUpdated, value);
  if (value.IsNull()) {
    SetTargetActive(!DefaultHide);
    return;
  }
  float number = 0;
  // Integers are compared as floats, which hold whole numbers exactly only up to 16777216.
  if (const int64_t* l = value.If<int64_t>()) number = static_cast<float>(*l);
  else if (const int32_t* i = value.If<int32_t>()) number = static_cast<float>(*i);
  else if (const float* f = value.If<float>()) number = *f;
  else return;
  // Both bounds count as inside: with Min 1 and Max 3, 3 shows the target and 4 hides it.
  SetTargetActive(Min <= number && number <= Max);
}

void UISetActiveByValue::SetTargetActive(bool show) {
  PATCHABLE_VOID(SetTargetActive, show);
  // Stores the outcome before the hide switch is applied, so that SetHide(false) can bring it
  // back.
  _lastShow = show;
  _shown = true;
  if (engine::GameObject* target = Target.Get()) target->SetActive(show && !_hide);
}

void UISetActiveByValue::SetHide(bool hide) {
  PATCHABLE_VOID(SetHide, hide);
  _hide = hide;
  // Before the first update there is no outcome to repeat: setting the switch hides the target at
  // once, while clearing it only affects later updates.
  if (_shown) SetTargetActive(_lastShow);
  else if (hide && Target.Get()) Target->SetActive(false);
}

}  // namespace qemo
