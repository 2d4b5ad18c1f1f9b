/*
 * Holds values taken from a data source for other components to use. Awake subscribes to the
 * source, and each change it reports runs RefreshData and then raises OnValueChange, so listeners
 * find the new Value in place. The base class refreshes nothing; derived classes override
 * RefreshData to read their key, as a JSON value or as a date-time. Keys inside an array item are
 * resolved through GetFinalKey first.
 */
#include "ui/binding/tree/value_data_binding.h"

#include <stdexcept>

#include "core/data_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "ui/binding/tree/base_data_binding.h"

namespace qemo {

#define PATCH_CLASS ValueDataBinding

ENGINE_CLASS(ValueDataBinding, engine::Component, "Qemo.ValueDataBinding");

ValueDataBinding::~ValueDataBinding() = default;

void ValueDataBinding::Bind(engine::ClassBinder<ValueDataBinding>& c) {
  c.Field("DataSource", &ValueDataBinding::dataSource)
      .Method("RefreshData", &ValueDataBinding::RefreshData)
      .Method("Source_OnDataChanged", &ValueDataBinding::Source_OnDataChanged);
}

void ValueDataBinding::Awake() {
  PATCHABLE_VOID(Awake);
  // Keeps a repeated Awake from subscribing twice, which would raise each change twice.
  if (setUp) return;
  setUp = true;
  DataSource::Subscribe(this, dataSource, [this] { Source_OnDataChanged(); });
}

void ValueDataBinding::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  // The subscribed callback captures this, so it must be gone before the component is.
  DataSource::Unsubscribe(this, dataSource);
}

void ValueDataBinding::Source_OnDataChanged() {
  PATCHABLE_VOID(Source_OnDataChanged);
  RefreshData();
  OnValueChange.Raise();
}

void ValueDataBinding::RefreshData() { PATCHABLE_VOID(RefreshData); }

std::vector<std::string> ValueDataBinding::GetKeys() {
  PATCHABLE(GetKeys);
  list = BindingKeys::SampleKeys(gameObject()->Parent(), JsonKeyType::ObjectOnly);
  return list;
}

std::string ValueDataBinding::GetFinalKey(const std::string& key) {
  PATCHABLE(GetFinalKey, key);
  if (key.find(BindingKeys::ITEM) == std::string::npos) return key;
  // Searched on first need and then kept. If no item is found the handle stays empty and the next
  // call searches again.
  if (!parentItem) parentItem = BindingKeys::FindItemFrom(gameObject());
  return BindingKeys::Resolve(key, parentItem.Get());
}

#undef PATCH_CLASS
#define PATCH_CLASS CommonValueDataBinding

ENGINE_CLASS(CommonValueDataBinding, ValueDataBinding, "Qemo.CommonValueDataBinding");

CommonValueDataBinding::~CommonValueDataBinding() = default;

void CommonValueDataBinding::Bind(engine::ClassBinder<CommonValueDataBinding>& c) {
  c.Field("Key", &CommonValueDataBinding::Key).Field("mSelectKey", &CommonValueDataBinding::mSelectKey);
}

void CommonValueDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  DataSource* source = Source();
  if (!source || !source->Data) return;
  Value = source->Get(FinalKey());
}

void CommonValueDataBinding::ChangeKey() {
  PATCHABLE_VOID(ChangeKey);
  // NONE means that no key was picked, so the current Key stays.
  if (mSelectKey != BindingKeys::NONE) Key = mSelectKey;
}

#undef PATCH_CLASS
#define PATCH_CLASS DateTimeValueBinding

ENGINE_CLASS(DateTimeValueBinding, CommonValueDataBinding, "Qemo.DateTimeValueBinding");

DateTimeValueBinding::~DateTimeValueBinding() = default;

DateTime DateTimeValueBinding::ReadTimestamp(const JsonValue& value) {
  PATCHABLE_STATIC(ReadTimestamp, value);
  if (!value.IsNumber()) throw std::invalid_argument("the timestamp " + WriteJson(value) + " is no number");
  return DataUtil::ParseDateTime(value.NumberAsDouble());
}

void DateTimeValueBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  DataSource* source = Source();
  if (!source || !source->Data) return;
  try {
    // Value is assigned only once the conversion has succeeded. The exception ends in this method,
    // so Source_OnDataChanged still raises OnValueChange, with the earlier Value.
    Value = ReadTimestamp(source->Get(FinalKey()));
  } catch (const std::exception& e) {
    engine::Log::Error(Describe() + ": " + e.what());
  }
}

}  // namespace qemo
