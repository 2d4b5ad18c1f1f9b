// The scene-set arguments handed to hosted logic objects: a text under a key (BaseArg,
// data {"Key": text, "Value": text}) and a scene object under a key (ObjectArg, data
// {"Key": text, "target": {"$ref": path}}: scene data fills object entries by reference).
#pragma once

#include <string>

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
