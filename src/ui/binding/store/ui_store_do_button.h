// A button that invokes a key on the root store, without a context.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

class UIStoreDoButton : public engine::Component {
 public:
  ~UIStoreDoButton() override;
  static void Bind(engine::ClassBinder<UIStoreDoButton>& c);

  void OnClick();

  std::string Key;
};

}  // namespace qemo
