// The record list of the last smash: the prizes the result window has popped so far, kept
// for the whole process (emptied when a smash answer arrives), shown in a recycled list of
// the rows that fit the list's panel plus two. Records added while no list is enabled are
// shown when one is.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/scroll_view.h"
#include "lobby/windows/ui_get_item_record.h"
#include "store/observer.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo {

class Store;

class UISmashEggRecords : public ScrollListParent {
 public:
  // Root keys: a gain popped (context the gain); the records emptied.
  static constexpr const char* ON_ADD_RECORD = "Egg.OnAddRecord";
  static constexpr const char* ON_CLEAR_RECORD = "Egg.OnClearRecord";

  ~UISmashEggRecords() override;
  static void Bind(engine::ClassBinder<UISmashEggRecords>& c);

  // Appends to the process's records and tells the enabled lists.
  static void AddRecord(const JsonObjectPtr& gain);
  // Empties the process's records and tells the enabled lists.
  static void ClaerRecord();
  // The gains of the last smash popped so far.
  static JsonArrayPtr Records();

  // Rows for the records, as many as fit.
  void Init();
  // No rows, no data.
  void ClearRecord();
  void CreateItem(const JsonObjectPtr& gain);
  void OnAddRecord(Store* sender, ObserverCallbackEventArgs& e);
  void OnClearRecord(Store* sender, ObserverCallbackEventArgs& e);

  std::vector<UIGetItemRecord*> Items() const;

  // Set in the template.
  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<UIGetItemRecord> ItmeTemplate;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<engine::Handle<UIGetItemRecord>> _items;
  int32_t _creatCount = 0;
  static inline JsonArrayPtr _records;
};

}  // namespace qemo
