// The data of a binding tree: one JSON object (or null) and the change event its bindings
// subscribe to. A source with a Key is nested: it takes the object at its FinalKey in the
// parent source's data on every refresh of the parent (null when that is no object).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/log.h"
#include "ui/binding/tree/base_data_binding.h"
#include "ui/binding/tree/binding_event.h"

namespace qemo {

class DataSource : public BaseDataBinding {
 public:
  ~DataSource() override;
  static void Bind(engine::ClassBinder<DataSource>& c);

  // Holds the object (also the one already held, changed in place) and refreshes.
  void UpdateData(JsonObjectPtr newData);
  // Writes the value at the key path (nothing without data or when a step before the last
  // is missing) and refreshes, always.
  void UpdateData(const std::string& key, JsonValue value);
  // A nested source first re-reads its object from the parent; then the change event.
  void RefreshData() override;
  // The value at a key path of Data; null without data.
  JsonValue Get(const std::string& key) const;

  std::vector<std::string> GetKeys() override;
  // Design time: the sample data kept in the local preference "<object name>_jsonData".
  JsonObjectPtr GetJsonData();
  void SaveData();
  // Stores the text, as SaveData does (the sample stays).
  void ClearData();
  // The JSON text of Data to the log, or "Data is null".
  void PrintData();
  bool DisableButton() const;

  // A binding's subscription to the change event of its source: the one set in scene data,
  // else the nearest on the binding's object or above (kept in source). A binding without
  // a source gets a log line at the missing level.
  static void Subscribe(engine::Component* binding, engine::Handle<DataSource>& source,
                        std::function<void()> changed, engine::LogLevel missing = engine::LogLevel::Warning);
  static void Unsubscribe(const engine::Component* binding, const engine::Handle<DataSource>& source);

  JsonObjectPtr Data;
  BindingEvent OnDataChenged;

 protected:
  void SetUp() override;
  void TearDown() override;
  JsonKeyType KeyFilter() const override { return JsonKeyType::JsonObjecOnly; }

 private:
  std::string SampleName() const;
};

}  // namespace qemo
