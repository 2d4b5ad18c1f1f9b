// One element of a list of object references in template data:
//   "Targets": [{"target": {"$ref": "Panel/Option"}}, ...]
// Scene data resolves the references once the tree exists (lists whose entries hold a
// handle named target), and copies remap them.
#pragma once

#include "core/json.h"
#include "engine/runtime/json_convert.h"
#include "engine/runtime/object.h"

namespace qemo::engine {

template <class T>
struct ReferenceEntry {
  Handle<T> target;
};

// The JSON form holds the reference only as {"target": null}; a value there is refused.
template <class T>
struct JsonConvert<ReferenceEntry<T>> {
  static ReferenceEntry<T> From(const JsonValue& value) {
    const JsonObject* entry = value.ObjectRaw();
    if (!entry) ThrowJsonMismatch(value, "{\"target\": reference}");
    if (const JsonValue* target = entry->Find("target"); target && !target->IsNull()) {
      ThrowJsonMismatch(*target, "reference ({\"$ref\": path})");
    }
    return {};
  }
  static JsonValue To(const ReferenceEntry<T>& entry) {
    const T* target = entry.target.Get();
    return JsonValue(MakeObject({{"target", target ? JsonValue(target->Describe()) : JsonValue()}}));
  }
};

}  // namespace qemo::engine
