// A row of the mailbox's receive-record panel. Nothing fills the panel yet: no row is made
// and SetData shows nothing.
#pragma once

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"

namespace qemo {

class UIReceiveRecordItem : public engine::Component {
 public:
  ~UIReceiveRecordItem() override;
  static void Bind(engine::ClassBinder<UIReceiveRecordItem>& c);

  void SetData(const JsonObjectPtr& data);

  // Set in the template.
  engine::Handle<engine::Label> Sender;
  engine::Handle<engine::Label> RecordType;
  engine::Handle<engine::Label> ReceiveTime;
};

}  // namespace qemo
