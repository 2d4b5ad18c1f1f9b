// The patch domain: where patch assemblies run. A patch assembly is a Lua module (text)
// that defines classes as tables under the global `PatchHotfix`, e.g.
//   PatchHotfix.PatchUtil = { InitFromPatch = function() ... end, UnloadPatch = function() end }
// in the domain's own sandboxed Lua state (see LuaEnv; the `hotfix` table is there too).
// A class's constructor is its `ctor`, its base class the table in its `__base`.
// PatchDomain owns the one current domain; a reset unloads it and the next use makes a
// fresh one, which InitDomain gives its bridge to compiled code:
//   Qemo.StoreGet(path), Qemo.StoreSet(path, value), Qemo.StoreDo(key, context?)
//                                            -- the root store
//   Qemo.Send(sceneObject, methodName, arg?) -- the method of that name of each of the
//                                               object's components, as an engine message
//   Qemo.CallStatic(className, methodName, args...)
//                                            -- a static method a compiled logic class
//                                               registered (LogicBinder::StaticMethod)
//   Qemo.Play(name, volume?, delay?)         -- the mixer (ManualBindings)
// Functions cross to compiled code as callbacks and coroutines as routines (see LuaEnv).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/script_value.h"
#include "patch/logic_class.h"
#include "patch/lua_env.h"
#include "patch/patch_method.h"

namespace qemo {

class PatchAppDomain {
 public:
  static constexpr int MAX_BASES = 5;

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
  // A new instance of the type, its `ctor` run with the arguments; null for an unknown type.
  // A failing constructor raises std::runtime_error.
  ScriptValue CreateInstance(const std::string& fullName, const std::vector<ScriptValue>& args = {});
  // The type or one of its bases has a method of that name.
  bool HasMethod(const std::string& fullName, const std::string& methodName);
  // The method the type declares itself under that name (whatever its parameters).
  std::optional<PatchMethod> DeclaredMethod(const std::string& fullName, const std::string& methodName);
  // The method of that name taking exactly `parameterCount` parameters after self, on the
  // type or, failing that, on up to MAX_BASES base classes.
  std::optional<PatchMethod> FindMethod(const std::string& fullName, const std::string& methodName,
                                        int parameterCount);
  // Runs a found method on the instance; raises as InvokeMethod.
  ScriptValue Invoke(const PatchMethod& method, const ScriptValue& instance, const std::vector<ScriptValue>& args);
  // Registers compiled code the domain's scripts may call (see the bridge above).
  void SetFunction(const std::string& tableName, const std::string& name, LuaEnv::HostFunction function);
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
  static constexpr const char* BRIDGE_TABLE = "Qemo";

  static PatchDomain* Instance();

  // When a domain exists: runs PatchUtil.UnloadPatch in it and then drops it. An error
  // of UnloadPatch reaches the caller, and the old domain stays in place.
  void ResetDomain();
  // The current domain, made and initialised (InitDomain) when there is none.
  std::shared_ptr<PatchAppDomain> Domain();
  bool HasDomain() const;
  // Invokes PatchHotfix.{className}.{methodName} in the domain. Null without a domain or
  // without that method; a failing method raises std::runtime_error.
  ScriptValue InvokeMethod(const std::string& className, const std::string& methodName, const ScriptValue& instance,
                           const std::vector<ScriptValue>& args);
  // A new object of PatchHotfix.{className}, its constructor given the arguments. Null
  // without a domain (none is made) or without that class.
  ScriptValue InstanceClass(const std::string& className, const std::vector<ScriptValue>& args);
  // Gives the current domain its bridge to compiled code; nothing without a domain.
  void InitDomain();
  // The static method of that name of the compiled logic class, run with the arguments.
  // An unknown class or method, or an instance method, raises std::runtime_error.
  static ScriptValue CallStatic(const std::string& className, const std::string& methodName, const LogicArgs& args);

 private:
  PatchDomain() = default;
  std::shared_ptr<PatchAppDomain> domain_;
};

}  // namespace qemo

namespace qemo {

// The mixer's calls for patch code, kept apart from the rest of the bridge.
class ManualBindings {
 public:
  static void Initialize(PatchAppDomain& domain);
};

}  // namespace qemo
