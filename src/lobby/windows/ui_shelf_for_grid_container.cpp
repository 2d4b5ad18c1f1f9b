/*
 * Builds a store shelf without recycling: InitShelf reads the shelf's values, creates a cell for
 * each slot object, and then lays out the grid and resets the scroll view.
 */
#include "lobby/windows/ui_shelf_for_grid_container.h"

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "lobby/windows/ui_shelf.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIShelfForGridContainer

namespace qemo {

UIShelfForGridContainer::~UIShelfForGridContainer() = default;

void UIShelfForGridContainer::Bind(engine::ClassBinder<UIShelfForGridContainer>& c) {
  c.Field("ScrollView", &UIShelfForGridContainer::ScrollView)
      .Field("CommodityTemplate", &UIShelfForGridContainer::CommodityTemplate)
      .Field("Container", &UIShelfForGridContainer::Container)
      .Field("StoreType", &UIShelfForGridContainer::StoreType);
}

void UIShelfForGridContainer::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (engine::ScrollView* view = ScrollView.Get()) view->ResetPosition();
}

void UIShelfForGridContainer::InitShelf(const std::string& storeType, const JsonObjectPtr& shelfData) {
  PATCHABLE_VOID(InitShelf, storeType, shelfData);
  StoreType = storeType;
  ID = JsonUtil::Get<int32_t>(shelfData, "id");
  Texts = ShelfTexts(shelfData);
  Datas = ShelfSlots(shelfData);
  engine::Grid* grid = Container.Get();
  for (const JsonObjectPtr& slot : Datas) {
    UICommodity* cell = GameHelper::CreateChild<UICommodity>(grid ? grid->gameObject() : nullptr, CommodityTemplate.Get());
    // Stops at the first failure, since the remaining slots would use the same parent and
    // template.
    if (!cell) break;
    cell->SetData(nullptr, slot);
    // The cell got a null shelf in SetData, so the market type is written on the cell itself;
    // UIShelf passes itself instead.
    cell->StoreType = StoreType;
    _cells.emplace_back(cell);
  }
  // Laid out once all cells exist, and before the scroll view is reset, so the reset works on the
  // final layout.
  if (grid) grid->Reposition();
  if (engine::ScrollView* view = ScrollView.Get()) view->ResetPosition();
}

}  // namespace qemo
