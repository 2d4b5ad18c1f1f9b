/*
 * Fills one row of the prize list in two steps: SetData writes the icon and amount from the gain,
 * and OnUpdateItem writes the row's number once its index is known.
 */
#include "lobby/windows/ui_get_item_record.h"

#include <string>

#include "core/json_util.h"
#include "core/patch_slot.h"

#define PATCH_CLASS UIGetItemRecord

namespace qemo {

UIGetItemRecord::~UIGetItemRecord() = default;

void UIGetItemRecord::Bind(engine::ClassBinder<UIGetItemRecord>& c) {
  c.Field("Index", &UIGetItemRecord::Index).Field("Count", &UIGetItemRecord::Count).Field("Icon", &UIGetItemRecord::Icon);
}

void UIGetItemRecord::SetData(ScrollListParent* parent, JsonObjectPtr gain) {
  PATCHABLE_VOID(SetData, parent, gain);
  ScrollListChild::SetData(parent, gain);
  if (engine::Sprite* icon = Icon.Get()) icon->SetSpriteName(JsonUtil::Get<std::string>(gain, "icon"));
  if (engine::Label* count = Count.Get()) count->SetText(std::to_string(JsonUtil::Get<int32_t>(gain, "amount")));
}

void UIGetItemRecord::OnUpdateItem(int32_t index) {
  PATCHABLE_VOID(OnUpdateItem, index);
  ScrollListChild::OnUpdateItem(index);
  // Indexes count from 0, so index 0 shows "1" and index 4 shows "5". SetData leaves this label
  // alone, so the number changes only through this call.
  if (engine::Label* label = Index.Get()) label->SetText(std::to_string(index + 1));
}

}  // namespace qemo
