/*
 * Runs patch code in a restricted Lua interpreter and translates values between the Lua stack and
 * ScriptValue. A typical LuaEnv method locks the state's mutex, notes the stack height, finds its
 * function by raw lookups from the globals table, calls it under pcall, converts the result and
 * restores the height, also before throwing. PushValue and ToValue are the two directions of the
 * translation; functions, coroutines and objects that leave the state become registry references
 * whose holders give them back. Bodies installed by scripts take the way through HotfixInstall and
 * MakeBody into PatchSlots and enter the state again whenever they run. The mutex is recursive
 * because a script may call a host function that enters the same state once more on the same
 * thread.
 */
#include "patch/lua_env.h"

#include <lua.hpp>

#include <algorithm>
#include <any>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine.h"
#include "engine/runtime/routine_patch.h"

namespace qemo {

namespace {

// Registry name of the metatable that marks userdata holding a ScriptValue. ToValue and OpaqueGc
// compare against it before they cast the memory, so userdata of another kind is not read as a
// ScriptValue.
constexpr const char* OPAQUE_METATABLE = "qemo.ScriptValue";
// Deeper tables (or cycles) are cut off there.
constexpr int MAX_DEPTH = 32;

// A table of patch code held from outside: a registry reference, dropped with the last
// holder (while its state lives).
struct LuaObjectRef {
  // Weak, so an object held outside does not keep the interpreter open. L serves PushValue as an
  // identity to compare, while the destructor reaches the interpreter through the locked state.
  std::weak_ptr<LuaState> state;
  lua_State* L = nullptr;
  int reference = LUA_NOREF;

  LuaObjectRef(std::weak_ptr<LuaState> s, lua_State* l, int r) : state(std::move(s)), L(l), reference(r) {}
  LuaObjectRef(const LuaObjectRef&) = delete;
  LuaObjectRef& operator=(const LuaObjectRef&) = delete;
  ~LuaObjectRef() {
    // Once the state is closed its registry is gone too, and there is nothing left to drop. The
    // guard is declared inside the block, so the mutex is unlocked before "held" lets go of what
    // may be the last owner of the state.
    if (auto held = state.lock()) {
      std::lock_guard lock(held->mutex);
      luaL_unref(held->L, LUA_REGISTRYINDEX, reference);
    }
  }
};
using LuaObjectPtr = std::shared_ptr<LuaObjectRef>;

void PushValue(lua_State* L, const ScriptValue& value, int depth = 0);
ScriptValue ToValue(lua_State* L, int index);
std::string ErrorText(lua_State* L);
bool PushAndCall(lua_State* L, const ScriptValue* self, const std::vector<ScriptValue>& args);

// A function or coroutine of patch code held by compiled code: a registry reference that
// keeps its state alive, dropped with the last holder.
struct LuaHeldRef {
  std::shared_ptr<LuaState> state;
  int reference = LUA_NOREF;

  LuaHeldRef(std::shared_ptr<LuaState> s, int r) : state(std::move(s)), reference(r) {}
  LuaHeldRef(const LuaHeldRef&) = delete;
  LuaHeldRef& operator=(const LuaHeldRef&) = delete;
  ~LuaHeldRef() {
    // The member "state" is destroyed after this body has ended, so the mutex is already unlocked
    // if this holder was the last one and the state closes now.
    std::lock_guard lock(state->mutex);
    luaL_unref(state->L, LUA_REGISTRYINDEX, reference);
  }
};

// The call of a held function, as a ScriptFunction's `call`.
struct LuaFunctionCall {
  // Shared because a std::function copies its target: all copies use one registry reference, which
  // is dropped once, with the last copy.
  std::shared_ptr<LuaHeldRef> function;

