// One order of the store records: what was gained, "x" + the quantity, the order's state
// and its creation time in local time ("yyyy-MM-dd", a line break, "HH:mm:ss").
#pragma once

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/label.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo {

class UIExchangeRecord : public ScrollListChild {
 public:
  static constexpr const char* TIME_FORMAT = "yyyy-MM-dd\nHH:mm:ss";

  ~UIExchangeRecord() override;
  static void Bind(engine::ClassBinder<UIExchangeRecord>& c);

  // A record whose "createDate" is no number of milliseconds shows no time.
  void SetData(ScrollListParent* target, JsonObjectPtr record) override;

  // Set in the row template.
  engine::Handle<engine::Label> Title;
  engine::Handle<engine::Label> Count;
  engine::Handle<engine::Label> Time;
  engine::Handle<engine::Label> State;
};

}  // namespace qemo
