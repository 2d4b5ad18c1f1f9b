// A call set in template data: a target (a scene object or a component) and a method
// name, as in a button's click targets:
//   {"target": {"$ref": "Btn:Qemo.UIMessageBoxButton"}, "method": "OnClick"}
// A scene object as the target gets the call as a message to all its components.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/json_convert.h"
#include "engine/runtime/object.h"

namespace qemo::engine {

struct EventDelegate {
  Handle<Object> target;
  std::string method;

  // Logs an error when the target is gone or has no such method.
  void Execute() const;
};

// Runs each in order, from a copy: a target may change the list it came from.
void ExecuteAll(std::vector<EventDelegate> delegates);

// {"method": text}; the target comes by reference ("$ref") only, so here it must be null.
template <>
struct JsonConvert<EventDelegate> {
  static EventDelegate From(const JsonValue& value);
  static JsonValue To(const EventDelegate& delegate);
};

}  // namespace qemo::engine