  ScriptValue operator()(const std::vector<ScriptValue>& args) const {
    std::lock_guard lock(function->state->mutex);
    lua_State* L = function->state->L;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, function->reference);
    if (!PushAndCall(L, nullptr, args)) {
      // The message lies on the stack, so it must be copied out before the height is restored, and
      // the height must be restored before the throw, which would otherwise leave the values
      // behind for the next caller.
      std::string message = ErrorText(L);
      lua_settop(L, top);
      throw std::runtime_error(message);
    }
    ScriptValue result = ToValue(L, -1);
    lua_settop(L, top);
    return result;
  }
};

// The state whose interpreter L (or a coroutine of it) is.
std::shared_ptr<LuaState> OwnerOf(lua_State* L) {
  // The LuaState constructor stores its address in the main thread's extra space, and Lua copies
  // that space into each new coroutine, so either kind of L leads to the owner. The lock gives
  // null once the last owner is gone, as while finalizers run in lua_close.
  LuaState* owner = *static_cast<LuaState**>(lua_getextraspace(L));
  return owner ? owner->weak_from_this().lock() : nullptr;
}

// Pops the value on top into the registry, held from outside.
std::shared_ptr<LuaHeldRef> Hold(lua_State* L, std::shared_ptr<LuaState> owner) {
  // luaL_ref pops the value, so a caller that still needs it on the stack pushes a copy first, as
  // ToValue does.
  return std::make_shared<LuaHeldRef>(std::move(owner), luaL_ref(L, LUA_REGISTRYINDEX));
}

// One resume of the held coroutine per step: it waits a frame after each yield, or the
// seconds it yielded; it ends with the coroutine and raises the coroutine's error.
engine::Routine ResumeCoroutine(std::shared_ptr<LuaHeldRef> coroutine) {
  for (;;) {
    std::optional<double> seconds;
    {
      // The lock covers a single resume and is released before the co_await below. Held across the
      // wait, it would keep other threads out of the state until the next step.
      std::lock_guard lock(coroutine->state->mutex);
      lua_State* L = coroutine->state->L;
      lua_rawgeti(L, LUA_REGISTRYINDEX, coroutine->reference);
      lua_State* thread = lua_tothread(L, -1);
      // The thread can leave the stack at once: the registry reference keeps it from being
      // collected while it runs.
      lua_pop(L, 1);
      if (!thread) co_return;
      int results = 0;
      // No arguments are passed, so a fresh coroutine starts with none and a waiting yield returns
      // nothing to the script.
      const int status = lua_resume(thread, L, 0, &results);
      if (status == LUA_OK) {
        lua_settop(thread, 0);
        co_return;
      }
      if (status != LUA_YIELD) {
        // A failed coroutine leaves its error on its own stack, not on that of L, so the message
        // is read from "thread".
        std::string message = ErrorText(thread);
        lua_settop(thread, 0);
        throw std::runtime_error("patch routine failed: " + message);
      }
      // The yielded values are the top "results" slots, so -results is the first of them:
      // yield(0.5, "x") gives 2 results and index -2 holds 0.5. The type is compared exactly, so a
      // numeric string such as "2" waits one frame and not two seconds. The values must be popped
      // before the next resume.
      if (results > 0 && lua_type(thread, -results) == LUA_TNUMBER) seconds = lua_tonumber(thread, -results);
      lua_pop(thread, results);
    }
    if (seconds) {
      co_await engine::WaitSeconds(*seconds);
    } else {
      co_await engine::NextFrame{};
    }
  }
}

void PushJson(lua_State* L, const JsonValue& value, int depth) {
  // Exactly one value is pushed on every path, here nil, because the callers' lua_setfield and
  // lua_rawseti each pop one.
  if (depth > MAX_DEPTH || !lua_checkstack(L, 3)) {
    lua_pushnil(L);
    return;
  }
  // The integer types are tried before the general number test so that they arrive as Lua
  // integers; the numbers left over become floats.
  if (auto b = value.If<bool>()) {
    lua_pushboolean(L, *b);
  } else if (auto i32 = value.If<int32_t>()) {
    lua_pushinteger(L, *i32);
  } else if (auto u32 = value.If<uint32_t>()) {
    lua_pushinteger(L, *u32);
  } else if (auto i64 = value.If<int64_t>()) {
    lua_pushinteger(L, *i64);
  } else if (value.IsNumber()) {
    lua_pushnumber(L, value.NumberAsDouble());
  } else if (auto s = value.String()) {
    lua_pushlstring(L, s->data(), s->size());
  } else if (auto object = value.ObjectRaw()) {
    lua_createtable(L, 0, static_cast<int>(object->size()));
    for (const auto& member : *object) {
      // A null member pushes nil, and assigning nil stores nothing, so {"a": null} arrives as an
      // empty table.
      PushJson(L, member.second, depth + 1);
      lua_setfield(L, -2, member.first.c_str());
    }
  } else if (auto array = value.ArrayRaw()) {
    lua_createtable(L, static_cast<int>(array->size()), 0);
    for (size_t i = 0; i < array->size(); ++i) {
      PushJson(L, (*array)[i], depth + 1);
      // Lua sequences start at 1, so element 0 goes to key 1. A null element leaves a hole: [1,
      // null, 3] sets only the keys 1 and 3.
      lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
  } else {
    lua_pushnil(L);
  }
}

void PushOpaque(lua_State* L, const ScriptValue& value) {
  void* memory = lua_newuserdatauv(L, sizeof(ScriptValue), 0);
  // The copy is built before the metatable is attached, so the finalizer can only ever meet a
  // constructed ScriptValue.
  new (memory) ScriptValue(value);
  luaL_setmetatable(L, OPAQUE_METATABLE);
}

void PushValue(lua_State* L, const ScriptValue& value, int depth) {
  const auto& v = value.variant();
  if (auto b = std::get_if<bool>(&v)) {
    lua_pushboolean(L, *b);
  } else if (auto i = std::get_if<int64_t>(&v)) {
    lua_pushinteger(L, *i);
  } else if (auto d = std::get_if<double>(&v)) {
    lua_pushnumber(L, *d);
  } else if (auto s = std::get_if<std::string>(&v)) {
    lua_pushlstring(L, s->data(), s->size());
  } else if (auto j = std::get_if<JsonValue>(&v)) {
    PushJson(L, *j, depth);
  } else if (auto host = std::get_if<ScriptHost>(&v)) {
    // The pointer form of any_cast gives null for another type instead of throwing, so each kind
    // of host value can be probed in turn.
    const LuaObjectPtr* object = std::any_cast<LuaObjectPtr>(&host->value);
    const auto* function = std::any_cast<ScriptFunction>(&host->value);
    const auto* call = function ? function->call.target<LuaFunctionCall>() : nullptr;
    // A reference number has meaning only in the registry it came from; in another state it could
    // name any value. It is therefore turned back into the original table or function only if its
    // L is the one pushed to, and otherwise the whole value travels as opaque userdata.
    if (object && *object && (*object)->L == L) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, (*object)->reference);
    } else if (call && call->function->state->L == L) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, call->function->reference);
    } else {
      PushOpaque(L, value);
    }
  } else if (std::holds_alternative<ScriptRef>(v)) {
    PushOpaque(L, value);
  } else {
    lua_pushnil(L);
  }
}

