// Shows a JSON array of the binding tree as item objects, one per element, copied from a
// template and reused from refresh to refresh (the list of items only grows; surplus items
// are deactivated). The array may be sorted in place first, in the source's data.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/object.h"
#include "ui/binding/tree/array_item_data_binding.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/data_value.h"

namespace qemo {

class ArrayDataBinding : public BaseDataBinding {
 public:
  ~ArrayDataBinding() override;
  static void Bind(engine::ClassBinder<ArrayDataBinding>& c);

  // Items 0 to count - 1 are activated and given their element (copies of the template
  // made as needed), the others deactivated; a grid on the object lays out again. A sort
  // value missing or of another type is logged and stops the refresh before any item changes.
  void RefreshData() override;

  engine::Handle<ArrayItemDataBinding> Template;
  std::vector<engine::Handle<ArrayItemDataBinding>> DataItems;
  bool Sort = false;
  std::string SortKey;
  DataValueType SortType = DataValueType::Bool;
  bool DESC = false;

 protected:
  JsonKeyType KeyFilter() const override { return JsonKeyType::JsonArrayOnly; }
};

}  // namespace qemo
