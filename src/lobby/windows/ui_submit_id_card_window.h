// The identity form: sends the legal name and identity-card number as typed. The server
// checks them and answers with its own commands (a toast, closing the window).
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/input_field.h"

namespace qemo {

class UISubmitIDCardWindow : public engine::Component {
 public:
  ~UISubmitIDCardWindow() override;
  static void Bind(engine::ClassBinder<UISubmitIDCardWindow>& c);

  void OnClickSubmit();

  // Set in the template.
  engine::Handle<engine::InputField> Name;
  engine::Handle<engine::InputField> IDCardCode;
};

}  // namespace qemo
