// A bar filled to its value, from 0 (empty) to 1 (full); other values are clamped and a
// value that is not a number counts as 0. Its foreground widget, if set, is as wide as
// the filled share of the bar's full width. Its onChange targets run after every set that
// changes the value.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/event_delegate.h"
#include "engine/widgets/widget.h"

namespace qemo::engine {

class ProgressBar : public Component {
 public:
  static void Bind(ClassBinder<ProgressBar>& c);

  float Value() const { return value_; }
  void SetValue(float value);
  Widget* Foreground() const { return foreground_.Get(); }
  int FullWidth() const { return fullWidth_; }
  std::vector<EventDelegate>& OnChange() { return onChange_; }
  // Adds a change listener unless that target already has that method listed.
  void AddOnChange(Object* target, std::string method);
  // By identity, so that a target being destroyed still takes itself out.
  void RemoveOnChange(const Object* target, const std::string& method);

 protected:
  void Awake() override;

 private:
  void Show();

  float value_ = 1;
  Handle<Widget> foreground_;
  int fullWidth_ = 0;  // the foreground's width when full; taken from it when it is 0
  std::vector<EventDelegate> onChange_;
};

}  // namespace qemo::engine
