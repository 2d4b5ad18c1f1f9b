// One reward cell: an item's icon and its amount.
#pragma once

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"

namespace qemo {

class UIGetItem : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIGetItem>& c);

  // Keeps the item; the icon shows the sprite named by "icon", the count "amount" as a
  // plain decimal integer.
  void SetData(JsonObjectPtr item);
  const JsonObjectPtr& Data() const { return _data; }

  engine::Handle<engine::Label> Count;
  engine::Handle<engine::Sprite> Icon;

 private:
  JsonObjectPtr _data;
};

}  // namespace qemo
