/*
 * Finds a component on an object by type and converts BaseArg and ObjectArg to and from JSON. The
 * readers insist on a JSON object but let members be absent, which leaves the defaults in place.
 */
#include "patch/base_arg.h"

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

// Accepts the exact type or an ancestor known to the class registry, skipping destroyed
// components. The first match in component order wins, so a derived component can come before an
// exact one.
engine::Component* ComponentOfType(const engine::GameObject& object, std::type_index type) {
  for (engine::Component* component : object.Components()) {
    if (component->IsDestroyed()) continue;
    if (std::type_index(typeid(*component)) == type) return component;
    for (const engine::ClassInfo* info = engine::ClassRegistry::Of(*component); info; info = info->Base()) {
      if (info->Type() == type || info->BaseType() == type) return component;
    }
  }
  return nullptr;
}

}  // namespace qemo

namespace qemo::engine {

BaseArg JsonConvert<BaseArg>::From(const JsonValue& value) {
  const JsonObject* entry = value.ObjectRaw();
  if (!entry) ThrowJsonMismatch(value, "{\"Key\": text, \"Value\": text}");
  BaseArg arg;
  if (const JsonValue* key = entry->Find("Key")) arg.Key = FromJson<std::string>(*key);
  if (const JsonValue* text = entry->Find("Value")) arg.Value = FromJson<std::string>(*text);
  return arg;
}

JsonValue JsonConvert<BaseArg>::To(const BaseArg& arg) {
  return JsonValue(MakeObject({{"Key", JsonValue(arg.Key)}, {"Value", JsonValue(arg.Value)}}));
}

ObjectArg JsonConvert<ObjectArg>::From(const JsonValue& value) {
  const JsonObject* entry = value.ObjectRaw();
  if (!entry) ThrowJsonMismatch(value, "{\"Key\": text, \"target\": reference}");
  ObjectArg arg;
  if (const JsonValue* key = entry->Find("Key")) arg.Key = FromJson<std::string>(*key);
  // An absent or null target leaves the reference unset; other values throw.
  if (const JsonValue* target = entry->Find("target"); target && !target->IsNull()) {
    ThrowJsonMismatch(*target, "reference ({\"$ref\": path})");
  }
  return arg;
}

JsonValue JsonConvert<ObjectArg>::To(const ObjectArg& arg) {
  // A target that resolves to null is written as JSON null, which From accepts.
  const GameObject* target = arg.target.Get();
  return JsonValue(MakeObject({{"Key", JsonValue(arg.Key)}, {"target", target ? JsonValue(target->Describe()) : JsonValue()}}));
}

}  // namespace qemo::engine
