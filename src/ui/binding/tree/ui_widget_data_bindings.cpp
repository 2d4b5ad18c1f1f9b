/*
 * Connects buttons, input fields, sliders and toggles with values in the binding tree. SetUp hooks
 * the widget's callback to the binding and TearDown removes it. RefreshData carries the value to
 * the widget. OnValueChange goes the other way: it writes the widget's state through the binding's
 * source if UpdateSourceData is set, then calls ChangeSubmit::After. The write has to come first
 * so that the submit finds the new data. A button has no value to write and goes straight to its
 * DataBehaviour.
 */
#include "ui/binding/tree/ui_widget_data_bindings.h"

#include <exception>

#include "core/decimal.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "ui/binding/tree/data_source.h"

namespace qemo {

#define PATCH_CLASS ChangeSubmit

void ChangeSubmit::After(BaseDataBinding& binding, bool enabled, engine::Handle<DataBehaviour>& target) {
  PATCHABLE_STATIC_VOID(After, &binding, enabled, target);
  if (!enabled) return;
  // target refers to the binding's own SubmitTarget, so a behaviour found among the parents is
  // kept for later changes. If none is found, the search runs again on the next change and nothing
  // is submitted.
  if (!target) target = binding.gameObject()->GetComponentInParent<DataBehaviour>();
  if (DataBehaviour* behaviour = target.Get()) behaviour->SubmitData(binding.gameObject()->Name(), binding.FinalKey());
}

namespace {

// Writes at the binding's key through its source (which refreshes the tree).
void Write(BaseDataBinding& binding, JsonValue value) {
  // Without a source the value is dropped silently; callers still go on to the submit.
  if (DataSource* source = binding.Source()) source->UpdateData(binding.FinalKey(), std::move(value));
}

}  // namespace

#undef PATCH_CLASS
#define PATCH_CLASS UIButtonDataBinding

ENGINE_CLASS(UIButtonDataBinding, BaseDataBinding, "Qemo.UIButtonDataBinding");

UIButtonDataBinding::~UIButtonDataBinding() = default;

void UIButtonDataBinding::Bind(engine::ClassBinder<UIButtonDataBinding>& c) {
  c.Field("dataBehaviour", &UIButtonDataBinding::dataBehaviour)
      .Method("OnButtonClicked", &UIButtonDataBinding::OnButtonClicked);
}

void UIButtonDataBinding::SetUp() {
  PATCHABLE_VOID(SetUp);
  BaseDataBinding::SetUp();
  button = gameObject()->GetComponent<engine::Button>();
  // The name passed here is the one Bind registers for the method.
  if (engine::Button* b = button.Get()) b->AddOnClick(this, "OnButtonClicked");
}

void UIButtonDataBinding::TearDown() {
  PATCHABLE_VOID(TearDown);
  BaseDataBinding::TearDown();
  if (engine::Button* b = button.Get()) {
    // Removes by target, not by method name, so every click delegate that refers to this binding
    // goes, including one that was not added by SetUp.
    std::erase_if(b->OnClickTargets(), [this](const engine::EventDelegate& d) { return d.target.Refers(this); });
  }
}

void UIButtonDataBinding::OnButtonClicked(engine::GameObject* clicked) {
  PATCHABLE_VOID(OnButtonClicked, clicked);
  // A call without a clicked object submits under the binding's own name.
  if (!clicked) clicked = gameObject();
  // Uses the assigned behaviour alone; unlike ChangeSubmit::After, no parent is searched when the
  // handle is empty.
  if (DataBehaviour* behaviour = dataBehaviour.Get()) behaviour->SubmitData(clicked->Name(), FinalKey());
}

#undef PATCH_CLASS
#define PATCH_CLASS UIInputDataBinding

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
    // Blanks around the text are not stored: " 7 " is handled as "7".
    const std::string t(TrimBlanks(field->Value()));
    if (t.empty()) Write(*this, JsonValue());
    switch (ValueType) {
      case DataValueType::Bool: {
        bool value = false;
        try {
          // Text that is no boolean counts as false and is not logged, since half-typed input is
          // normal here.
          value = DataValue::ToBool(JsonValue(t));
        } catch (const std::invalid_argument&) {
        }
        Write(*this, JsonValue(value));
        break;
      }
      case DataValueType::Float: {
        float value = 0;
        // Text that does not parse is stored as the string itself, so what was typed is not lost.
        // Readers of this key have to expect either a float or a string.
        Write(*this, DataValue::ParseFloat(t, value) ? JsonValue(value) : JsonValue(t));
        break;
      }
      case DataValueType::Int: {
        const auto value = ParseInt32(t);
        // Same rule as for Float: "12" is stored as the number 12, "abc" as the string "abc".
        Write(*this, value ? JsonValue(*value) : JsonValue(t));
        break;
      }
      case DataValueType::String:
        Write(*this, JsonValue(t));
        break;
      case DataValueType::Long:
        break;
    }
  }
  ChangeSubmit::After(*this, OnChangeDataSubmit, SubmitTarget);
}

