// The message "__MessageForwarding__" carries: an operation's name and its arguments.
#pragma once

#include <string>

#include "core/json.h"

namespace qemo {

namespace engine {
class GameObject;
}  // namespace engine

struct MsgEvent {
  static constexpr const char* MESSAGE = "__MessageForwarding__";

  std::string Name;
  JsonArrayPtr Args;  // none for no arguments

  // The event of that name: an array value is the argument list itself, any other value
  // its one argument, null no arguments. It is sent to the components of the target as
  // "__MessageForwarding__" (an error is logged when none takes it and requireReceiver is
  // set); an inactive or missing target receives nothing.
  static void SendMessageToLogic(engine::GameObject* target, const std::string& name, const JsonValue& value,
                                 bool requireReceiver);
};

}  // namespace qemo
