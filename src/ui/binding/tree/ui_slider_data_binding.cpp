/*
 * Links a slider with one float of the data source. RefreshData moves the slider to the value, and
 * OnValueChange writes the slider's position back and then runs the submit step. WriteBackBinder
 * attaches the slider in SetUp and detaches it in TearDown.
 */
#include "ui/binding/tree/ui_slider_data_binding.h"

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "ui/binding/tree/change_submit.h"
#include "ui/binding/tree/write_back_binder.h"

#define PATCH_CLASS UISliderDataBinding

namespace qemo {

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
  // Missing data or a null value leaves the slider where it stands, without a log line.
  if (value.IsNull()) return;
  // The kind must be exactly Float: If<float> does not convert, so an integer 1 or a double 0.5 is
  // logged and the slider stays put.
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
  // With UpdateSourceData off the data keep their old value, but the submit step below still runs.
  if (UpdateSourceData) WriteBackBinder::Write(*this, JsonValue(s->Value()));
  ChangeSubmit::After(*this, OnChangeDataSubmit, SubmitTarget);
}

}  // namespace qemo
