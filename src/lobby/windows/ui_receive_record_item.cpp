/*
 * Binds three label handles for the row template under their own names and gives SetData a patch
 * slot whose built-in body leaves the labels untouched.
 */
#include "lobby/windows/ui_receive_record_item.h"

#include "core/patch_slot.h"

#define PATCH_CLASS UIReceiveRecordItem

namespace qemo {

UIReceiveRecordItem::~UIReceiveRecordItem() = default;

void UIReceiveRecordItem::Bind(engine::ClassBinder<UIReceiveRecordItem>& c) {
  c.Field("Sender", &UIReceiveRecordItem::Sender)
      .Field("RecordType", &UIReceiveRecordItem::RecordType)
      .Field("ReceiveTime", &UIReceiveRecordItem::ReceiveTime);
}

void UIReceiveRecordItem::SetData(const JsonObjectPtr& data) { PATCHABLE_VOID(SetData, data); }

}  // namespace qemo
