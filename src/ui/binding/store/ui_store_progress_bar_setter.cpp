/*
 * Drives a progress bar from one or two store values. Enabling the component sets up the watches;
 * each handler checks the changed value, works out a ratio and passes it to Show, which writes to
 * the bar. In TwoValue mode the changed operand comes from the callback and the other is read from
 * the store at that moment, so either change refreshes the bar.
 */
#include "ui/binding/store/ui_store_progress_bar_setter.h"

#include <string>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"

#define PATCH_CLASS UIStoreProgressBarSetter

namespace qemo {

ENGINE_CLASS(UIStoreProgressBarSetter, UIStoreComponent, "Qemo.UIStoreProgressBarSetter");

namespace {

// Strict about the kind: a value held as an integer raises an error instead of being widened.
double RequireDouble(const JsonValue& value) {
  const double* number = value.If<double>();
  if (!number) throw JsonInvalidTypeError(std::string("a double was expected, not ") + JsonKindName(value.kind()));
  return *number;
}

}  // namespace

UIStoreProgressBarSetter::~UIStoreProgressBarSetter() = default;

void UIStoreProgressBarSetter::Bind(engine::ClassBinder<UIStoreProgressBarSetter>& c) {
  c.Field("SetterMode", &UIStoreProgressBarSetter::SetterMode)
      .Field("CurrentValueKey", &UIStoreProgressBarSetter::CurrentValueKey)
      .Field("MaxValueKey", &UIStoreProgressBarSetter::MaxValueKey);
}

void UIStoreProgressBarSetter::Start() { PATCHABLE_VOID(Start); }

void UIStoreProgressBarSetter::Update() { PATCHABLE_VOID(Update); }

void UIStoreProgressBarSetter::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Without a current value there is nothing to show, so the maximum is not watched either.
  if (CurrentValueKey.empty()) return;
  Watch(CurrentValueKey, "OnCurrentValueUpdated", [this](const JsonValue& value) { OnCurrentValueUpdated(value); });
  // The mode is tested here once per enabling. Switching to TwoValue later does not add the
  // maximum's watch until the component is enabled again.
  if (SetterMode == Mode::TwoValue && !MaxValueKey.empty()) {
    Watch(MaxValueKey, "OnMaxValueUpdated", [this](const JsonValue& value) { OnMaxValueUpdated(value); });
  }
}

void UIStoreProgressBarSetter::OnCurrentValueUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnCurrentValueUpdated, value);
  if (value.IsNull()) return;
  const double current = RequireDouble(value);
  // In this mode the value already is the ratio: 0.25 fills a quarter of the bar.
  if (SetterMode == Mode::OneValue) {
    Show(current);
    return;
  }
  Store* store = RequireStore();
  // Divides in double and narrows only in Show: 30.0 over a maximum of 120.0 gives 0.25.
  if (store) Show(current / store->GetDouble(MaxValueKey));
}

void UIStoreProgressBarSetter::OnMaxValueUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnMaxValueUpdated, value);
  if (value.IsNull()) return;
  const double max = RequireDouble(value);
  Store* store = RequireStore();
  // Same ratio with the roles swapped: the new maximum arrives as the argument and the current
  // value is read back.
  if (store) Show(store->GetDouble(CurrentValueKey) / max);
}

void UIStoreProgressBarSetter::Show(double ratio) {
  PATCHABLE_VOID(Show, ratio);
  // The bar clamps to 0..1 and counts 0/0 (not a number) as empty.
  if (engine::ProgressBar* bar = ProgressBar()) bar->SetValue(static_cast<float>(ratio));
}

engine::ProgressBar* UIStoreProgressBarSetter::ProgressBar() {
  PATCHABLE(ProgressBar);
  if (!progressBarLooked) {
    // A failed lookup is remembered as well, so the component is searched for only once.
    progressBarLooked = true;
    progressBar = gameObject()->GetComponent<engine::ProgressBar>();
  }
  return progressBar.Get();
}

}  // namespace qemo
