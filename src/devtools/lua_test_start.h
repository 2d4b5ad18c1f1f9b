// A test-scene component that does the patch loader's loading without its signature check
// or entry call: at creation it runs its Lua files in a Lua state of its own (a failing file
// is logged, the next one runs), resets the patch domain and loads its patch assemblies,
// each with the symbol file of the same index when there is one. Not in a release build.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "patch/lua_env.h"
#include "patch/patch_domain.h"

namespace qemo::devtools {

class LuaTestStart : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<LuaTestStart>& c);

  void LoadLua();

  std::vector<std::string> LuaFiles;
  std::vector<std::string> Dlls;
  std::vector<std::string> Pdbs;

 protected:
  void Awake() override;

 private:
  std::shared_ptr<LuaEnv> luaEnv_;
  std::shared_ptr<PatchAppDomain> domain_;
};

}  // namespace qemo::devtools
