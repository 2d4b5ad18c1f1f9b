// Fills a grid with reward cells, one per element of a JSON array. Cells of earlier
// calls stay.
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/grid.h"
#include "ui/windows/behaviours/ui_get_item.h"

namespace qemo {

class UIItemList : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIItemList>& c);

  // One cell per element, then one layout of the grid. An element that is not an object
  // raises JsonInvalidTypeError; the cells made before it stay.
  void SetData(JsonArrayPtr datas);
  // A cell copied from the template under the grid, given the data.
  void CreateItem(JsonObjectPtr data);

  const std::vector<engine::Handle<UIGetItem>>& Items() const { return _items; }

  engine::Handle<UIGetItem> ItemTemplate;
  engine::Handle<engine::Grid> Container;

 private:
  std::vector<engine::Handle<UIGetItem>> _items;
};

}  // namespace qemo
