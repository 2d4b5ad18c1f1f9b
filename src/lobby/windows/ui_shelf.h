// A store shelf on a recycled list: as many cells as the clip area holds plus two, moved
// and refilled as the player scrolls; each cell buys with this shelf's market type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/scroll_view.h"
#include "lobby/windows/i_shelf_base.h"
#include "lobby/windows/ui_commodity.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo {

class UIShelf : public ScrollListParent, public IShelfBase {
 public:
  ~UIShelf() override;
  static void Bind(engine::ClassBinder<UIShelf>& c);

  void InitShelf(const std::string& storeType, const JsonObjectPtr& shelfData) override;
  // (The clip height of a vertical scroll view, else its width) / the list's item size + 2;
  // 2 without a scroll view, its panel or an item size.
  int32_t RowLimit() const;
  const std::vector<engine::Handle<UICommodity>>& Cells() const { return _cells; }

  // Set in the template.
  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<UICommodity> CommodityTemplate;

  int32_t ID = 0;
  std::vector<std::string> Texts;
  std::string StoreType;

 protected:
  void OnEnable() override;

 private:
  std::vector<engine::Handle<UICommodity>> _cells;
};

// The texts of a container's "texts" (entries that are no text read as ""); its slots,
// the objects of its "slots". Both empty when missing.
std::vector<std::string> ShelfTexts(const JsonObjectPtr& container);
std::vector<JsonObjectPtr> ShelfSlots(const JsonObjectPtr& container);

}  // namespace qemo