JsonValue TableToJson(lua_State* L, int index, int depth);

JsonValue ToJson(lua_State* L, int index, int depth) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      return JsonValue(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) return JsonValue(static_cast<int64_t>(lua_tointeger(L, index)));
      return JsonValue(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return JsonValue(std::string(text, length));
    }
    case LUA_TTABLE:
      return TableToJson(L, index, depth);
    default:
      // Values without a JSON form, such as functions and userdata inside a table, become null.
      return {};
  }
}

JsonValue TableToJson(lua_State* L, int index, int depth) {
  if (depth > MAX_DEPTH || !lua_checkstack(L, 4)) return {};
  // The pushes below would shift a relative index: after the lua_pushnil, -1 would mean that nil
  // and no longer the table.
  index = lua_absindex(L, index);
  const lua_Unsigned length = lua_rawlen(L, index);
  size_t keys = 0;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    ++keys;
    lua_pop(L, 1);
  }
  // A table is an array only if it has exactly as many keys as its length. {10, 20} has length 2
  // and 2 keys; {10, 20, x = 1} has length 2 but 3 keys and becomes an object with "x" alone. An
  // empty table has length 0 and becomes an empty object.
  if (length > 0 && keys == length) {
    auto array = MakeArray();
    for (lua_Unsigned i = 1; i <= length; ++i) {
      lua_rawgeti(L, index, static_cast<lua_Integer>(i));
      array->push_back(ToJson(L, -1, depth + 1));
      lua_pop(L, 1);
    }
    return JsonValue(array);
  }
  auto object = MakeObject();
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // The type is checked before lua_tolstring, which would turn a number key into a string in
    // place and so confuse the following lua_next.
    if (lua_type(L, -2) == LUA_TSTRING) {
      size_t length2 = 0;
      const char* key = lua_tolstring(L, -2, &length2);
      object->Set(std::string(key, length2), ToJson(L, -1, depth + 1));
    }
    lua_pop(L, 1);
  }
  return JsonValue(object);
}

