/*
 * Makes the developer test classes known by name, after running the registration of the HUD, patch
 * and window behaviour types. Components go to the engine's class registration, while ClassA, a
 * logic object, goes to LogicClasses.
 */
#include "devtools/register_devtools_types.h"

#include "devtools/class_a.h"
#include "devtools/lua_test_start.h"
#include "devtools/patch_test.h"
#include "devtools/test_change_color.h"
#include "devtools/test_load_model.h"
#include "devtools/test_play_animation.h"
#include "devtools/test_view_model.h"
#include "devtools/test_window.h"
#include "devtools/ui_click_to_download_bundle.h"
#include "engine/runtime/class_registry.h"
#include "mahjong/hud/register_mahjong_hud_types.h"
#include "patch/register_patch_types.h"
#include "ui/windows/behaviours/register_ui_windows_behaviours_types.h"

namespace qemo::devtools {

void RegisterDevtoolsTypes() {
  mahjong::RegisterMahjongHudTypes();
  RegisterPatchTypes();
  RegisterUIWindowsBehavioursTypes();
  // The string is the registered name and leaves out the devtools namespace:
  // qemo::devtools::LuaTestStart becomes "Qemo.LuaTestStart".
  ENGINE_CLASS(LuaTestStart, engine::Component, "Qemo.LuaTestStart");
  ENGINE_CLASS(PatchTest, engine::Component, "Qemo.PatchTest");
  ENGINE_CLASS(TestChangeColor, engine::Component, "Qemo.TestChangeColor");
  ENGINE_CLASS(TestLoadModel, engine::Component, "Qemo.TestLoadModel");
  ENGINE_CLASS(TestPlayAnimation, engine::Component, "Qemo.TestPlayAnimation");
  ENGINE_CLASS(TestViewModel, engine::Component, "Qemo.TestViewModel");
  ENGINE_CLASS(TestWindow, engine::Component, "Qemo.TestWindow");
  ENGINE_CLASS(UIClickToDownloadBundle, engine::Component, "Qemo.UIClickToDownloadBundle");
  // The lookup comes first so that a repeated call, or an earlier registration under the same
  // name, leaves the existing entry in place.
  if (!LogicClasses::Find(ClassA::CLASS_NAME)) LogicClasses::Register<ClassA>(ClassA::CLASS_NAME);
}

}  // namespace qemo::devtools
