/*
 * Keeps a reward's JSON object and pushes two of its fields into the bound widgets; a cell with
 * only one of the two widgets still fills that one.
 */
#include "ui/windows/behaviours/ui_get_item.h"

#include <string>

#include "core/json_util.h"
#include "core/patch_slot.h"

#define PATCH_CLASS UIGetItem

namespace qemo {

void UIGetItem::Bind(engine::ClassBinder<UIGetItem>& c) {
  c.Field("Count", &UIGetItem::Count).Field("Icon", &UIGetItem::Icon).Method("SetData", &UIGetItem::SetData);
}

void UIGetItem::SetData(JsonObjectPtr item) {
  PATCHABLE_VOID(SetData, item);
  // The parameter is spent after this move, so the reads below go through _data.
  _data = std::move(item);
  if (engine::Sprite* icon = Icon.Get()) icon->SetSpriteName(JsonUtil::Get<std::string>(_data, "icon"));
  if (engine::Label* count = Count.Get()) count->SetText(std::to_string(JsonUtil::Get<int32_t>(_data, "amount")));
}

}  // namespace qemo
