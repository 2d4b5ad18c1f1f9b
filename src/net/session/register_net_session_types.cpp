/*
 * Registers NetworkController as "Qemo.NetworkController" after the content types, so a single
 * call sets up both.
 */
#include "net/session/register_net_session_types.h"

#include "content/register_content_types.h"
#include "engine/runtime/class_registry.h"
#include "net/session/network_controller.h"

namespace qemo {

void RegisterNetSessionTypes() {
  RegisterContentTypes();
  ENGINE_CLASS(NetworkController, engine::Object, "Qemo.NetworkController");
}

}  // namespace qemo
