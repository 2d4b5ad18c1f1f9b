// One row of the egg game's record list: a prize of the last smash, numbered from 1 in
// the order the prizes popped.
#pragma once

#include <cstdint>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo {

class UIGetItemRecord : public ScrollListChild {
 public:
  ~UIGetItemRecord() override;
  static void Bind(engine::ClassBinder<UIGetItemRecord>& c);

  // Keeps both; the icon shows "icon", the count "amount" as a whole number.
  void SetData(ScrollListParent* parent, JsonObjectPtr gain) override;
  // The parent's row at that index, numbered index + 1.
  void OnUpdateItem(int32_t index) override;

  // Set in the template.
  engine::Handle<engine::Label> Index;
  engine::Handle<engine::Label> Count;
  engine::Handle<engine::Sprite> Icon;
};

}  // namespace qemo
