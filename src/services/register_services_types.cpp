#include "services/register_services_types.h"

#include "engine/runtime/class_registry.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "services/bridge.h"
#include "services/message_box_controller.h"
#include "store/register_store_types.h"

namespace qemo {

void RegisterServicesTypes() {
  RegisterStoreTypes();
  engine::RegisterEngineWidgetsTypes();
  ENGINE_CLASS(Bridge, engine::Component, "Qemo.Bridge");
  ENGINE_CLASS(MessageBoxController, Store, "Qemo.MessageBoxController");
}

}  // namespace qemo
