/*
 * Puts one toggle and its typed values behind a small interface that a group can read and switch.
 * Value and SetValue both go through Toggle(), which finds and keeps the component, and OnEnable
 * supplies a caption label when none was assigned.
 */
#include "ui/windows/behaviours/ui_target_value.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "ui/windows/behaviours/ui_target_value_group.h"

#define PATCH_CLASS UITargetValue

namespace qemo {

UITargetValue::~UITargetValue() = default;

void UITargetValue::Bind(engine::ClassBinder<UITargetValue>& c) {
  c.Field("Group", &UITargetValue::Group)
      .Field("IntValue", &UITargetValue::IntValue)
      .Field("StringValue", &UITargetValue::StringValue)
      .Field("FloatValue", &UITargetValue::FloatValue)
      .Field("Label", &UITargetValue::Label)
      .Method("SetLabel", &UITargetValue::SetLabel);
}

bool UITargetValue::Value() {
  PATCHABLE(Value);
  engine::Toggle* toggle = Toggle();
  return toggle && toggle->Value();
}

void UITargetValue::SetValue(bool value) {
  PATCHABLE_VOID(SetValue, value);
  if (engine::Toggle* toggle = Toggle()) toggle->Set(value, true);
}

engine::Toggle* UITargetValue::Toggle() {
  PATCHABLE(Toggle);
  // The search repeats for as long as the handle is empty, so a toggle added after the first call
  // is still found.
  if (!_toggle && gameObject()) _toggle = gameObject()->GetComponent<engine::Toggle>();
  return _toggle.Get();
}

void UITargetValue::SetLabel(const std::string& context) {
  PATCHABLE_VOID(SetLabel, context);
  if (engine::Label* label = Label.Get()) label->SetText(context);
}

void UITargetValue::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // An assigned label wins, and one found earlier is kept when the object is enabled again.
  if (Label) return;
  // The children turn active in the hierarchy only after this object's OnEnable, so they
  // are searched as authored: the first label with no inactive object on the way.
  for (engine::Label* label : gameObject()->GetComponentsInChildren<engine::Label>(true)) {
    // Climbs from the label until it meets this object or an inactive one. With the label on B, B
    // under A and A under this object, an inactive A stops the climb at A, so the label is passed
    // over. This object's own active flag is not tested.
    const engine::GameObject* object = label->gameObject();
    while (object != gameObject() && object->ActiveSelf()) object = object->Parent();
    if (object == gameObject()) {
      Label = label;
      return;
    }
  }
}

}  // namespace qemo
