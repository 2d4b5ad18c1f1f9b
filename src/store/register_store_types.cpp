/*
 * Registers Loom as a component and Store as an object under their full "Qemo." names.
 */
#include "store/register_store_types.h"

#include "engine/runtime/class_registry.h"
#include "store/loom.h"
#include "store/store.h"

namespace qemo {

void RegisterStoreTypes() {
  ENGINE_CLASS(Loom, engine::Component, "Qemo.Loom");
  ENGINE_CLASS(Store, engine::Object, "Qemo.Store");
}

}  // namespace qemo
