/*
 * Resolves a stored target and method name at the moment of the call, and converts such pairs from
 * and to JSON. A missing target or component method is logged rather than thrown, so ExecuteAll
 * goes on to the next delegate.
 */
#include "engine/runtime/event_delegate.h"

#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"

namespace qemo::engine {

void EventDelegate::Execute() const {
  Object* object = target.Get();
  if (!object) {
    Log::Error("click target \"" + method + "\": the target is gone or was never set");
    return;
  }
  if (auto* scene = dynamic_cast<GameObject*>(object)) {
    SendMessage(scene, method);
    return;
  }
  if (!CallMethod(*object, method)) Log::Error(object->Describe() + " has no method \"" + method + "\"");
}

void ExecuteAll(std::vector<EventDelegate> delegates) {
  for (const EventDelegate& delegate : delegates) delegate.Execute();
}

EventDelegate JsonConvert<EventDelegate>::From(const JsonValue& value) {
  const JsonObject* entry = value.ObjectRaw();
  if (!entry) ThrowJsonMismatch(value, "{\"target\": reference, \"method\": text}");
  EventDelegate delegate;
  if (const JsonValue* method = entry->Find("method")) delegate.method = FromJson<std::string>(*method);
  // Absent and null both leave the target unset; anything else throws, as no path can be resolved
  // here.
  if (const JsonValue* target = entry->Find("target"); target && !target->IsNull()) {
    ThrowJsonMismatch(*target, "reference ({\"$ref\": path})");
  }
  return delegate;
}

JsonValue JsonConvert<EventDelegate>::To(const EventDelegate& delegate) {
  const Object* target = delegate.target.Get();
  // A set target is written as its description, which From refuses; an unset one becomes null.
  return JsonValue(MakeObject({{"target", target ? JsonValue(target->Describe()) : JsonValue()},
                               {"method", JsonValue(delegate.method)}}));
}

}  // namespace qemo::engine
