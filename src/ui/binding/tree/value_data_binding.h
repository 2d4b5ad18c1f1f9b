// Value bindings: components that hold a value taken from a binding tree for other
// components (Value), raising OnValueChange after every refresh by their source (not after
// a refresh by the "RefreshData" message alone). Their keys with "[i]" continue the
// nearest array item on their own object or above.
#pragma once

#include <string>
#include <vector>

#include "core/composite_format.h"
#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "ui/binding/tree/array_item_data_binding.h"
#include "ui/binding/tree/binding_event.h"
#include "ui/binding/tree/data_source.h"

namespace qemo {

class ValueDataBinding : public engine::Component {
 public:
  ~ValueDataBinding() override;
  static void Bind(engine::ClassBinder<ValueDataBinding>& c);

  // RefreshData, then OnValueChange.
  virtual void Source_OnDataChanged();
  virtual void RefreshData();
  virtual std::vector<std::string> GetKeys();

  DataSource* Source() const { return dataSource.Get(); }

  // A JSON value or a date-time; null until the first refresh with data.
  FormatArg Value;
  BindingEvent OnValueChange;
  std::vector<std::string> list;

 protected:
  void Awake() override;
  void OnDestroy() override;
  // The key rule from the own object upward (the item kept once found).
  std::string GetFinalKey(const std::string& key);

  engine::Handle<DataSource> dataSource;

 private:
  engine::Handle<ArrayItemDataBinding> parentItem;
  bool setUp = false;
};

// The value at FinalKey (null when the key finds nothing); kept while the source has no data.
class CommonValueDataBinding : public ValueDataBinding {
 public:
  ~CommonValueDataBinding() override;
  static void Bind(engine::ClassBinder<CommonValueDataBinding>& c);

  std::string FinalKey() { return GetFinalKey(Key); }
  void RefreshData() override;
  void ChangeKey();

  std::string Key;
  std::string mSelectKey = "None";
};

// The value at FinalKey read as Unix milliseconds, as a local date-time. A value that is
// no number (also a missing one) is logged and keeps Value; whole numbers count, as the
// server sends its timestamps.
class DateTimeValueBinding : public CommonValueDataBinding {
 public:
  ~DateTimeValueBinding() override;
  void RefreshData() override;

  // A timestamp (a double or a whole number) as a local date-time; raises
  // std::invalid_argument for anything else.
  static DateTime ReadTimestamp(const JsonValue& value);
};

}  // namespace qemo
