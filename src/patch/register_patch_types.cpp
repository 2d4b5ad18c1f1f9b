/*
 * Makes the patch components known to the engine by name, once the engine widget and store types
 * are registered, and adds the patch loader to the compiled logic classes.
 */
#include "patch/register_patch_types.h"

#include "engine/runtime/class_registry.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "patch/logic_behaviour.h"
#include "patch/logic_class.h"
#include "patch/lua_behaviour.h"
#include "patch/patch_behaviour.h"
#include "patch/ui_patch_button.h"
#include "store/register_store_types.h"

namespace qemo {

void RegisterPatchTypes() {
  engine::RegisterEngineWidgetsTypes();
  RegisterStoreTypes();
  ENGINE_CLASS(LogicBehaviour, engine::Component, "Qemo.LogicBehaviour");
  ENGINE_CLASS(LuaBehaviour, engine::Component, "Qemo.LuaBehaviour");
  ENGINE_CLASS(PatchBehaviour, engine::Component, "Qemo.PatchBehaviour");
  ENGINE_CLASS(UIPatchButton, engine::Component, "Qemo.UIPatchButton");
  // Looked up first, so that a repeated call does not register the loader a second time.
  if (!LogicClasses::Find(PatchLoader::CLASS_NAME)) LogicClasses::Register<PatchLoader>(PatchLoader::CLASS_NAME);
}

}  // namespace qemo
