/*
 * Keeps a label's text in step with one store value. Enabling the component watches Key; each
 * value then passes through the inherited SetToTarget and its result goes to the label. An empty
 * Key watches nothing.
 */
#include "ui/binding/store/ui_store_label_setter.h"

#include "core/data_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"

#define PATCH_CLASS UIStoreLabelSetter

namespace qemo {

ENGINE_CLASS(UIStoreLabelSetter, UIStoreSetter, "Qemo.UIStoreLabelSetter");

UIStoreLabelSetter::~UIStoreLabelSetter() = default;

void UIStoreLabelSetter::Bind(engine::ClassBinder<UIStoreLabelSetter>& c) {
  c.Field("Key", &UIStoreLabelSetter::Key).Method("OnTitleUpdated", &UIStoreLabelSetter::OnTitleUpdated);
}

void UIStoreLabelSetter::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (Key.empty()) return;
  Watch(Key, "OnTitleUpdated", [this](const JsonValue& value) { OnTitleUpdated(value); });
}

// Replaces the base's pass-through: without it, a number with no convertors would fail the text
// check in SetToTarget.
JsonValue UIStoreLabelSetter::DefaultConvert(const JsonValue& source) {
  PATCHABLE(DefaultConvert, source);
  return JsonValue(DataUtil::ToText(source));
}

void UIStoreLabelSetter::OnTitleUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnTitleUpdated, value);
  if (value.IsNull()) return;
  std::string text = SetToTarget(value);
  if (engine::Label* target = Label()) target->SetText(std::move(text));
}

engine::Label* UIStoreLabelSetter::Label() {
  PATCHABLE(Label);
  if (!labelLooked) {
    // Set before the lookup, so a miss is remembered too: a label added later is not found.
    labelLooked = true;
    label = gameObject()->GetComponent<engine::Label>();
  }
  return label.Get();
}

}  // namespace qemo
