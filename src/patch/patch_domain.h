// The patch domain: where patch assemblies run. A patch assembly is a Lua module (text)
// that defines classes as tables under the global `PatchHotfix`, e.g.
//   PatchHotfix.PatchUtil = { InitFromPatch = function() ... end, UnloadPatch = function() end }
// in the domain's own sandboxed Lua state (see LuaEnv; the `hotfix` table is there too).
// PatchDomain owns the one current domain; a reset unloads it and the next use makes a
// fresh one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/script_value.h"
#include "patch/lua_env.h"

namespace qemo {

class PatchAppDomain {
 public:
  static constexpr const char* CLASS_TABLE = "PatchHotfix";

  PatchAppDomain();
  // Runs the assembly's text in the domain. The symbol file, when given, names the
  // assembly in error messages. A failure raises std::runtime_error.
  void LoadAssembly(const std::string& assembly, const std::optional<std::string>& symbols);
  // PatchHotfix[className][methodName](instance?, args...); null when it is absent.
  ScriptValue Invoke(const std::string& className, const std::string& methodName, const ScriptValue& instance,
                     const std::vector<ScriptValue>& args);

  // The loaded types by full name: "PatchHotfix." followed by a class of CLASS_TABLE.
  bool HasType(const std::string& fullName);
  // A new instance of the type (no constructor arguments); null for an unknown type.
  ScriptValue CreateInstance(const std::string& fullName);
  // The type has a method of that name.
  bool HasMethod(const std::string& fullName, const std::string& methodName);
  // The method of the type on the instance with the arguments; null for a method without
  // result or an unknown one. A failing method raises std::runtime_error.
  ScriptValue InvokeMethod(const std::string& fullName, const std::string& methodName, const ScriptValue& instance,
                           const std::vector<ScriptValue>& args);

 private:
  // The class within CLASS_TABLE, or "" when the name is not of a loaded type's form.
  static std::string ClassOf(const std::string& fullName);

  LuaEnv env_;
  int loaded_ = 0;
};

class PatchDomain {
 public:
  static PatchDomain* Instance();

  // When a domain exists: runs PatchUtil.UnloadPatch in it (a failure is logged) and drops it.
  void ResetDomain();
  // The current domain, made when there is none.
  std::shared_ptr<PatchAppDomain> Domain();
  bool HasDomain() const;
  // Invokes PatchHotfix.{className}.{methodName} in the domain. Null without a domain or
  // without that method; a failing method raises std::runtime_error.
  ScriptValue InvokeMethod(const std::string& className, const std::string& methodName, const ScriptValue& instance,
                           const std::vector<ScriptValue>& args);

 private:
  PatchDomain() = default;
  std::shared_ptr<PatchAppDomain> domain_;
};

}  // namespace qemo
