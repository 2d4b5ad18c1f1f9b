/*
 * Fills a leaderboard row's widgets from one JSON object and refills it when the list assigns it
 * another index. OnUpdateItem fetches the object from the parent's data and passes it to the
 * virtual SetData, so a derived row only has to replace the fill. Numbers go through Whole, which
 * keeps an oversized value from interrupting the fill.
 */
#include "lobby/windows/ui_rank_item.h"

#include <string>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS UIRankItem

namespace qemo {

namespace {

// A whole number of a row; one that no 32-bit number holds reads as 0, with a warning.
int32_t Whole(const JsonObjectPtr& row, const char* member) {
  try {
    return JsonUtil::Get<int32_t>(row, member);
  } catch (const JsonOverflowError&) {
    // Only a member that is present can overflow, which is why the result of Find is dereferenced
    // directly.
    engine::Log::Warning(std::string("UIRankItem: the row's \"") + member + "\" " + WriteJson(*row->Find(member)) +
                         " is outside every whole number; read as 0");
    return 0;
  }
}

}  // namespace

UIRankItem::~UIRankItem() = default;

void UIRankItem::Bind(engine::ClassBinder<UIRankItem>& c) {
  c.Field("Index", &UIRankItem::Index)
      .Field("Icon", &UIRankItem::Icon)
      .Field("Name", &UIRankItem::Name)
      .Field("Score", &UIRankItem::Score)
      .Field("Type", &UIRankItem::Type)
      .Field("OutRank", &UIRankItem::OutRank);
}

void UIRankItem::SetData(ScrollListParent* parent, JsonObjectPtr data) {
  PATCHABLE_VOID(SetData, parent, data);
  ScrollListChild::SetData(parent, data);
  const int32_t number = Whole(data, "number");
  // Rank 5 shows "5" and hides OutRank; 0 or -1 blanks the text and shows OutRank instead.
  if (Index) Index->SetText(number > 0 ? std::to_string(number) : "");
  if (OutRank) OutRank->SetActive(number <= 0);
  if (engine::Sprite* icon = Icon.Get()) {
    icon->SetSpriteName(ICON_PREFIX + std::to_string(number));
    icon->MakePixelPerfect();
  }
  if (Name) Name->SetText(JsonUtil::Get<std::string>(data, "nickname"));
  if (Score) Score->SetText(std::to_string(Whole(data, "score")));
  gameObject()->SetActive(true);
}

void UIRankItem::OnUpdateItem(int32_t index) {
  PATCHABLE_VOID(OnUpdateItem, index);
  ScrollListParent* parent = Target();
  // An index may lie outside the data, for example 10 with ten players; the row then keeps its
  // current content.
  if (!parent || !parent->Datas() || index < 0 || index >= static_cast<int32_t>(parent->Datas()->size())) return;
  SetData(parent, (*parent->Datas())[static_cast<size_t>(index)]);
}

}  // namespace qemo
