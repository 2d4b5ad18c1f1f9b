/*
 * Registers the service types first and then the two content stores, so one call makes both known
 * by class name.
 */
#include "content/register_content_types.h"

#include "content/navigation.h"
#include "content/resource_controller.h"
#include "engine/runtime/class_registry.h"
#include "services/register_services_types.h"

namespace qemo {

void RegisterContentTypes() {
  RegisterServicesTypes();
  ENGINE_CLASS(Navigation, Store, "Qemo.Navigation");
  ENGINE_CLASS(ResourceController, Store, "Qemo.ResourceController");
}

}  // namespace qemo
