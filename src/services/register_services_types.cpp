/*
 * Registers the bridge component and the message-box store under their text names, after running
 * the registrations of the store and render layers.
 */
#include "services/register_services_types.h"

#include "engine/render/register_engine_render_types.h"
#include "engine/runtime/class_registry.h"
#include "services/bridge.h"
#include "services/message_box_controller.h"
#include "store/register_store_types.h"

namespace qemo {

void RegisterServicesTypes() {
  RegisterStoreTypes();
  engine::RegisterEngineRenderTypes();
  ENGINE_CLASS(Bridge, engine::Component, "Qemo.Bridge");
  ENGINE_CLASS(MessageBoxController, Store, "Qemo.MessageBoxController");
}

}  // namespace qemo
