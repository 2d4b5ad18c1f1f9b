/*
 * Connects a visual binding to its data source. Awake subscribes to the source's change event,
 * each change calls the virtual RefreshData, and subclasses fetch their value there through
 * ReadValue, which resolves the key with FinalKey. Keys containing "[i]" are completed by the
 * nearest enclosing array item, which may in turn ask its own parent item. BindingKeys holds these
 * key rules so that other components can share them.
 */
#include "ui/binding/tree/base_data_binding.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "ui/binding/tree/array_item_data_binding.h"
#include "ui/binding/tree/data_source.h"

namespace qemo {

#define PATCH_CLASS BaseDataBinding

ENGINE_CLASS(BaseDataBinding, engine::Component, "Qemo.BaseDataBinding");

BaseDataBinding::~BaseDataBinding() = default;

void BaseDataBinding::Bind(engine::ClassBinder<BaseDataBinding>& c) {
  c.Field("DataSource", &BaseDataBinding::dataSource)
      .Field("Key", &BaseDataBinding::Key)
      .Field("mSelectKey", &BaseDataBinding::mSelectKey)
      .Method("RefreshData", &BaseDataBinding::RefreshData)
      .Method("Source_OnDataChenged", &BaseDataBinding::Source_OnDataChenged);
}

void BaseDataBinding::Awake() {
  PATCHABLE_VOID(Awake);
  // Set before SetUp runs, so that a second Awake does not subscribe twice.
  if (setUp) return;
  setUp = true;
  SetUp();
}

void BaseDataBinding::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  // A binding that never woke has no subscription to end.
  if (setUp) TearDown();
}

void BaseDataBinding::SetUp() {
  PATCHABLE_VOID(SetUp);
  DataSource::Subscribe(this, dataSource, [this] { Source_OnDataChenged(); });
  // Looked up once, after subscribing; an item component added to the object later is not noticed.
  ownItem = gameObject()->GetComponent<ArrayItemDataBinding>();
}

void BaseDataBinding::TearDown() {
  PATCHABLE_VOID(TearDown);
  DataSource::Unsubscribe(this, dataSource);
}

void BaseDataBinding::Source_OnDataChenged() {
  PATCHABLE_VOID(Source_OnDataChenged);
  RefreshData();
}

void BaseDataBinding::RefreshData() { PATCHABLE_VOID(RefreshData); }

void BaseDataBinding::SetVisible(bool visible) {
  PATCHABLE_VOID(SetVisible, visible);
  // Scaling to zero leaves the object active, so it still receives refresh broadcasts and can show
  // itself again when a value arrives.
  const float s = visible ? 1.0f : 0.0f;
  gameObject()->SetLocalScale({s, s, s});
}

std::string BaseDataBinding::FinalKey() {
  PATCHABLE(FinalKey);
  // An item on the same object takes precedence, and this binding's own Key is then not used at
  // all.
  if (ArrayItemDataBinding* item = ownItem.Get()) return item->FinalKey();
  if (Key.find(BindingKeys::ITEM) == std::string::npos) return Key;
  return BindingKeys::Resolve(Key, ParentItem());
}

ArrayItemDataBinding* BaseDataBinding::ParentItem() {
  PATCHABLE(ParentItem);
  // Searched again only while the handle is empty, so moving the object under another item does
  // not change a parent already found. The search starts above the own object, whose item is
  // ownItem.
  if (!parentItem) {
    if (engine::GameObject* parent = gameObject()->Parent()) parentItem = BindingKeys::FindItemFrom(parent);
  }
  return parentItem.Get();
}

DataSource* BaseDataBinding::Source() const {
  PATCHABLE(Source);
  return dataSource.Get();
}

ArrayItemDataBinding* BaseDataBinding::OwnItem() const {
  PATCHABLE(OwnItem);
  return ownItem.Get();
}

bool BaseDataBinding::HasData() const {
  PATCHABLE(HasData);
  const DataSource* source = dataSource.Get();
  return source && source->Data;
}

JsonValue BaseDataBinding::ReadValue() {
  PATCHABLE(ReadValue);
  DataSource* source = dataSource.Get();
  // Missing data gives the same null as a missing source; callers that must tell this from a null
  // value ask HasData first.
  if (!source || !source->Data) return {};
  return source->Get(FinalKey());
}

std::vector<std::string> BaseDataBinding::GetKeys() {
  PATCHABLE(GetKeys);
  engine::GameObject* parent = gameObject()->Parent();
  list = BindingKeys::SampleKeys(parent, KeyFilter());
  return list;
}

void BaseDataBinding::ChangeKey() {
  PATCHABLE_VOID(ChangeKey);
  if (mSelectKey != BindingKeys::NONE) Key = mSelectKey;
}

#undef PATCH_CLASS
#define PATCH_CLASS BindingKeys

std::string BindingKeys::Resolve(const std::string& key, ArrayItemDataBinding* item) {
  PATCHABLE_STATIC(Resolve, key, item);
  const size_t last = key.rfind(ITEM);
  if (last == std::string::npos || !item) return key;
  // The item's key replaces everything up to and including the last "[i]": "list/[i]/name" under
  // an item at "list/4" gives "list/4/name". The 3 is the length of ITEM and must change with it.
  return item->FinalKey() + key.substr(last + 3);
}

ArrayItemDataBinding* BindingKeys::FindItemFrom(const engine::GameObject* object) {
  PATCHABLE_STATIC(FindItemFrom, object);
  return object ? object->GetComponentInParent<ArrayItemDataBinding>() : nullptr;
}

std::vector<std::string> BindingKeys::SampleKeys(const engine::GameObject* from, JsonKeyType filter) {
  PATCHABLE_STATIC(SampleKeys, from, filter);
  std::vector<std::string> keys{NONE};
  DataSource* source = from ? from->GetComponentInParent<DataSource>() : nullptr;
  // Without a source the list still offers "None", the pick that ChangeKey ignores.
  if (!source) return keys;
  if (JsonObjectPtr sample = source->GetJsonData()) JsonUtil::GetKeyList(JsonValue(sample), keys, filter, "");
  return keys;
}

}  // namespace qemo
