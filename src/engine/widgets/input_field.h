// A text entry: its value, shown on its label when one is set, a change notification (the
// onChange targets, after every set that changes the value) and a submit notification
// (the onSubmit targets, then the "OnSubmit" message to its object's components).
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/event_delegate.h"
#include "engine/widgets/label.h"

namespace qemo::engine {

class InputField : public Component {
 public:
  static void Bind(ClassBinder<InputField>& c);

  const std::string& Value() const { return value_; }
  void SetValue(std::string value);
  Label* GetLabel() const { return label_.Get(); }
  void SetLabel(Label* label);
  std::vector<EventDelegate>& OnSubmitTargets() { return onSubmit_; }
  std::vector<EventDelegate>& OnChange() { return onChange_; }
  // Adds a change listener unless that target already has that method listed.
  void AddOnChange(Object* target, std::string method);
  // By identity, so that a target being destroyed still takes itself out.
  void RemoveOnChange(const Object* target, const std::string& method);

  // As when the player confirms the entry; nothing while disabled or inactive.
  void Submit();

 protected:
  void Awake() override { Show(); }

 private:
  void Show();

  std::string value_;
  Handle<Label> label_;
  std::vector<EventDelegate> onSubmit_;
  std::vector<EventDelegate> onChange_;
};

}  // namespace qemo::engine
