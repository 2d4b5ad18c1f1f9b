// The scene-set arguments handed to hosted logic objects: a text under a key (BaseArg,
// data {"Key": text, "Value": text}) and a scene object under a key (ObjectArg, data
// {"Key": text, "target": {"$ref": path}}: scene data fills object entries by reference).
#pragma once

#include <string>
#include <typeindex>

#include "engine/runtime/game_object.h"
#include "engine/runtime/json_convert.h"
#include "engine/runtime/object.h"

namespace qemo {

struct BaseArg {
  std::string Key;
  std::string Value;
};

struct ObjectArg {
  std::string Key;
  engine::Handle<engine::GameObject> target;
};

// The first live component of the object that is of that type: of that class, or of a
// class whose registered bases include it. Null when there is none.
engine::Component* ComponentOfType(const engine::GameObject& object, std::type_index type);

}  // namespace qemo

namespace qemo::engine {

template <>
struct JsonConvert<BaseArg> {
  static BaseArg From(const JsonValue& value);
  static JsonValue To(const BaseArg& arg);
};

template <>
struct JsonConvert<ObjectArg> {
  static ObjectArg From(const JsonValue& value);
  static JsonValue To(const ObjectArg& arg);
};

}  // namespace qemo::engine
