/*
 * Gives convertors a common base component and defines how their list entries pass to and from
 * JSON. An entry's target is a live object, so plain JSON can supply only an empty entry.
 */
#include "ui/binding/store/ui_store_convertor_base.h"

#include "core/patch_slot.h"

#define PATCH_CLASS UIStoreConvertorBase

namespace qemo {

ENGINE_CLASS(UIStoreConvertorBase, engine::Component, "Qemo.UIStoreConvertorBase");

UIStoreConvertorBase::~UIStoreConvertorBase() = default;

void UIStoreConvertorBase::Start() { PATCHABLE_VOID(Start); }

void UIStoreConvertorBase::Update() { PATCHABLE_VOID(Update); }

}  // namespace qemo

namespace qemo::engine {

// The target comes by reference only; the entry has nothing else.
UIStoreConvertorEntry JsonConvert<UIStoreConvertorEntry>::From(const JsonValue& value) {
  // Anything but an object is refused.
  const JsonObject* entry = value.ObjectRaw();
  if (!entry) ThrowJsonMismatch(value, "{\"target\": reference}");
  // A missing or null target gives an empty entry; any other value raises.
  if (const JsonValue* target = entry->Find("target"); target && !target->IsNull()) {
    ThrowJsonMismatch(*target, "reference ({\"$ref\": path})");
  }
  return {};
}

JsonValue JsonConvert<UIStoreConvertorEntry>::To(const UIStoreConvertorEntry& entry) {
  // Writes the target's description, or null without one; From takes back only the null form.
  const Object* target = entry.target.Get();
  return JsonValue(MakeObject({{"target", target ? JsonValue(target->Describe()) : JsonValue()}}));
}

}  // namespace qemo::engine
