/*
 * Packs an operation's name and its script arguments into one MsgEvent and sends it as a single
 * engine message; the JSON overload converts its value and hands over to the argument-list
 * overload.
 */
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
  std::vector<ScriptValue> args;
  if (!value.IsNull()) args.push_back(ToScript(value));
  SendMessageToLogic(target, name, std::move(args), requireReceiver);
}

void MsgEvent::SendMessageToLogic(engine::GameObject* target, const std::string& name, std::vector<ScriptValue> args,
                                  bool requireReceiver) {
  PATCHABLE_STATIC_VOID(SendMessageToLogic/args, target, name, args, requireReceiver);
  // Returning here also bypasses the engine's receiver check, so requireReceiver has no effect for
  // a null, destroyed or inactive target.
  if (!target || target->IsDestroyed() || !target->ActiveInHierarchy()) return;
  MsgEvent message{name, std::move(args)};
  engine::SendMessage(target, MESSAGE, engine::Argument::Of(std::move(message)), requireReceiver);
}

}  // namespace qemo
