// A slider's binding: shows the value at FinalKey and writes the player's changes back
// into the source's data, then submits the change when OnChangeDataSubmit is set.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/object.h"
#include "engine/widgets/slider.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/data_behaviour.h"

namespace qemo {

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

}  // namespace qemo
