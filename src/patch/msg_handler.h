// Messages forwarded to logic by method name: the engine message "__MessageForwarding__"
// carries one MsgEvent (a name and its arguments) to a scene object; a component that
// accepts it hands it to its MsgHandler, which calls the operation of that name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/object.h"
#include "patch/logic_class.h"
#include "patch/msg_event.h"

namespace qemo {

namespace engine {
class GameObject;
struct MethodInfo;
}  // namespace engine

// An owner whose logic lives in logic objects rather than in its own operations.
class LogicHolder {
 public:
  virtual ~LogicHolder() = default;
  virtual std::vector<LogicInstance*> LogicObjects() = 0;
};

class MsgHandler {
 public:
  explicit MsgHandler(engine::Object* owner) : owner_(owner) {}

  // A LogicHolder owner: the operation of that name of each of its logic objects. Any other
  // owner: its own operation of that name taking as many arguments (none or one), looked up
  // once per name. A name without such an operation, or a gone owner, is ignored.
  void Invoke(const MsgEvent& message);

 private:
  engine::Handle<engine::Object> owner_;
  std::map<std::string, const engine::MethodInfo*, std::less<>> methods_;
};

}  // namespace qemo