ScriptValue ToValue(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      return ScriptValue::Variant(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) return ScriptValue::Variant(static_cast<int64_t>(lua_tointeger(L, index)));
      return ScriptValue::Variant(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return ScriptValue::Variant(std::string(text, length));
    }
    case LUA_TTABLE:
      // Tables cross by value: later changes on one side are not seen on the other. An object made
      // by NewObject also arrives as such a copy when a script returns it.
      return ScriptValue::Variant(TableToJson(L, index, 0));
    case LUA_TUSERDATA:
      if (auto held = static_cast<ScriptValue*>(luaL_testudata(L, index, OPAQUE_METATABLE))) return *held;
      return {};
    case LUA_TFUNCTION: {
      std::shared_ptr<LuaState> owner = OwnerOf(L);
      if (!owner) return {};
      lua_Debug info;
      // lua_getinfo with ">" pops the function it examines, so one copy is pushed for it and a
      // second for Hold. function(a, b) gives 2 parameters, function(a, ...) gives -1.
      lua_pushvalue(L, index);
      lua_getinfo(L, ">u", &info);
      const int parameters = info.isvararg ? -1 : static_cast<int>(info.nparams);
      lua_pushvalue(L, index);
      return ScriptValue::Variant(
          ScriptHost{std::any(ScriptFunction{LuaFunctionCall{Hold(L, std::move(owner))}, parameters})});
    }
    case LUA_TTHREAD: {
      std::shared_ptr<LuaState> owner = OwnerOf(L);
      if (!owner) return {};
      lua_pushvalue(L, index);
      // Hold runs first and its result moves into the routine, so the Lua coroutine stays
      // referenced for as long as the routine exists.
      auto routine = std::make_shared<engine::Routine>(ResumeCoroutine(Hold(L, std::move(owner))));
      return ScriptValue::Variant(ScriptHost{std::any(engine::RoutineResult{std::move(routine)})});
    }
    default:
      return {};
  }
}

std::string ErrorText(lua_State* L) {
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  // An error object may be a table or nil, for which lua_tolstring gives null. The value stays on
  // the stack for the caller to remove.
  return text ? std::string(text, length) : std::string("(error object is not a string)");
}

// Runs the function on top of the stack under pcall with the values pushed after it;
// leaves one result. False, with the message on top, on failure.
bool PushAndCall(lua_State* L, const ScriptValue* self, const std::vector<ScriptValue>& args) {
  const int count = static_cast<int>(args.size()) + (self ? 1 : 0);
  // The function is already on the stack; room is made for self, the arguments and two more, so 3
  // arguments with self ask for 6 slots. On failure the message takes the function's place, which
  // leaves the stack as a failed pcall would.
  if (!lua_checkstack(L, count + 2)) {
    lua_pop(L, 1);
    lua_pushliteral(L, "too many arguments");
    return false;
  }
  if (self) PushValue(L, *self);
  for (const auto& arg : args) PushValue(L, arg);
  return lua_pcall(L, count, 1, 0) == LUA_OK;
}

PatchBody MakeBody(std::shared_ptr<LuaState> state, int reference, std::string key) {
  return [state = std::move(state), reference, key = std::move(key)](const ScriptValue& self,
                                                                    std::vector<ScriptValue>& args) -> ScriptValue {
    std::lock_guard lock(state->mutex);
    lua_State* L = state->L;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
    ScriptValue result;
    // Self is passed even when it is null, so the arguments keep their positions behind the
    // script's first parameter. After a failure "result" is still null, and that is what the
    // patched method returns.
    if (PushAndCall(L, &self, args)) {
      result = ToValue(L, -1);
    } else {
      engine::Log::Error("hotfix " + key + " failed: " + ErrorText(L));
    }
    lua_settop(L, top);
    return result;
  };
}

// Pushes table_on_top[name] without metamethods; its type.
int RawField(lua_State* L, const std::string& name) {
  // The table stays below the value found, so chained lookups pile up as globals, table, class,
  // method, and callers clear them with one lua_settop. The top must be a table, which is why
  // callers join these calls with a short-circuiting test of each type.
  lua_pushlstring(L, name.data(), name.size());
  return lua_rawget(L, -2);
}

int HotfixInstall(lua_State* L) {
  size_t length = 0;
  const char* key = luaL_checklstring(L, 1, &length);
  std::string name(key, length);
  luaL_argcheck(L, name.find('.') != std::string::npos, 1, "expected \"Class.Method\"");
  luaL_checktype(L, 2, LUA_TFUNCTION);
  // The upvalue is the userdata that the LuaEnv constructor filled with a weak handle to this
  // state.
  auto* weak = static_cast<std::weak_ptr<LuaState>*>(lua_touserdata(L, lua_upvalueindex(1)));
  auto state = weak->lock();
  if (!state) return luaL_error(L, "hotfix state is gone");
  // luaL_ref takes whatever is on top, and a script may have passed further arguments, so the
  // function is copied up from its fixed position.
  lua_pushvalue(L, 2);
  const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
  PatchSlots::Install(name, MakeBody(std::move(state), reference, name));
  return 0;
}

