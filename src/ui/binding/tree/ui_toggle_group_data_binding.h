// A group of toggles bound to one value: each item stands for its Value text. A single
// choice shows the item whose Value is the value's text form; Multiple takes an array and
// shows every item whose Value some element has. The player's changes are written back by
// ValueType (Int, Float, Long parsed from the items' texts, String as text; Bool writes
// nothing but null).
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/toggle.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/data_behaviour.h"
#include "ui/binding/tree/data_value.h"

namespace qemo {

class UIToggleGroupDataBinding;

// One option of a group.
class UIToggleItemDataBinding : public engine::Component {
 public:
  ~UIToggleItemDataBinding() override;
  static void Bind(engine::ClassBinder<UIToggleItemDataBinding>& c);

  // Tells the group.
  void OnValueChange();
  engine::Toggle* Toggle() const { return toggle.Get(); }

  std::string Value;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Handle<engine::Toggle> toggle;
  engine::Handle<UIToggleGroupDataBinding> group;
};

// An entry of Items in scene data: {"target": {"$ref": "path:Qemo.UIToggleItemDataBinding"}}.
struct ToggleItemEntry {
  engine::Handle<UIToggleItemDataBinding> target;
};

class UIToggleGroupDataBinding : public BaseDataBinding {
 public:
  ~UIToggleGroupDataBinding() override;
  static void Bind(engine::ClassBinder<UIToggleGroupDataBinding>& c);

  // Nothing without a value; a Multiple group whose value is no array logs
  // "data error : not a jsonArray, Key:" with its key and keeps its toggles.
  void RefreshData() override;
  // Called by each item whose toggle changes: the write-back, then the submit.
  void OnValueChanged();
  // The write-back; false (nothing written, logged) when an item's Value does not parse.
  bool UpdateData();

  std::vector<ToggleItemEntry> Items;
  bool Multiple = false;
  DataValueType ValueType = DataValueType::Bool;
  bool UpdateSourceData = true;
  bool OnChangeDataSubmit = false;
  engine::Handle<DataBehaviour> SubmitTarget;
};

}  // namespace qemo

namespace qemo::engine {

template <>
struct JsonConvert<ToggleItemEntry> {
  static ToggleItemEntry From(const JsonValue& value);
  static JsonValue To(const ToggleItemEntry& entry);
};

}  // namespace qemo::engine
