// The bindings of the toolkit's input widgets: a button submits to the window's logic; an
// input field, a slider and a toggle show the value at FinalKey and write the player's
// changes back into the source's data (each write refreshes the tree), then submit the
// change to the logic when OnChangeDataSubmit is set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/input_field.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/toggle.h"
#include "ui/binding/base_data_binding.h"
#include "ui/binding/data_behaviour.h"
#include "ui/binding/data_value.h"

#define PATCH_CLASS WriteBackBinder

namespace qemo {

// What the input, slider and toggle bindings share: the widget on the binding's own object
// reports each change to the binding's "OnValueChange", which writes it back.
class WriteBackBinder {
 public:
  static constexpr const char* ON_VALUE_CHANGE = "OnValueChange";

  // The widget of that kind on the binding's object, kept in widget; without one, an error
  // line naming the kind.
  template <class W>
  static void Attach(BaseDataBinding& binding, engine::Handle<W>& widget, const char* kind) {
    PATCH_TEMPLATE(W);
    PATCHABLE_STATIC_VOID(Attach, &binding, widget, kind);
    widget = binding.gameObject()->GetComponent<W>();
    if (W* w = widget.Get()) {
      w->AddOnChange(&binding, ON_VALUE_CHANGE);
    } else {
      engine::Log::Error(binding.Describe() + ": no " + kind + " on its object");
    }
  }
  template <class W>
  static void Detach(BaseDataBinding& binding, const engine::Handle<W>& widget) {
    PATCH_TEMPLATE(W);
    PATCHABLE_STATIC_VOID(Detach, &binding, widget);
    if (W* w = widget.Get()) w->RemoveOnChange(&binding, ON_VALUE_CHANGE);
  }
};

class UIButtonDataBinding : public BaseDataBinding {
 public:
  ~UIButtonDataBinding() override;
  static void Bind(engine::ClassBinder<UIButtonDataBinding>& c);

  // SubmitData(name of the clicked object, FinalKey) on dataBehaviour.
  void OnButtonClicked(engine::GameObject* clicked);

  engine::Handle<DataBehaviour> dataBehaviour;

 protected:
  void SetUp() override;
  void TearDown() override;
  JsonKeyType KeyFilter() const override { return JsonKeyType::ALL; }

 private:
  engine::Handle<engine::Button> button;
};

class UIInputDataBinding : public BaseDataBinding {
 public:
  ~UIInputDataBinding() override;
  static void Bind(engine::ClassBinder<UIInputDataBinding>& c);

  // The text form of the value, or "" without one.
  void RefreshData() override;
  // The trimmed text written by ValueType (null first for an empty text): Bool as a
  // boolean (false when it is none), Float and Int parsed (the text when they do not
  // parse), String as it is, Long not at all.
  void OnValueChange();

  bool UpdateSourceData = true;
  DataValueType ValueType = DataValueType::String;
  bool OnChangeDataSubmit = false;
  engine::Handle<DataBehaviour> SubmitTarget;

 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  engine::Handle<engine::InputField> input;
};

class UISliderDataBinding : public BaseDataBinding {
 public:
  ~UISliderDataBinding() override;
  static void Bind(engine::ClassBinder<UISliderDataBinding>& c);

  // A present value must be a 32-bit float (another kind is logged and changes nothing).
  void RefreshData() override;
  void OnValueChange();

  bool UpdateSourceData = true;
  bool OnChangeDataSubmit = false;
  engine::Handle<DataBehaviour> SubmitTarget;

 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  engine::Handle<engine::Slider> slider;
};

class UIToggleDataBinding : public BaseDataBinding {
 public:
  ~UIToggleDataBinding() override;
  static void Bind(engine::ClassBinder<UIToggleDataBinding>& c);

  // On when the value, read by ValueType, is the true value of that type (Bool: the value
  // itself); a change of state runs the toggle's callbacks, the write-back among them.
  void RefreshData() override;
  // Bool writes the state, the other types their true or false value.
  void OnValueChange();

  DataValueType ValueType = DataValueType::Bool;
  int32_t TrueValueInt = 0;
  int32_t FalseValueInt = 0;
  int64_t TrueValueLong = 0;
  int64_t FalseValueLong = 0;
  float TrueValueFloat = 0;
  float FalseValueFloat = 0;
  std::string TrueValueString;
  std::string FalseValueString;
  bool UpdateSourceData = true;
  bool OnChangeDataSubmit = false;
  engine::Handle<DataBehaviour> SubmitTarget;

 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  engine::Handle<engine::Toggle> toggle;
};

}  // namespace qemo

#undef PATCH_CLASS
