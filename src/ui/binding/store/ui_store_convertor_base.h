// One step of a setter's conversion chain. A convertor keeps no state between calls, so
// one may serve several setters.
#pragma once

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/json_convert.h"

namespace qemo {

class UIStoreConvertorBase : public engine::Component {
 public:
  ~UIStoreConvertorBase() override;
  // Raises JsonInvalidTypeError for a source it cannot take.
  virtual JsonValue Convert(const JsonValue& source) = 0;

 protected:
  // Points where a patch can add behaviour; they do nothing.
  void Start() override;
  void Update() override;
};

// An entry of a setter's convertor list; scene data names the target by reference:
//   "Convertor": [{"target": {"$ref": ":Qemo.UIStoreFormatNumConvertor"}}]
struct UIStoreConvertorEntry {
  engine::Handle<UIStoreConvertorBase> target;
};

}  // namespace qemo

namespace qemo::engine {

template <>
struct JsonConvert<UIStoreConvertorEntry> {
  static UIStoreConvertorEntry From(const JsonValue& value);
  static JsonValue To(const UIStoreConvertorEntry& entry);
};

}  // namespace qemo::engine
