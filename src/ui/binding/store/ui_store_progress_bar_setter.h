// Fills the progress bar of its own object from a store value (OneValue) or from the
// ratio of two (TwoValue: current over maximum, whichever of the two changed).
#pragma once

#include <cstdint>
#include <string>

#include "engine/widgets/progress_bar.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo {

class UIStoreProgressBarSetter : public UIStoreComponent {
 public:
  enum class Mode : int32_t { OneValue = 0, TwoValue = 1 };

  ~UIStoreProgressBarSetter() override;
  static void Bind(engine::ClassBinder<UIStoreProgressBarSetter>& c);

  // The watched value must be a double; the other operand is a typed read of the store.
  // An absent value leaves the bar.
  void OnCurrentValueUpdated(const JsonValue& value);
  void OnMaxValueUpdated(const JsonValue& value);
  // Taken from the own object at first use and kept.
  engine::ProgressBar* ProgressBar();

  Mode SetterMode = Mode::OneValue;
  std::string CurrentValueKey;
  std::string MaxValueKey;

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  void Show(double ratio);

  engine::Handle<engine::ProgressBar> progressBar;
  bool progressBarLooked = false;
};

}  // namespace qemo
