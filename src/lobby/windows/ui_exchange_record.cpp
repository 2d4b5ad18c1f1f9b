/*
 * Fills the labels of one list row from an order record, each label only if the template has it.
 */
#include "lobby/windows/ui_exchange_record.h"

#include <optional>
#include <string>

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"

#define PATCH_CLASS UIExchangeRecord

namespace qemo {

UIExchangeRecord::~UIExchangeRecord() = default;

void UIExchangeRecord::Bind(engine::ClassBinder<UIExchangeRecord>& c) {
  c.Field("Title", &UIExchangeRecord::Title)
      .Field("Count", &UIExchangeRecord::Count)
      .Field("Time", &UIExchangeRecord::Time)
      .Field("State", &UIExchangeRecord::State);
}

void UIExchangeRecord::SetData(ScrollListParent* target, JsonObjectPtr record) {
  PATCHABLE_VOID(SetData, target, record);
  // The base class gets the same target and record, since this override replaces its SetData.
  ScrollListChild::SetData(target, record);
  if (engine::Label* title = Title.Get()) title->SetText(JsonUtil::Get<std::string>(record, "gains"));
  // An amount of 3 shows as "x3".
  if (engine::Label* count = Count.Get()) count->SetText("x" + std::to_string(JsonUtil::Get<int32_t>(record, "amount")));
  if (engine::Label* state = State.Get()) state->SetText(JsonUtil::Get<std::string>(record, "state"));
  if (engine::Label* time = Time.Get()) {
    // The date is optional twice over: it may be missing or fail to parse. Both cases write an
    // empty text, which also wipes a time left from the row's earlier record.
    const std::optional<DateTime> created =
        DataUtil::ParseDateTime(JsonUtil::Get<std::optional<std::string>>(record, "createDate"));
    time->SetText(created ? created->ToString(TIME_FORMAT) : "");
  }
}

}  // namespace qemo
