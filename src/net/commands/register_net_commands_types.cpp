/*
 * Registers the net session types first and then CommandController as a Store class under its
 * engine name.
 */
#include "net/commands/register_net_commands_types.h"

#include "engine/runtime/class_registry.h"
#include "net/commands/command_controller.h"
#include "net/session/register_net_session_types.h"

namespace qemo {

void RegisterNetCommandsTypes() {
  RegisterNetSessionTypes();
  ENGINE_CLASS(CommandController, Store, "Qemo.CommandController");
}

}  // namespace qemo