#undef PATCH_CLASS
#define PATCH_CLASS UISliderDataBinding

ENGINE_CLASS(UISliderDataBinding, BaseDataBinding, "Qemo.UISliderDataBinding");

UISliderDataBinding::~UISliderDataBinding() = default;

void UISliderDataBinding::Bind(engine::ClassBinder<UISliderDataBinding>& c) {
  c.Field("UpdateSourceData", &UISliderDataBinding::UpdateSourceData)
      .Field("OnChangeDataSubmit", &UISliderDataBinding::OnChangeDataSubmit)
      .Field("SubmitTarget", &UISliderDataBinding::SubmitTarget)
      .Method("OnValueChange", &UISliderDataBinding::OnValueChange);
}

void UISliderDataBinding::SetUp() {
  PATCHABLE_VOID(SetUp);
  BaseDataBinding::SetUp();
  // Attach receives the handle to fill in; the other methods do nothing while it is empty.
  WriteBackBinder::Attach(*this, slider, "slider");
}

void UISliderDataBinding::TearDown() {
  PATCHABLE_VOID(TearDown);
  BaseDataBinding::TearDown();
  WriteBackBinder::Detach(*this, slider);
}

void UISliderDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  engine::Slider* s = slider.Get();
  if (!s || !HasData()) return;
  const JsonValue value = ReadValue();
  // Without data or with null the slider stays where it is, whereas the toggle binding below shows
  // null as off.
  if (value.IsNull()) return;
  // Only a value held as a float is taken, with no conversion: a whole number 1 or a double 0.5
  // goes to the log and the slider keeps its position.
  if (const float* f = value.If<float>()) {
    s->SetValue(*f);
  } else {
    engine::Log::Error(Describe() + ": the slider value " + WriteJson(value) + " is no 32-bit float");
  }
}

void UISliderDataBinding::OnValueChange() {
  PATCHABLE_VOID(OnValueChange);
  engine::Slider* s = slider.Get();
  if (!s) return;
  if (UpdateSourceData) Write(*this, JsonValue(s->Value()));
  ChangeSubmit::After(*this, OnChangeDataSubmit, SubmitTarget);
}

#undef PATCH_CLASS
#define PATCH_CLASS UIToggleDataBinding

ENGINE_CLASS(UIToggleDataBinding, BaseDataBinding, "Qemo.UIToggleDataBinding");

UIToggleDataBinding::~UIToggleDataBinding() = default;

void UIToggleDataBinding::Bind(engine::ClassBinder<UIToggleDataBinding>& c) {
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
  // Attach and the Detach in TearDown form a pair; without the second, the toggle could go on
  // calling a binding that has been torn down.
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
  if (!value.IsNull()) {
    try {
      // The value is converted to the configured type before comparing, so its stored kind may
      // differ from ValueType. The Float case compares exactly, without a tolerance, so
      // TrueValueFloat must be the very number the data holds.
      switch (ValueType) {
        case DataValueType::Bool: on = DataValue::ToBool(value); break;
        case DataValueType::Float: on = DataValue::ToFloat(value) == TrueValueFloat; break;
        case DataValueType::Int: on = DataValue::ToInt32(value) == TrueValueInt; break;
        case DataValueType::Long: on = DataValue::ToInt64(value) == TrueValueLong; break;
        case DataValueType::String: on = DataValue::ToText(value) == TrueValueString; break;
      }
    } catch (const std::invalid_argument& e) {
      engine::Log::Error(Describe() + ": " + e.what());
      return;
    }
  }
  // Set is called on a real change only. It runs the callbacks, hence OnValueChange, whose write
  // refreshes the tree and leads back here; by then the states agree and the chain stops.
  if (on != t->Value()) t->Set(on, true);
}

void UIToggleDataBinding::OnValueChange() {
  PATCHABLE_VOID(OnValueChange);
  engine::Toggle* t = toggle.Get();
  if (!t) return;
  if (UpdateSourceData) {
    const bool on = t->Value();
    // Writes the exact value that RefreshData compares with: with Int and a TrueValueInt of 3,
    // switching on stores 3, which then reads back as on.
    switch (ValueType) {
      case DataValueType::Bool: Write(*this, JsonValue(on)); break;
      case DataValueType::Float: Write(*this, JsonValue(on ? TrueValueFloat : FalseValueFloat)); break;
      case DataValueType::Int: Write(*this, JsonValue(on ? TrueValueInt : FalseValueInt)); break;
      case DataValueType::Long: Write(*this, JsonValue(on ? TrueValueLong : FalseValueLong)); break;
      case DataValueType::String: Write(*this, JsonValue(on ? TrueValueString : FalseValueString)); break;
    }
  }
  // Runs even with UpdateSourceData off, so a toggle can report a change without touching the
  // data.
  ChangeSubmit::After(*this, OnChangeDataSubmit, SubmitTarget);
}

}  // namespace qemo
