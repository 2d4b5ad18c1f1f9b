// The feedback form: sends the typed text and closes once the server has taken the latest
// submission; an earlier submission's answer, or a refusal, leaves it open with its text.
#pragma once

#include <cstdint>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/input_field.h"
#include "store/observer.h"

namespace qemo {

class Store;

class UIEditFeedbackWindow : public engine::Component {
 public:
  static constexpr const char* EMPTY_CONTENT_TEXT = "内容不能为空！";

  ~UIEditFeedbackWindow() override;
  static void Bind(engine::ClassBinder<UIEditFeedbackWindow>& c);

  void OnClickSubmit();
  void OnSubmittedFeedback(Store* sender, ObserverCallbackEventArgs& e);

  // The identity of the last submission; 0 before any.
  int32_t Identity() const { return _identity; }

  // Set in the template.
  engine::Handle<engine::InputField> Input;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int32_t _identity = 0;
};

}  // namespace qemo
