// Messages forwarded to logic by method name: the engine message "__MessageForwarding__"
// carries one MsgEvent (a name and its arguments) to a scene object; a component that
// accepts it hands it to its MsgHandler, which calls the operation of that name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/object.h"
#include "patch/logic_class.h"
#include "patch/msg_event.h"

namespace qemo {

namespace engine {
struct MethodInfo;
}  // namespace engine

class MsgHandler {
 public:
  using MethodInstance = qemo::MethodInstance;

  explicit MsgHandler(engine::Object* target) : Target(target) {}

  // A PatchBehaviour target: every patch method of that name its logic objects' patch
  // classes declare, in logic order, then the compiled methods (static ones too) of the
  // logic objects without such a patch method (PatchLoader entries have none); found on
  // the first message of the name and kept. A LogicBehaviour target: its logic object's
  // method, looked up anew. Any other target: its own operation of that name taking as
  // many arguments (none or one), looked up once per name. A name without such an
  // operation, or a gone target, is ignored. An error of a called method is logged and ends
  // the handling of that message.
  void Invoke(const MsgEvent& message);

 private:
  std::map<std::string, const engine::MethodInfo*, std::less<>> methodDic;
  std::map<std::string, std::vector<MethodInstance>, std::less<>> patchMethodDic;
  std::map<std::string, std::vector<MethodInstance>, std::less<>> orgMethodDic;
  engine::Handle<engine::Object> Target;
};

}  // namespace qemo
