#include "patch/msg_handler.h"

#include "core/patch_slot.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"

namespace qemo {

#undef PATCH_CLASS
#define PATCH_CLASS MsgHandler
void MsgHandler::Invoke(const MsgEvent& message) {
  PATCHABLE_VOID(Invoke, message);
  engine::Object* owner = owner_.Get();
  if (!owner) return;
  const size_t count = message.Args ? message.Args->size() : 0;
  if (auto* holder = dynamic_cast<LogicHolder*>(owner)) {
    LogicArgs args;
    if (message.Args) {
      for (const JsonValue& arg : *message.Args) args.push_back(ToScript(arg));
    }
    for (LogicInstance* logic : holder->LogicObjects()) {
      if (logic && logic->HasMethod(message.Name)) logic->Invoke(message.Name, args);
    }
    return;
  }
  if (count > 1) return;
  const std::string key = message.Name + "/" + std::to_string(count);
  auto it = methods_.find(key);
  if (it == methods_.end()) {
    it = methods_.emplace(key, engine::ClassRegistry::FindMethod(*owner, message.Name, static_cast<int>(count))).first;
  }
  if (!it->second) return;
  it->second->invoke(*owner, count == 1 ? engine::Argument((*message.Args)[0]) : engine::Argument());
}

}  // namespace qemo
