/*
 * Keeps a toggle and one bound value in step, in both directions. RefreshData turns the value into
 * on or off by ValueType, and OnValueChange turns the state back into a value of that type. Each
 * direction can set off the other, since a write refreshes the tree and a changed toggle runs its
 * callbacks; the comparison before Set ends that circle.
 */
#include "ui/binding/tree/ui_toggle_data_binding.h"

#include <stdexcept>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "ui/binding/tree/change_submit.h"
#include "ui/binding/tree/data_value.h"
#include "ui/binding/tree/write_back_binder.h"

#define PATCH_CLASS UIToggleDataBinding

namespace qemo {

ENGINE_CLASS(UIToggleDataBinding, BaseDataBinding, "Qemo.UIToggleDataBinding");

UIToggleDataBinding::~UIToggleDataBinding() = default;

void UIToggleDataBinding::Bind(engine::ClassBinder<UIToggleDataBinding>& c) {
  // The true and false value of the chosen type have to differ. With both ints at their default 0,
  // switching off writes 0, which the next refresh reads as on again.
  c.Field("ValueType", &UIToggleDataBinding::ValueType)
      .Field("TrueValueInt", &UIToggleDataBinding::TrueValueInt)
      .Field("FalseValueInt", &UIToggleDataBinding::FalseValueInt)
      .Field("TrueValueLong", &UIToggleDataBinding::TrueValueLong)
      .Field("FalseValueLong", &UIToggleDataBinding::FalseValueLong)
      .Field("TrueValueFloat", &UIToggleDataBinding::TrueValueFloat)
      .Field("FalseValueFloat", &UIToggleDataBinding::FalseValueFloat)
      .Field("TrueValueString", &UIToggleDataBinding::TrueValueString)
      .Field("FalseValueString", &UIToggleDataBinding::FalseValueString)
      .Field("UpdateSourceData", &UIToggleDataBinding::UpdateSourceData)
      .Field("OnChangeDataSubmit", &UIToggleDataBinding::OnChangeDataSubmit)
      .Field("SubmitTarget", &UIToggleDataBinding::SubmitTarget)
      .Method("OnValueChange", &UIToggleDataBinding::OnValueChange);
}

void UIToggleDataBinding::SetUp() {
  PATCHABLE_VOID(SetUp);
  BaseDataBinding::SetUp();
  WriteBackBinder::Attach(*this, toggle, "toggle");
}

void UIToggleDataBinding::TearDown() {
  PATCHABLE_VOID(TearDown);
  BaseDataBinding::TearDown();
  WriteBackBinder::Detach(*this, toggle);
}

void UIToggleDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  engine::Toggle* t = toggle.Get();
  if (!t) return;
  const JsonValue value = ReadValue();
  bool on = false;
  // A null value skips the conversion and shows as off, whatever the type.
  if (!value.IsNull()) {
    try {
      switch (ValueType) {
        case DataValueType::Bool: on = DataValue::ToBool(value); break;
        case DataValueType::Float: on = DataValue::ToFloat(value) == TrueValueFloat; break;
        case DataValueType::Int: on = DataValue::ToInt32(value) == TrueValueInt; break;
        case DataValueType::Long: on = DataValue::ToInt64(value) == TrueValueLong; break;
        case DataValueType::String: on = DataValue::ToText(value) == TrueValueString; break;
      }
    } catch (const std::invalid_argument& e) {
      // A value that does not convert leaves the toggle as it is, so no callback runs and the data
      // is not overwritten.
      engine::Log::Error(Describe() + ": " + e.what());
      return;
    }
  }
  // A value that is neither of the two counts as off. With 1 for true and 0 for false, a 5
  // switches a lit toggle off, and the write-back then replaces the 5 by 0; a toggle already off
  // leaves the 5 alone.
  if (on != t->Value()) t->Set(on, true);
}

void UIToggleDataBinding::OnValueChange() {
  PATCHABLE_VOID(OnValueChange);
  engine::Toggle* t = toggle.Get();
  if (!t) return;
  if (UpdateSourceData) {
    const bool on = t->Value();
    switch (ValueType) {
      case DataValueType::Bool: WriteBackBinder::Write(*this, JsonValue(on)); break;
      case DataValueType::Float: WriteBackBinder::Write(*this, JsonValue(on ? TrueValueFloat : FalseValueFloat)); break;
      case DataValueType::Int: WriteBackBinder::Write(*this, JsonValue(on ? TrueValueInt : FalseValueInt)); break;
      case DataValueType::Long: WriteBackBinder::Write(*this, JsonValue(on ? TrueValueLong : FalseValueLong)); break;
      case DataValueType::String: WriteBackBinder::Write(*this, JsonValue(on ? TrueValueString : FalseValueString)); break;
    }
  }
  ChangeSubmit::After(*this, OnChangeDataSubmit, SubmitTarget);
}

}  // namespace qemo
