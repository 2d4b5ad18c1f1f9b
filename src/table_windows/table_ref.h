// One entry of a list of scene references (the table's wall segments and seats): scene
// data fills each entry's target by reference,
//   "MahjongGrids": [{"target": {"$ref": "Groove/MahjongGrid_0:Qemo.MahjongGrid"}}, ...]
// and code sets it directly.
#pragma once

#include "core/json.h"
#include "engine/runtime/json_convert.h"
#include "engine/runtime/object.h"

namespace qemo::mahjong {

template <class T>
struct TableRef {
  engine::Handle<T> target;

  T* Get() const { return target.Get(); }
};

}  // namespace qemo::mahjong

namespace qemo::engine {

// {} or {"target": null}: the target itself comes by reference only.
template <class T>
struct JsonConvert<mahjong::TableRef<T>> {
  static mahjong::TableRef<T> From(const JsonValue& value) {
    const JsonObject* entry = value.ObjectRaw();
    if (!entry) ThrowJsonMismatch(value, "{\"target\": reference}");
    if (const JsonValue* target = entry->Find("target"); target && !target->IsNull()) {
      ThrowJsonMismatch(*target, "reference ({\"$ref\": path})");
    }
    return {};
  }
  static JsonValue To(const mahjong::TableRef<T>&) { return MakeObject(); }
};

}  // namespace qemo::engine
