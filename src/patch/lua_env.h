// A sandboxed Lua 5.4 state for patch files. Only text chunks are accepted (a precompiled
// chunk could break the interpreter's safety checks), and the state has no io, os,
// package or debug library, nor load, loadfile, dofile or require that could reach them.
// Scripts get a `hotfix` table:
//   hotfix.install("Class.Method", function(self, ...) ... end)  -- replaces that body
//   hotfix.remove("Class.Method")                                 -- true when one was installed
// Values cross as: nil, booleans, integers, numbers and strings as themselves; JSON
// objects and arrays as tables (a table with the keys 1..n goes back as an array, any
// other as an object of its string keys); object references and host values as opaque
// userdata that go back unchanged; an object made by NewObject as its own table.
// An installed body keeps its state alive, so a patch stays in force after its LuaEnv
// is gone, until another body replaces it. A body that fails logs an error and gives null.
// `print` writes its arguments, separated by tabs, to the log as one information line.
// A function handed to compiled code becomes a compiled callback of whatever callback type
// the receiver takes (ScriptFunction: a callback of another parameter count raises an
// InvalidCastError when called; an error of the function raises std::runtime_error); it
// keeps its state alive and comes back to scripts as itself. A coroutine handed to
// compiled code is a routine (engine::RoutineResult) that the main loop resumes: each
// yield waits for the next frame, or for that many seconds of game time when it yields a
// number; the routine ends with the coroutine, and an error in it fails the routine.
//
// Classes of patch code are tables under one global table; a class's constructor is its
// function `ctor` and its base class the table in its member `__base` (which is also where
// an object looks for what its own class lacks).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/script_value.h"

struct lua_State;

namespace qemo {

// The shared core: the interpreter and the lock serialising every entry into it.
struct LuaState : std::enable_shared_from_this<LuaState> {
  LuaState();
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  lua_State* L = nullptr;
  std::recursive_mutex mutex;
};

class LuaEnv {
 public:
  LuaEnv();

  // Compiles the text (a binary chunk is refused) and runs it; a compile or run error
  // raises std::runtime_error with Lua's message.
  void DoString(std::string_view text, const std::string& chunkName = "chunk");
  // Calls global[tableName][className][methodName] with (instance, args...) or, without
  // an instance, (args...). Null when there is no such function; a failing call raises
  // std::runtime_error.
  ScriptValue Call(const std::string& tableName, const std::string& className, const std::string& methodName,
                   const ScriptValue& instance, const std::vector<ScriptValue>& args);
  // global[tableName][className] is a table (a class of patch code).
  bool HasClass(const std::string& tableName, const std::string& className);
  // global[tableName][className][methodName] is a function.
  bool HasFunction(const std::string& tableName, const std::string& className, const std::string& methodName);
  // A new object of that class: an empty table whose missing members are the class's.
  // It lives while the returned value (or a copy) does. Null when there is no such class.
  ScriptValue NewObject(const std::string& tableName, const std::string& className);
  // As NewObject, then runs the first `ctor` found on the class and its bases with
  // (object, args...); a failing constructor raises std::runtime_error.
  ScriptValue Construct(const std::string& tableName, const std::string& className,
                        const std::vector<ScriptValue>& args);
  // The method on the class itself (depth 0) or on its depth-th base class: how many
  // parameters it takes after `self` (-1 for a vararg function), none when that class
  // has no such function or the chain of bases is shorter.
  std::optional<int> MethodParameters(const std::string& tableName, const std::string& className,
                                      const std::string& methodName, int depth);
  // Calls the method found at that depth with (instance, args...); as Call otherwise.
  ScriptValue CallAt(const std::string& tableName, const std::string& className, const std::string& methodName,
                     int depth, const ScriptValue& instance, const std::vector<ScriptValue>& args);

  // global[tableName][name] = a function of compiled code, called with the script's
  // arguments; what it raises becomes a Lua error.
  using HostFunction = std::function<ScriptValue(const std::vector<ScriptValue>& args)>;
  void SetFunction(const std::string& tableName, const std::string& name, HostFunction function);

  // Environment tables for scripts: their missing members are the state's globals.
  using Ref = int;
  static constexpr Ref NO_REF = -2;
  Ref NewEnvironment();
  void SetIn(Ref environment, const std::string& name, const ScriptValue& value);
  // Runs the text with the environment as its globals; raises as DoString.
  void DoStringIn(Ref environment, std::string_view text, const std::string& chunkName);
  // A reference to the environment's function of that name; NO_REF when it has none.
  Ref FunctionIn(Ref environment, const std::string& name);
  // Calls the referenced function without arguments; a failure raises std::runtime_error.
  void CallFunction(Ref function);
  void Release(Ref reference);
  // One step of the state's incremental garbage collection.
  void CollectStep();

 private:
  std::shared_ptr<LuaState> state_;
};

}  // namespace qemo
