#include "patch/msg_event.h"

#include "core/patch_slot.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"

#define PATCH_CLASS MsgEvent

namespace qemo {

void MsgEvent::SendMessageToLogic(engine::GameObject* target, const std::string& name, const JsonValue& value,
                                  bool requireReceiver) {
  PATCHABLE_STATIC_VOID(SendMessageToLogic, target, name, value, requireReceiver);
  if (!target || target->IsDestroyed() || !target->ActiveInHierarchy()) return;
  MsgEvent message{name, nullptr};
  if (value.IsArray()) {
    message.Args = value.Array();
  } else if (!value.IsNull()) {
    message.Args = MakeArray();
    message.Args->push_back(value);
  }
  engine::SendMessage(target, MESSAGE, engine::Argument::Of(std::move(message)), requireReceiver);
}

}  // namespace qemo
