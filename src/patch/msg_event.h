// The message "__MessageForwarding__" carries: an operation's name and its arguments.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "core/script_value.h"

namespace qemo {

namespace engine {
class GameObject;
}  // namespace engine

struct MsgEvent {
  static constexpr const char* MESSAGE = "__MessageForwarding__";

  std::string Name;
  std::vector<ScriptValue> Args;  // empty for no arguments

  // The event of that name with the value as its one argument (none for null; a JSON
  // array too is one argument). It is sent to the components of the target as
  // "__MessageForwarding__" (an error is logged when none takes it and requireReceiver is
  // set); an inactive or missing target receives nothing.
  static void SendMessageToLogic(engine::GameObject* target, const std::string& name, const JsonValue& value,
                                 bool requireReceiver);
  // As above with an explicit argument list, each element one argument.
  static void SendMessageToLogic(engine::GameObject* target, const std::string& name, std::vector<ScriptValue> args,
                                 bool requireReceiver);
};

}  // namespace qemo
