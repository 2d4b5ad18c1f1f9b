/*
 * Fills a scrolling store list with far fewer cells than slots. InitShelf hands every slot to the
 * list base through SetDatas, then creates cells for the first slots only, up to RowLimit. The two
 * free functions read the texts and slots out of a container and serve the grid shelf as well.
 */
#include "lobby/windows/ui_shelf.h"

#include <algorithm>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/widgets/panel.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIShelf

namespace qemo {

std::vector<std::string> ShelfTexts(const JsonObjectPtr& container) {
  std::vector<std::string> texts;
  if (const JsonArrayPtr array = JsonUtil::GetArray(container, "texts")) {
    for (const JsonValue& text : *array) texts.push_back(JsonUtil::ReadAs<std::string>(text));
  }
  return texts;
}

std::vector<JsonObjectPtr> ShelfSlots(const JsonObjectPtr& container) {
  std::vector<JsonObjectPtr> slots;
  if (const JsonArrayPtr array = JsonUtil::GetArray(container, "slots")) {
    for (const JsonValue& slot : *array) {
      // Entries that are no object are dropped, so later slots move up and an index here may
      // differ from the one in the array.
      if (JsonObjectPtr object = slot.Object()) slots.push_back(std::move(object));
    }
  }
  return slots;
}

UIShelf::~UIShelf() = default;

void UIShelf::Bind(engine::ClassBinder<UIShelf>& c) {
  c.Field("ScrollView", &UIShelf::ScrollView)
      .Field("CommodityTemplate", &UIShelf::CommodityTemplate)
      .Field("StoreType", &UIShelf::StoreType);
}

void UIShelf::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (UIScrollList* list = Container.Get()) list->SortBasedOnScrollMovement();
  if (engine::ScrollView* view = ScrollView.Get()) view->ResetPosition();
}

void UIShelf::InitShelf(const std::string& storeType, const JsonObjectPtr& shelfData) {
  PATCHABLE_VOID(InitShelf, storeType, shelfData);
  // Set before any cell is made, because each cell is handed this shelf in SetData.
  StoreType = storeType;
  ID = JsonUtil::Get<int32_t>(shelfData, "id");
  Texts = ShelfTexts(shelfData);
  const std::vector<JsonObjectPtr> slots = ShelfSlots(shelfData);
  SetDatas(slots);
  const size_t limit = static_cast<size_t>(RowLimit());
  UIScrollList* list = Container.Get();
  for (const JsonObjectPtr& slot : slots) {
    // With a limit of 6, forty slots give six cells, while four slots give four.
    if (_cells.size() >= limit) break;
    UICommodity* cell = GameHelper::CreateChild<UICommodity>(list ? list->gameObject() : nullptr, CommodityTemplate.Get());
    // Every later slot would use the same parent and template, so one failure ends the loop.
    if (!cell) break;
    cell->SetData(this, slot);
    _cells.emplace_back(cell);
  }
  if (list) list->SortBasedOnScrollMovement();
  if (engine::ScrollView* view = ScrollView.Get()) view->ResetPosition();
}

int32_t UIShelf::RowLimit() const {
  PATCHABLE(RowLimit);
  const engine::ScrollView* view = ScrollView.Get();
  const engine::Panel* panel = view ? view->gameObject()->GetComponent<engine::Panel>() : nullptr;
  const UIScrollList* list = Container.Get();
  // The item size check also keeps the division below from dividing by zero.
  if (!panel || !list || list->ItemSize() <= 0) return 2;
  const engine::Vector4 clip = panel->ClipRegion();
  const int32_t length = static_cast<int32_t>(view->GetMovement() == engine::Movement::Vertical ? clip.w : clip.z);
  // A clip length of 620 with items of 150 gives 620 / 150 = 4, plus 2, so 6 cells. A negative
  // length counts as 0, which keeps InitShelf's cast to size_t valid.
  return std::max(0, length / list->ItemSize()) + 2;
}

}  // namespace qemo
