// The store records: the player's order history of one market type (Key) on a recycled
// list, the first page asked for before the first frame, the next whenever a drag ends with
// the end of the list in view. Only the answer to the latest request is shown; rows are
// never removed while the list lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/scroll_view.h"
#include "lobby/windows/ui_exchange_record.h"
#include "store/observer.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo {

class Store;

class UIStoreRecords : public ScrollListParent {
 public:
  ~UIStoreRecords() override;
  static void Bind(engine::ClassBinder<UIStoreRecords>& c);

  void ToGetStoreRecords();
  void GotRecords(Store* sender, ObserverCallbackEventArgs& e);
  // Shows the first page.
  void SetData(const std::vector<JsonObjectPtr>& datas);
  UIExchangeRecord* CreateItme(const JsonObjectPtr& data);
  void OnDragFinished();
  // (The clip height of a vertical scroll view, else its width) / the item size + 2.
  int32_t RowLimit() const;

  bool HasInited() const { return _hasInited; }
  int32_t Identity() const { return _identity; }
  const std::vector<engine::Handle<UIExchangeRecord>>& Items() const { return _items; }

  // Set in the template.
  engine::Handle<UIExchangeRecord> ItemTemplate;
  engine::Handle<engine::ScrollView> ScrollView;
  std::string Key;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<engine::Handle<UIExchangeRecord>> _items;
  int32_t _creatCount = 0;
  int32_t _identity = 0;
  bool _hasInited = false;
};

}  // namespace qemo