int HotfixRemove(lua_State* L) {
  size_t length = 0;
  const char* key = luaL_checklstring(L, 1, &length);
  lua_pushboolean(L, PatchSlots::Remove(std::string(key, length)));
  return 1;
}

int OpaqueGc(lua_State* L) {
  // Only the C++ value is destroyed here; the memory block belongs to Lua, which frees it itself.
  if (auto held = static_cast<ScriptValue*>(luaL_testudata(L, 1, OPAQUE_METATABLE))) held->~ScriptValue();
  return 0;
}

int WeakGc(lua_State* L) {
  static_cast<std::weak_ptr<LuaState>*>(lua_touserdata(L, 1))->~weak_ptr();
  return 0;
}

constexpr const char* HOST_FUNCTION_METATABLE = "qemo.HostFunction";

int HostFunctionGc(lua_State* L) {
  static_cast<LuaEnv::HostFunction*>(luaL_checkudata(L, 1, HOST_FUNCTION_METATABLE))->~function();
  return 0;
}

// Pushes the host function's result; false, with the message in `error`, when it raised.
bool RunHostFunction(lua_State* L, std::string& error) {
  auto* function = static_cast<LuaEnv::HostFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
  std::vector<ScriptValue> args;
  const int count = lua_gettop(L);
  // Inside a C function the stack starts with its arguments, so the indices 1 to count are exactly
  // what the script passed.
  for (int i = 1; i <= count; ++i) args.push_back(ToValue(L, i));
  try {
    PushValue(L, (*function)(args));
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

int CallHostFunction(lua_State* L) {
  char message[512] = {};
  {
    std::string error;
    if (RunHostFunction(L, error)) return 1;
    // A plain buffer carries the text past the end of the std::string. At most 511 bytes are
    // copied and the zero-filled rest ends the text, so a message of 600 bytes is cut to its first
    // 511.
    error.copy(message, sizeof message - 1);
  }
  // Raised only here, once every C++ object of this call is gone.
  return luaL_error(L, "%s", message);
}

int LogPrint(lua_State* L) {
  const int count = lua_gettop(L);
  std::string line;
  for (int i = 1; i <= count; ++i) {
    size_t length = 0;
    // luaL_tolstring converts every type, using __tostring where there is one, and pushes the
    // string, hence the pop in each round. print(1, nil, "a") logs the three texts 1, nil and a.
    const char* text = luaL_tolstring(L, i, &length);
    if (i > 1) line.push_back('\t');
    line.append(text, length);
    lua_pop(L, 1);
  }
  engine::Log::Info(line);
  return 0;
}

// Pushes the class table at `depth` along the __base chain of the class on top (which
// it replaces); false, with nothing pushed in its place, when the chain is shorter.
bool WalkBases(lua_State* L, int depth) {
  for (int i = 0; i < depth; ++i) {
    if (RawField(L, "__base") != LUA_TTABLE) {
      // Two values go: the field that is no table and the class it was read from. After false the
      // caller must not expect a class on top.
      lua_pop(L, 2);
      return false;
    }
    // Drops the class below its base, so each round leaves one table in the same slot; depth 0
    // leaves the class itself.
    lua_remove(L, -2);
  }
  return true;
}

// Lets the class on top find what it lacks in its base classes (set once per class).
void LinkBases(lua_State* L) {
  // Works on a copy, so the class is still on top for the caller. The loop is bounded because a
  // script could make a class its own ancestor.
  lua_pushvalue(L, -1);
  for (int i = 0; i < MAX_DEPTH; ++i) {
    if (RawField(L, "__base") != LUA_TTABLE) {
      lua_pop(L, 1);
      break;
    }
    // Here -2 is the class and -1 its base. A class that already has a metatable keeps it, whether
    // it was linked earlier or the script set its own; the walk then goes on to the base.
    if (!lua_getmetatable(L, -2)) {
      lua_createtable(L, 0, 1);
      lua_pushvalue(L, -2);
      lua_setfield(L, -2, "__index");
      lua_setmetatable(L, -3);
    } else {
      lua_pop(L, 1);
    }
    lua_remove(L, -2);
  }
  lua_pop(L, 1);
}

void OpenSandbox(lua_State* L) {
  static const luaL_Reg libraries[] = {
      {LUA_GNAME, luaopen_base},        {LUA_COLIBNAME, luaopen_coroutine}, {LUA_TABLIBNAME, luaopen_table},
      {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},   {LUA_UTF8LIBNAME, luaopen_utf8},
  };
  for (const auto& library : libraries) {
    luaL_requiref(L, library.name, library.func, 1);
    lua_pop(L, 1);
  }
  // This must follow the opening of the libraries, since the base library is what defines load,
  // loadfile and dofile.
  for (const char* name : {"load", "loadfile", "dofile", "require"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  lua_pushcfunction(L, LogPrint);
  lua_setglobal(L, "print");
  // Nothing may turn a function back into loadable bytes either.
  lua_getglobal(L, LUA_STRLIBNAME);
  // Strings find their methods in this same table, so the entry disappears for s:dump() as well.
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_pop(L, 1);
}

}  // namespace

#define PATCH_CLASS LuaState
LuaState::LuaState() : L(luaL_newstate()) {
  PATCHABLE_VOID(LuaState);
  // luaL_newstate gives null when memory runs out, so this test must come before the extra space
  // is written.
  if (!L) throw std::bad_alloc();
  // Values leaving the state find their owner here (coroutines inherit it).
  *static_cast<LuaState**>(lua_getextraspace(L)) = this;
}

LuaState::~LuaState() {
  // Closing runs the finalizers still due, which destroy the C++ values held in userdata. The
  // state gets here only when the last LuaEnv, installed body and held function or coroutine has
  // let go of it.
  if (L) lua_close(L);
}

#undef PATCH_CLASS
#define PATCH_CLASS LuaEnv
// The state must be owned by a shared_ptr from the start, because OwnerOf and the weak handle
// below depend on it.
LuaEnv::LuaEnv() : state_(std::make_shared<LuaState>()) {
  PATCHABLE_VOID(LuaEnv);
  lua_State* L = state_->L;
  OpenSandbox(L);
  luaL_newmetatable(L, OPAQUE_METATABLE);
  // Lua marks a userdata for finalization when its metatable is set, so __gc has to be in place
  // before the first PushOpaque.
  lua_pushcfunction(L, OpaqueGc);
  lua_setfield(L, -2, "__gc");
  // With this field getmetatable returns the text "locked", so a script cannot get at the
  // metatable and its __gc.
  lua_pushliteral(L, "locked");
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);

  // The hotfix functions reach the shared state through a weak handle owned by Lua.
  lua_createtable(L, 0, 2);
  void* memory = lua_newuserdatauv(L, sizeof(std::weak_ptr<LuaState>), 0);
  // Weak because the handle lives inside the state it points to: a strong one would be a cycle
  // that keeps the state open for good.
  new (memory) std::weak_ptr<LuaState>(state_);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, WeakGc);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  // The closure consumes this copy as its upvalue. The stack is then hotfix table, userdata,
  // closure, so -3 is the table, and the pop after it removes the userdata.
  lua_pushvalue(L, -1);
  lua_pushcclosure(L, HotfixInstall, 1);
  lua_setfield(L, -3, "install");
  lua_pop(L, 1);
  lua_pushcfunction(L, HotfixRemove);
  lua_setfield(L, -2, "remove");
  lua_setglobal(L, "hotfix");
}

void LuaEnv::DoString(std::string_view text, const std::string& chunkName) {
  PATCHABLE_VOID(DoString, text, chunkName);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  // If compiling fails the call is skipped; either way the message is on top for ErrorText.
  if (luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t") != LUA_OK ||
      lua_pcall(L, 0, 0, 0) != LUA_OK) {
    std::string message = ErrorText(L);
    lua_settop(L, top);
    throw std::runtime_error(message);
  }
  lua_settop(L, top);
}

ScriptValue LuaEnv::Call(const std::string& tableName, const std::string& className, const std::string& methodName,
                         const ScriptValue& instance, const std::vector<ScriptValue>& args) {
  PATCHABLE(Call, tableName, className, methodName, instance, args);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  // Raw lookups: a script's metamethods must not run (and fail) outside a protected call.
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  if (RawField(L, tableName) != LUA_TTABLE || RawField(L, className) != LUA_TTABLE ||
      RawField(L, methodName) != LUA_TFUNCTION) {
    lua_settop(L, top);
    return {};
  }
  // A null instance is left out altogether rather than passed as nil, so a function without self
  // gets its first argument first.
  if (!PushAndCall(L, instance.IsNull() ? nullptr : &instance, args)) {
    std::string message = ErrorText(L);
    lua_settop(L, top);
    throw std::runtime_error(message);
  }
  ScriptValue result = ToValue(L, -1);
  lua_settop(L, top);
  return result;
}

bool LuaEnv::HasClass(const std::string& tableName, const std::string& className) {
  PATCHABLE(HasClass, tableName, className);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  const bool found = RawField(L, tableName) == LUA_TTABLE && RawField(L, className) == LUA_TTABLE;
  lua_settop(L, top);
  return found;
}

bool LuaEnv::HasFunction(const std::string& tableName, const std::string& className, const std::string& methodName) {
  PATCHABLE(HasFunction, tableName, className, methodName);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  const bool found = RawField(L, tableName) == LUA_TTABLE && RawField(L, className) == LUA_TTABLE &&
                     RawField(L, methodName) == LUA_TFUNCTION;
  lua_settop(L, top);
  return found;
}

ScriptValue LuaEnv::NewObject(const std::string& tableName, const std::string& className) {
  PATCHABLE(NewObject, tableName, className);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  if (RawField(L, tableName) != LUA_TTABLE || RawField(L, className) != LUA_TTABLE) {
    lua_settop(L, top);
    return {};
  }
  const int classIndex = lua_gettop(L);
  // Linking the classes here makes a missing member of the object resolve step by step: object,
  // then its class, then __base and so on. It leaves the class on top, at classIndex.
  LinkBases(L);
  lua_newtable(L);           // the object
  lua_createtable(L, 0, 1);  // its metatable
  lua_pushvalue(L, classIndex);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  // Takes the object off the stack; from here on the reference alone keeps it from being
  // collected, until the last LuaObjectRef copy drops it.
  const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_settop(L, top);
  return ScriptValue::Variant(ScriptHost{std::any(std::make_shared<LuaObjectRef>(state_, L, reference))});
}

void LuaEnv::SetFunction(const std::string& tableName, const std::string& name, HostFunction function) {
  PATCHABLE_VOID(SetFunction, tableName, name, function);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  if (RawField(L, tableName) != LUA_TTABLE) {
    // Whatever was found is no table and is replaced by a new one under that name, even if it was
    // another value. After the pushes the stack is globals, table, name, table, so -4 is the
    // globals table.
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlstring(L, tableName.data(), tableName.size());
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  void* memory = lua_newuserdatauv(L, sizeof(HostFunction), 0);
  new (memory) HostFunction(std::move(function));
  // Pushes the metatable whether or not it already existed, and returns true only the first time,
  // when __gc still has to be set.
  if (luaL_newmetatable(L, HOST_FUNCTION_METATABLE)) {
    lua_pushcfunction(L, HostFunctionGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  lua_pushcclosure(L, CallHostFunction, 1);
  lua_pushlstring(L, name.data(), name.size());
  // lua_rawset wants the key below the value, so the name is moved under the closure.
  lua_insert(L, -2);
  lua_rawset(L, -3);
  lua_settop(L, top);
}

ScriptValue LuaEnv::Construct(const std::string& tableName, const std::string& className,
                              const std::vector<ScriptValue>& args) {
  PATCHABLE(Construct, tableName, className, args);
  // NewObject takes and releases the lock on its own and also links the base classes.
  ScriptValue object = NewObject(tableName, className);
  if (object.IsNull()) return object;
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  RawField(L, tableName);
  RawField(L, className);
  // Looks at the class and up to 32 bases. Only the nearest ctor runs, so a derived constructor
  // has to call its base's itself. A chain without any gives the object as it is, and what a ctor
  // returns is dropped.
  for (int depth = 0; depth <= MAX_DEPTH; ++depth) {
    if (RawField(L, "ctor") == LUA_TFUNCTION) {
      if (!PushAndCall(L, &object, args)) {
        std::string message = ErrorText(L);
        lua_settop(L, top);
        throw std::runtime_error(message);
      }
      break;
    }
    // Removes the value that is no function, so that the class is on top again for WalkBases.
    lua_pop(L, 1);
    if (!WalkBases(L, 1)) break;
  }
  lua_settop(L, top);
  return object;
}

std::optional<int> LuaEnv::MethodParameters(const std::string& tableName, const std::string& className,
                                            const std::string& methodName, int depth) {
  PATCHABLE(MethodParameters, tableName, className, methodName, depth);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  std::optional<int> parameters;
  if (RawField(L, tableName) == LUA_TTABLE && RawField(L, className) == LUA_TTABLE && WalkBases(L, depth) &&
      RawField(L, methodName) == LUA_TFUNCTION) {
    lua_Debug info;
    lua_getinfo(L, ">u", &info);
    // Self counts as a parameter in Lua: function C:m(a, b) has 3 and reports 2. A function
    // declared without any would give -1, which means vararg, hence the lower bound of 0.
    parameters = info.isvararg ? -1 : std::max(0, static_cast<int>(info.nparams) - 1);
  }
  lua_settop(L, top);
  return parameters;
}

ScriptValue LuaEnv::CallAt(const std::string& tableName, const std::string& className, const std::string& methodName,
                           int depth, const ScriptValue& instance, const std::vector<ScriptValue>& args) {
  PATCHABLE(CallAt, tableName, className, methodName, depth, instance, args);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  // Each lookup is raw, so the method must be defined on the class at that depth itself. Depth 1
  // thus reaches the base's version even where the class overrides it, still with the same
  // instance.
  if (RawField(L, tableName) != LUA_TTABLE || RawField(L, className) != LUA_TTABLE || !WalkBases(L, depth) ||
      RawField(L, methodName) != LUA_TFUNCTION) {
    lua_settop(L, top);
    return {};
  }
  if (!PushAndCall(L, instance.IsNull() ? nullptr : &instance, args)) {
    std::string message = ErrorText(L);
    lua_settop(L, top);
    throw std::runtime_error(message);
  }
  ScriptValue result = ToValue(L, -1);
  lua_settop(L, top);
  return result;
}

LuaEnv::Ref LuaEnv::NewEnvironment() {
  PATCHABLE(NewEnvironment);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  // Only reads fall through to the globals: a script's assignment to a new global name lands in
  // its own environment and is not seen by the others.
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void LuaEnv::SetIn(Ref environment, const std::string& name, const ScriptValue& value) {
  PATCHABLE_VOID(SetIn, environment, name, value);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  // A reference that names no table, NO_REF included, makes this a no-op. Setting a null value
  // removes the entry, after which a global of that name shows through again.
  if (lua_rawgeti(L, LUA_REGISTRYINDEX, environment) == LUA_TTABLE) {
    lua_pushlstring(L, name.data(), name.size());
    PushValue(L, value);
    lua_rawset(L, -3);
  }
  lua_settop(L, top);
}

void LuaEnv::DoStringIn(Ref environment, std::string_view text, const std::string& chunkName) {
  PATCHABLE_VOID(DoStringIn, environment, text, chunkName);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  if (luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t") == LUA_OK) {
    // The swap must come between compiling and running. Functions the chunk defines share this
    // upvalue, so they still see the environment when they are called later.
    lua_rawgeti(L, LUA_REGISTRYINDEX, environment);
    lua_setupvalue(L, -2, 1);  // a main chunk's one upvalue is its _ENV
    if (lua_pcall(L, 0, 0, 0) == LUA_OK) {
      lua_settop(L, top);
      return;
    }
  }
  std::string message = ErrorText(L);
  lua_settop(L, top);
  throw std::runtime_error(message);
}

LuaEnv::Ref LuaEnv::FunctionIn(Ref environment, const std::string& name) {
  PATCHABLE(FunctionIn, environment, name);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  Ref function = NO_REF;
  // The raw lookup finds only what the script itself defined: a global such as "print" does not
  // count. The caller owns the new reference and gives it back through Release.
  if (lua_rawgeti(L, LUA_REGISTRYINDEX, environment) == LUA_TTABLE && RawField(L, name) == LUA_TFUNCTION) {
    function = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  lua_settop(L, top);
  return function;
}

void LuaEnv::CallFunction(Ref function) {
  PATCHABLE_VOID(CallFunction, function);
  std::lock_guard lock(state_->mutex);
  lua_State* L = state_->L;
  const int top = lua_gettop(L);
  // NO_REF finds nil in the registry, so calling an optional function that the script lacks does
  // nothing and raises nothing.
  if (lua_rawgeti(L, LUA_REGISTRYINDEX, function) == LUA_TFUNCTION && lua_pcall(L, 0, 0, 0) != LUA_OK) {
    std::string message = ErrorText(L);
    lua_settop(L, top);
    throw std::runtime_error(message);
  }
  lua_settop(L, top);
}

void LuaEnv::Release(Ref reference) {
  PATCHABLE_VOID(Release, reference);
  if (reference == NO_REF) return;
  std::lock_guard lock(state_->mutex);
  // Lua may reuse a freed number for another value, so each reference is to be released once and
  // not used afterwards.
  luaL_unref(state_->L, LUA_REGISTRYINDEX, reference);
}

void LuaEnv::CollectStep() {
  PATCHABLE_VOID(CollectStep);
  std::lock_guard lock(state_->mutex);
  // A step can run finalizers, so C++ values held by dead userdata may be destroyed here, on this
  // thread and under the lock.
  lua_gc(state_->L, LUA_GCSTEP, 0);
}

}  // namespace qemo
