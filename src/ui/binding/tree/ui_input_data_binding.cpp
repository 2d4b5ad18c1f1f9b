/*
 * Links an input field with one value of the data source in both directions. RefreshData puts the
 * value's text form into the field; OnValueChange parses the field's text by ValueType, writes it
 * back and then runs the submit step. SetUp and TearDown attach and detach the field through
 * WriteBackBinder, after the base class has done its part.
 */
#include "ui/binding/tree/ui_input_data_binding.h"

#include <stdexcept>
#include <string>

#include "core/decimal.h"
#include "core/patch_slot.h"
#include "ui/binding/tree/change_submit.h"
#include "ui/binding/tree/data_value.h"
#include "ui/binding/tree/write_back_binder.h"

#define PATCH_CLASS UIInputDataBinding

namespace qemo {

ENGINE_CLASS(UIInputDataBinding, BaseDataBinding, "Qemo.UIInputDataBinding");

UIInputDataBinding::~UIInputDataBinding() = default;

void UIInputDataBinding::Bind(engine::ClassBinder<UIInputDataBinding>& c) {
  c.Field("UpdateSourceData", &UIInputDataBinding::UpdateSourceData)
      .Field("ValueType", &UIInputDataBinding::ValueType)
      .Field("OnChangeDataSubmit", &UIInputDataBinding::OnChangeDataSubmit)
      .Field("SubmitTarget", &UIInputDataBinding::SubmitTarget)
      .Method("OnValueChange", &UIInputDataBinding::OnValueChange);
}

void UIInputDataBinding::SetUp() {
  PATCHABLE_VOID(SetUp);
  BaseDataBinding::SetUp();
  WriteBackBinder::Attach(*this, input, "input field");
}

void UIInputDataBinding::TearDown() {
  PATCHABLE_VOID(TearDown);
  BaseDataBinding::TearDown();
  WriteBackBinder::Detach(*this, input);
}

void UIInputDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  engine::InputField* field = input.Get();
  if (!field) return;
  field->SetValue(DataValue::ToText(ReadValue()));
}

void UIInputDataBinding::OnValueChange() {
  PATCHABLE_VOID(OnValueChange);
  engine::InputField* field = input.Get();
  if (!field) return;
  if (UpdateSourceData) {
    const std::string t(TrimBlanks(field->Value()));
    // There is no return after this write, so the switch still runs on the empty text: Int writes
    // null and then "", while Long leaves the null standing.
    if (t.empty()) WriteBackBinder::Write(*this, JsonValue());
    switch (ValueType) {
      case DataValueType::Bool: {
        bool value = false;
        try {
          // ToBool raises for a text that is no boolean, and the empty catch keeps value at false,
          // so a half-typed "tru" writes false.
          value = DataValue::ToBool(JsonValue(t));
        } catch (const std::invalid_argument&) {
        }
        WriteBackBinder::Write(*this, JsonValue(value));
        break;
      }
      case DataValueType::Float: {
        float value = 0;
        // A text such as "1e" is kept as a string, so readers of this key must expect either a
        // float or a text.
        WriteBackBinder::Write(*this, DataValue::ParseFloat(t, value) ? JsonValue(value) : JsonValue(t));
        break;
      }
      case DataValueType::Int: {
        const auto value = ParseInt32(t);
        WriteBackBinder::Write(*this, value ? JsonValue(*value) : JsonValue(t));
        break;
      }
      case DataValueType::String:
        WriteBackBinder::Write(*this, JsonValue(t));
        break;
      case DataValueType::Long:
        break;
    }
  }
  // Runs after the write, and also when UpdateSourceData is off.
  ChangeSubmit::After(*this, OnChangeDataSubmit, SubmitTarget);
}

}  // namespace qemo
