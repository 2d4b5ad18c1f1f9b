#include "engine/widgets/input_field.h"

#include <utility>

#include "engine/runtime/game_object.h"
#include "engine/runtime/messages.h"

namespace qemo::engine {

ENGINE_CLASS(InputField, Component, "Engine.InputField");

InputField::~InputField() = default;

void InputField::Bind(ClassBinder<InputField>& c) {
  c.Field("value", &InputField::value_)
      .Field("label", &InputField::label_)
      .Field("onSubmit", &InputField::onSubmit_)
      .Method("Submit", &InputField::Submit);
}

void InputField::SetValue(std::string value) {
  value_ = std::move(value);
  Show();
}

void InputField::SetLabel(Label* label) {
  label_ = label;
  Show();
}

void InputField::Submit() {
  if (!IsActiveAndEnabled()) return;
  ExecuteAll(onSubmit_);
  if (GameObject* object = gameObject(); object && !object->IsDestroyed()) {
    SendMessage(object, "OnSubmit", Argument(value_), false);
  }
}

void InputField::Show() {
  if (Label* label = label_.Get()) label->SetText(value_);
}

}  // namespace qemo::engine
