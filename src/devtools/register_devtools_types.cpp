#include "devtools/register_devtools_types.h"

#include "devtools/class_a.h"
#include "devtools/lua_test_start.h"
#include "devtools/patch_test.h"
#include "devtools/test_view_model.h"
#include "engine/runtime/class_registry.h"
#include "mahjong/hud/register_mahjong_hud_types.h"
#include "patch/register_patch_types.h"

namespace qemo::devtools {

void RegisterDevtoolsTypes() {
  mahjong::RegisterMahjongHudTypes();
  RegisterPatchTypes();
  ENGINE_CLASS(LuaTestStart, engine::Component, "Qemo.LuaTestStart");
  ENGINE_CLASS(PatchTest, engine::Component, "Qemo.PatchTest");
  ENGINE_CLASS(TestViewModel, engine::Component, "Qemo.TestViewModel");
  if (!LogicClasses::Find(ClassA::CLASS_NAME)) LogicClasses::Register<ClassA>(ClassA::CLASS_NAME);
}

}  // namespace qemo::devtools
