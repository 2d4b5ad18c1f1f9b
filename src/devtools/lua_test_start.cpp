/*
 * Runs Lua chunks and then loads patch assemblies, both from lists bound as component fields, with
 * Awake as the trigger.
 */
#include "devtools/lua_test_start.h"

#include <exception>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS LuaTestStart

namespace qemo::devtools {

void LuaTestStart::Bind(engine::ClassBinder<LuaTestStart>& c) {
  c.Field("LuaFiles", &LuaTestStart::LuaFiles).Field("Dlls", &LuaTestStart::Dlls).Field("Pdbs", &LuaTestStart::Pdbs);
}

void LuaTestStart::Awake() {
  PATCHABLE_VOID(Awake);
  LoadLua();
}

void LuaTestStart::LoadLua() {
  PATCHABLE_VOID(LoadLua);
  luaEnv_ = std::make_shared<LuaEnv>();
  for (const std::string& file : LuaFiles) {
    try {
      luaEnv_->DoString(file, "chunk");
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("LuaTestStart: ") + e.what());
    }
  }
  PatchDomain::Instance()->ResetDomain();
  // Fetched after the reset, so the assemblies go into the domain that the reset leaves current.
  domain_ = PatchDomain::Instance()->Domain();
  for (size_t i = 0; i < Dlls.size(); ++i) {
    // With three Dlls and one Pdbs entry, index 0 gets symbols and 1 and 2 get nullopt.
    domain_->LoadAssembly(Dlls[i], i < Pdbs.size() ? std::optional<std::string>(Pdbs[i]) : std::nullopt);
  }
}

}  // namespace qemo::devtools
