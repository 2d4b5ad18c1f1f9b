// An input field's binding: shows the value at FinalKey and writes the player's text back
// into the source's data, then submits the change when OnChangeDataSubmit is set.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/object.h"
#include "engine/widgets/input_field.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/data_behaviour.h"
#include "ui/binding/tree/data_value.h"

namespace qemo {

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

}  // namespace qemo
