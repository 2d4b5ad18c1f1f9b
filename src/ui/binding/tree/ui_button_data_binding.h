// A button's binding: a click submits to the window's logic.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/object.h"
#include "engine/widgets/button.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/data_behaviour.h"

namespace qemo {

class UIButtonDataBinding : public BaseDataBinding {
 public:
  ~UIButtonDataBinding() override;
  static void Bind(engine::ClassBinder<UIButtonDataBinding>& c);

  // SubmitData(name of the clicked object, FinalKey) on dataBehaviour.
  void OnButtonClicked(engine::GameObject* clicked);

  engine::Handle<DataBehaviour> dataBehaviour;

 protected:
  void SetUp() override;
  void TearDown() override;
  JsonKeyType KeyFilter() const override { return JsonKeyType::ALL; }

 private:
  engine::Handle<engine::Button> button;
};

}  // namespace qemo
