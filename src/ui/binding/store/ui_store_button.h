// A button that invokes a key on its store (with the store as the context), then stays
// unclickable for CD seconds of game time by turning its box collider off.
#pragma once

#include <string>

#include "engine/runtime/routine.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo {

class UIStoreButton : public UIStoreComponent {
 public:
  ~UIStoreButton() override;
  static void Bind(engine::ClassBinder<UIStoreButton>& c);

  void OnClick();
  // Without a box collider it ends at once.
  engine::Routine CoolDown();

  std::string MethodName;
  float CD = 0;

 protected:
  // The collider goes back on, so a cool-down cut short by deactivation leaves no dead button.
  void OnEnable() override;
};

}  // namespace qemo
