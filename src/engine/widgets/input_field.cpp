/*
 * Holds the entry's text and carries each change outwards: SetValue stores it, refreshes the label
 * and then runs the change targets, so listeners see both already updated. Submit leaves the value
 * alone and notifies the submit targets before the object's components.
 */
#include "engine/widgets/input_field.h"

#include <utility>

#include "engine/runtime/game_object.h"
#include "engine/runtime/messages.h"

namespace qemo::engine {

void InputField::Bind(ClassBinder<InputField>& c) {
  c.Field("value", &InputField::value_)
      .Field("label", &InputField::label_)
      .Field("onSubmit", &InputField::onSubmit_)
      .Field("onChange", &InputField::onChange_)
      .Method("Submit", &InputField::Submit);
}

void InputField::SetValue(std::string value) {
  // An equal value stops here, so a listener that sets the same text again does not start another
  // round of notifications.
  if (value == value_) return;
  value_ = std::move(value);
  Show();
  ExecuteAll(onChange_);
}

void InputField::AddOnChange(Object* target, std::string method) {
  for (const EventDelegate& listener : onChange_) {
    if (listener.target.Get() == target && listener.method == method) return;
  }
  onChange_.push_back({target, std::move(method)});
}

void InputField::RemoveOnChange(const Object* target, const std::string& method) {
  std::erase_if(onChange_, [&](const EventDelegate& d) { return d.target.Refers(target) && d.method == method; });
}

void InputField::SetLabel(Label* label) {
  label_ = label;
  // A newly set label shows the current value at once.
  Show();
}

void InputField::Submit() {
  if (!IsActiveAndEnabled()) return;
  ExecuteAll(onSubmit_);
  // The submit targets have run by now and may have destroyed the object, so it is looked up and
  // checked after them.
  if (GameObject* object = gameObject(); object && !object->IsDestroyed()) {
    SendMessage(object, "OnSubmit", Argument(value_), false);
  }
}

void InputField::Show() {
  if (Label* label = label_.Get()) label->SetText(value_);
}

}  // namespace qemo::engine
