// Component bindings: a value of the binding tree, or a text formatted from values
// (CompositeFormat), written into a named member of another component (target and
// targetMember in scene data).
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "ui/binding/tree/array_item_data_binding.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/data_source.h"

namespace qemo {

// A member of a component named by text.
class PropertyReference {
 public:
  // The value, or its text form when the member does not take it as it is. A missing
  // target or member, or a value that fits in neither form, is logged; the member keeps
  // what it had.
  static void Set(engine::Component* target, const std::string& member, const JsonValue& value,
                  const engine::Object* owner);
};

// With data and a value: its object shown (scale one) and the member set to the value, or
// to FormatStr formatted with it ("{0}") when Format is set (read as a date-time first with
// DoubleToDateTime); without either, its object shrinks to nothing.
class ComponentDataBinding : public BaseDataBinding {
 public:
  ~ComponentDataBinding() override;
  static void Bind(engine::ClassBinder<ComponentDataBinding>& c);

  // A value that is no timestamp for DoubleToDateTime, or a format error, is logged and
  // keeps the member as it was.
  void RefreshData() override;

  engine::Handle<engine::Component> target;
  std::string targetMember;
  bool Format = false;
  std::string FormatStr;
  bool DoubleToDateTime = false;
};

// The member set to FormatStr ("\n" written as a backslash and n) formatted with the
// values at Keys; nothing while the source has no data or FormatStr is empty.
class ComponentFormatDataBinding : public engine::Component {
 public:
  ~ComponentFormatDataBinding() override;
  static void Bind(engine::ClassBinder<ComponentFormatDataBinding>& c);

  virtual std::vector<std::string> GetKeys();
  virtual void Source_OnDataChanged();
  // A format error is logged and keeps the member as it was.
  void RefreshData();
  std::string GetFinalKey(const std::string& key);
  // Design time: the picked key into the first empty entry of Keys; every entry emptied.
  void ChangeKey();
  void ClearKeys();

  std::vector<std::string> Keys;
  engine::Handle<engine::Component> target;
  std::string targetMember;
  std::string FormatStr;
  std::string mSelectKey = "None";
  std::vector<std::string> list;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Handle<DataSource> dataSource;
  engine::Handle<ArrayItemDataBinding> parentItem;
  bool setUp = false;
};

}  // namespace qemo
