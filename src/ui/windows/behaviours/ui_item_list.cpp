/*
 * Turns JSON objects into cells under a grid. SetData checks each element and passes it to
 * CreateItem, which clones the template, records the cell in _items and hands it the data. Layout
 * belongs to SetData alone, so a direct call of CreateItem adds a cell without repositioning the
 * grid.
 */
#include "ui/windows/behaviours/ui_item_list.h"

#include <string>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIItemList

namespace qemo {

void UIItemList::Bind(engine::ClassBinder<UIItemList>& c) {
  c.Field("ItemTemplate", &UIItemList::ItemTemplate)
      .Field("Container", &UIItemList::Container)
      .Method("SetData", &UIItemList::SetData)
      .Method("CreateItem", &UIItemList::CreateItem);
}

void UIItemList::SetData(JsonArrayPtr datas) {
  PATCHABLE_VOID(SetData, datas);
  // A null array ends here without a layout, while an empty one still repositions the grid.
  if (!datas) return;
  for (size_t i = 0; i < datas->size(); ++i) {
    const JsonValue& element = (*datas)[i];
    if (!element.IsObject()) {
      throw JsonInvalidTypeError("UIItemList: element " + std::to_string(i) + " of the items is not an object");
    }
    CreateItem(element.Object());
  }
  if (engine::Grid* grid = Container.Get()) grid->Reposition();
}

void UIItemList::CreateItem(JsonObjectPtr data) {
  PATCHABLE_VOID(CreateItem, data);
  engine::Grid* grid = Container.Get();
  if (!grid) {
    engine::Log::Error("UIItemList: " + Describe() + " has no grid for its cells");
    return;
  }
  UIGetItem* item = GameHelper::CreateChild<UIGetItem>(grid->gameObject(), ItemTemplate.Get());
  if (!item) return;
  // Recorded before the data is applied, so the cell is listed in Items() even if SetData throws.
  _items.push_back(item);
  item->SetData(std::move(data));
}

}  // namespace qemo
