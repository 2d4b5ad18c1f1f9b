// A toggle's binding: shows the value at FinalKey and writes the player's changes back
// into the source's data, then submits the change when OnChangeDataSubmit is set.
#pragma once

#include <cstdint>
#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/object.h"
#include "engine/widgets/toggle.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/data_behaviour.h"
#include "ui/binding/tree/data_value.h"

namespace qemo {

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
