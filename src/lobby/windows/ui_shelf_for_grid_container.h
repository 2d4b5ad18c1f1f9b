// A store shelf on a grid that holds one cell per slot; every cell buys with this shelf's
// market type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/scroll_view.h"
#include "lobby/windows/i_shelf_base.h"
#include "lobby/windows/ui_commodity.h"

namespace qemo {

class UIShelfForGridContainer : public engine::Component, public IShelfBase {
 public:
  ~UIShelfForGridContainer() override;
  static void Bind(engine::ClassBinder<UIShelfForGridContainer>& c);

  void InitShelf(const std::string& storeType, const JsonObjectPtr& shelfData) override;
  const std::vector<engine::Handle<UICommodity>>& Cells() const { return _cells; }

  // Set in the template.
  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<UICommodity> CommodityTemplate;
  engine::Handle<engine::Grid> Container;

  std::vector<JsonObjectPtr> Datas;
  int32_t ID = 0;
  std::vector<std::string> Texts;
  std::string StoreType;

 protected:
  void OnEnable() override;

 private:
  std::vector<engine::Handle<UICommodity>> _cells;
};

}  // namespace qemo
