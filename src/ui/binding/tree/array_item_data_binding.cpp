/*
 * Gives the bindings below an array element their place in the array. SetData stores the index and
 * broadcasts a refresh; those bindings then ask FinalKey for the element's path, which climbs
 * through enclosing items when arrays are nested.
 */
#include "ui/binding/tree/array_item_data_binding.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/messages.h"
#include "ui/binding/tree/base_data_binding.h"

#define PATCH_CLASS ArrayItemDataBinding

namespace qemo {

ENGINE_CLASS(ArrayItemDataBinding, engine::Component, "Qemo.ArrayItemDataBinding");

ArrayItemDataBinding::~ArrayItemDataBinding() = default;

void ArrayItemDataBinding::Bind(engine::ClassBinder<ArrayItemDataBinding>& c) {
  c.Field("Key", &ArrayItemDataBinding::Key).Field("mSelectKey", &ArrayItemDataBinding::mSelectKey);
}

std::string ArrayItemDataBinding::FinalKey() {
  PATCHABLE(FinalKey);
  static constexpr std::string_view item = BindingKeys::ITEM;
  std::string key = Key;
  // Only an "[i]" at the very end is this item's own index: "a/[i]" with Index 2 becomes "a/2".
  if (key.size() >= item.size() && key.compare(key.size() - item.size(), item.size(), item) == 0) {
    key.replace(key.size() - item.size(), item.size(), std::to_string(Index));
  }
  // An "[i]" still left belongs to an outer array. "a/[i]/b/[i]" with Index 2 is now "a/[i]/b/2",
  // and a parent item at "a/1" turns it into "a/1/b/2".
  if (key.find(item) == std::string::npos) return key;
  if (!parentItem) {
    // The search starts at the parent object, since from the own object it would find this item
    // and FinalKey would recurse without end.
    if (engine::GameObject* parent = gameObject()->Parent()) parentItem = BindingKeys::FindItemFrom(parent);
  }
  return BindingKeys::Resolve(key, parentItem.Get());
}

void ArrayItemDataBinding::SetData(int32_t pIndex, const JsonValue& pData, int32_t pArrayLenth) {
  PATCHABLE_VOID(SetData, pIndex, pData, pArrayLenth);
  ArrayLenth = pArrayLenth;
  IsFirst = pIndex == 0;
  IsLast = pIndex + 1 == pArrayLenth;
  Index = pIndex;
  // Sent last, because the receivers build their keys from Index. The element itself is not kept;
  // they read it from their source.
  engine::BroadcastMessage(gameObject(), "RefreshData", {}, false);
}

void ArrayItemDataBinding::SetVisible(bool visible) {
  PATCHABLE_VOID(SetVisible, visible);
  const float s = visible ? 1.0f : 0.0f;
  gameObject()->SetLocalScale({s, s, s});
}

std::vector<std::string> ArrayItemDataBinding::GetKeys() {
  PATCHABLE(GetKeys);
  list = BindingKeys::SampleKeys(gameObject()->Parent(), JsonKeyType::JsonArrayItemOnly);
  return list;
}

void ArrayItemDataBinding::ChangeKey() {
  PATCHABLE_VOID(ChangeKey);
  if (mSelectKey != BindingKeys::NONE) Key = mSelectKey;
}

}  // namespace qemo
