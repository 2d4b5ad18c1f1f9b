/*
 * Keeps one JSON object and tells its bindings when it changes. An update stores a new object or
 * writes one value into the held one; both paths end in RefreshData, which re-reads Data from a
 * parent source if there is one and then raises OnDataChenged. SetUp subscribes a source to its
 * parent's event and TearDown takes that back. The sample-data methods keep the JSON text in the
 * local preferences.
 */
#include "ui/binding/tree/data_source.h"

#include <utility>

#include "core/patch_slot.h"
#include "engine/platform/preferences.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "ui/binding/tree/array_item_data_binding.h"

#define PATCH_CLASS DataSource

namespace qemo {

ENGINE_CLASS(DataSource, BaseDataBinding, "Qemo.DataSource");

DataSource::~DataSource() = default;

bool DataSource::DisableButton() const {
  PATCHABLE(DisableButton);
  return !Data || Data->empty();
}

void DataSource::Bind(engine::ClassBinder<DataSource>& c) {
  c.Method("UpdateData", static_cast<void (DataSource::*)(JsonObjectPtr)>(&DataSource::UpdateData))
      .Method("RefreshData", &DataSource::RefreshData);
}

void DataSource::Subscribe(engine::Component* binding, engine::Handle<DataSource>& source,
                           std::function<void()> changed, engine::LogLevel missing) {
  PATCHABLE_STATIC_VOID(Subscribe, binding, source, changed, missing);
  // The search runs only for an empty handle, and its result stays in the caller's handle so that
  // Unsubscribe later reaches the same source.
  if (!source) source = binding->gameObject()->GetComponentInParent<DataSource>();
  if (DataSource* found = source.Get()) {
    found->OnDataChenged.Add(binding, std::move(changed));
  } else {
    engine::Log::Write(missing, binding->Describe() + ": no data source on it or above");
  }
}

void DataSource::Unsubscribe(const engine::Component* binding, const engine::Handle<DataSource>& source) {
  PATCHABLE_STATIC_VOID(Unsubscribe, binding, source);
  if (DataSource* found = source.Get()) found->OnDataChenged.Remove(binding);
}

void DataSource::SetUp() {
  PATCHABLE_VOID(SetUp);
  if (!Key.empty()) {
    // The search starts one object up, because from this object it would find this source and make
    // it its own parent.
    engine::GameObject* parent = gameObject()->Parent();
    dataSource = parent ? parent->GetComponentInParent<DataSource>() : nullptr;
  }
  // The handler holds a bare this, so TearDown has to remove it before the source goes away.
  if (DataSource* parent = dataSource.Get()) parent->OnDataChenged.Add(this, [this] { Source_OnDataChenged(); });
  ownItem = gameObject()->GetComponent<ArrayItemDataBinding>();
}

void DataSource::TearDown() {
  PATCHABLE_VOID(TearDown);
  if (DataSource* parent = dataSource.Get()) parent->OnDataChenged.Remove(this);
}

void DataSource::UpdateData(JsonObjectPtr newData) {
  PATCHABLE_VOID(UpdateData, newData);
  Data = std::move(newData);
  RefreshData();
}

void DataSource::UpdateData(const std::string& key, JsonValue value) {
  PATCHABLE_VOID(UpdateData/2, key, value);
  if (Data) JsonUtil::SetValueX(JsonValue(Data), key, std::move(value));
  RefreshData();
}

void DataSource::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  if (DataSource* parent = dataSource.Get()) {
    // A parent without data yields a null value, so Data becomes null instead of keeping the old
    // object. Data is set before the event is raised, so handlers see the new state.
    const JsonValue value = parent->Data ? parent->Get(FinalKey()) : JsonValue();
    Data = value.Object();
  }
  OnDataChenged.Raise();
}

JsonValue DataSource::Get(const std::string& key) const {
  PATCHABLE(Get, key);
  if (!Data) return {};
  return JsonUtil::GetValueX(JsonValue(Data), key);
}

std::vector<std::string> DataSource::GetKeys() {
  PATCHABLE(GetKeys);
  // The keys are sampled from the parent object because FinalKey is looked up in the parent
  // source's data; only object values can serve a nested source.
  list = BindingKeys::SampleKeys(gameObject()->Parent(), JsonKeyType::JsonObjecOnly);
  return list;
}

std::string DataSource::SampleName() const {
  PATCHABLE(SampleName);
  return gameObject()->Name() + "_jsonData";
}

JsonObjectPtr DataSource::GetJsonData() {
  PATCHABLE(GetJsonData);
  const std::string text = engine::Preferences::GetString(SampleName());
  if (text.empty()) return nullptr;
  try {
    return ParseJson(text).Object();
  } catch (const std::exception& e) {
    // A text that does not parse ends here as a warning and null, so the caller need not catch
    // anything for it.
    engine::Log::Warning(Describe() + ": the sample data do not parse: " + e.what());
    return nullptr;
  }
}

void DataSource::SaveData() {
  PATCHABLE_VOID(SaveData);
  engine::Preferences::SetString(SampleName(), WriteJson(JsonValue(Data)));
}

void DataSource::ClearData() {
  PATCHABLE_VOID(ClearData);
  SaveData();
}

void DataSource::PrintData() {
  PATCHABLE_VOID(PrintData);
  if (!Data) {
    engine::Log::Info("Data is null");
    return;
  }
  engine::Log::Info(WriteJson(JsonValue(Data)));
}

}  // namespace qemo
