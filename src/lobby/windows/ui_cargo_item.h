// A goods cell with a name, a price and an icon, all set in its template; filling it shows
// nothing new.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"

namespace qemo {

class UICargoItem : public engine::Component {
 public:
  ~UICargoItem() override;
  static void Bind(engine::ClassBinder<UICargoItem>& c);

  void SetData();

  engine::Handle<engine::Label> CargoName;
  engine::Handle<engine::Label> Price;
  engine::Handle<engine::Sprite> Icon;
};

}  // namespace qemo
