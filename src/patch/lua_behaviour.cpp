/*
 * Runs a Lua script from scene data on its scene object. Awake first asks MayRun, then gives the
 * script its own environment inside one Lua state shared by these behaviours, runs it once and
 * keeps references to the handler functions it defined. The engine callbacks call those references
 * through CallScript, which logs errors. OnDestroy calls the last handler and then releases the
 * references and the environment.
 */
#include "patch/lua_behaviour.h"

#include <cctype>
#include <exception>

#include "core/patch_slot.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "patch/patch_signature.h"

#define PATCH_CLASS LuaBehaviour

namespace qemo {

namespace {

// Searches depth first for a string value equal to the whole text; object keys are not compared.
// In {"a": ["x", "yz"]} the text "yz" is found, "y" is not.
bool HoldsText(const JsonValue& tree, const std::string& text) {
  if (const std::string* s = tree.String()) return *s == text;
  if (const JsonObject* object = tree.ObjectRaw()) {
    for (const auto& member : *object) {
      if (HoldsText(member.second, text)) return true;
    }
  } else if (const JsonArray* array = tree.ArrayRaw()) {
    for (const JsonValue& item : *array) {
      if (HoldsText(item, text)) return true;
    }
  }
  return false;
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void LuaBehaviour::Bind(engine::ClassBinder<LuaBehaviour>& c) {
  c.Field("luaScript", &LuaBehaviour::luaScript).Field("injections", &LuaBehaviour::injections);
}

void LuaBehaviour::TrustScripts(const std::vector<std::string>& digests) {
  PATCHABLE_STATIC_VOID(TrustScripts, digests);
  // Each call replaces the earlier list. An empty list leaves only scripts found in the active
  // built-in scene able to run.
  trusted_.clear();
  for (const std::string& digest : digests) trusted_.insert(Lower(digest));
}

bool LuaBehaviour::MayRun(const std::string& script) {
  PATCHABLE_STATIC(MayRun, script);
  // The digest covers the exact script text, so changing a single space requires a new entry.
  // Otherwise the script must appear word for word as a value in the built-in scene that is active
  // at the time of the call.
  if (trusted_.count(PatchSignature::Sha256Hex(script)) != 0) return true;
  const std::optional<JsonValue> builtIn = engine::BuiltinResources::FindScene(engine::SceneLoader::ActiveSceneName());
  return builtIn && HoldsText(*builtIn, script);
}

LuaEnv& LuaBehaviour::SharedState() {
  static LuaEnv* state = new LuaEnv();  // never closed: scripts of later scenes share it
  return *state;
}

void LuaBehaviour::Awake() {
  PATCHABLE_VOID(Awake);
  if (luaScript.empty()) return;
  if (!MayRun(luaScript)) {
    engine::Log::Error("LuaBehaviour on " + gameObject()->Describe() + ": the script " +
                       PatchSignature::Sha256Hex(luaScript) +
                       " is neither built in nor listed by the verified patch loader; not run");
    return;
  }
  LuaEnv& lua = SharedState();
  // The names are set before the script runs, so its top-level code can already use them.
  // Injections come last, and one called "self" therefore takes the place of the component.
  scriptEnv = lua.NewEnvironment();
  lua.SetIn(scriptEnv, "self", ToScript(this));
  lua.SetIn(scriptEnv, "sceneObject", ToScript(gameObject()));
  // The scene object carries its own transform.
  lua.SetIn(scriptEnv, "transform", ToScript(gameObject()));
  for (const Injection& injection : injections) lua.SetIn(scriptEnv, injection.name, ToScript(injection.target.Get()));
  LuaEnv::Ref onCreated = LuaEnv::NO_REF;
  try {
    // The script has to run before any handler is looked up, since running it is what defines the
    // functions. If either step throws, onCreated is still NO_REF and ReleaseAll gives back the
    // environment.
    lua.DoStringIn(scriptEnv, luaScript, CHUNK_NAME);
    onCreated = lua.FunctionIn(scriptEnv, "oncreated");
  } catch (const std::exception& e) {
    engine::Log::Error("LuaBehaviour on " + gameObject()->Describe() + ": " + e.what());
    ReleaseAll();
    return;
  }
  // These references are taken before oncreated is called, so a handler that oncreated defines or
  // replaces is not picked up.
  luaOnFirstFrame = lua.FunctionIn(scriptEnv, "onfirstframe");
  luaOnFrame = lua.FunctionIn(scriptEnv, "onframe");
  luaOnRemoved = lua.FunctionIn(scriptEnv, "onremoved");
  luaOnActivated = lua.FunctionIn(scriptEnv, "onactivated");
  luaOnDeactivated = lua.FunctionIn(scriptEnv, "ondeactivated");
  CallScript(onCreated, "oncreated");
  lua.Release(onCreated);
}

void LuaBehaviour::CallScript(LuaEnv::Ref function, const char* name) {
  PATCHABLE_VOID(CallScript, function, name);
  // NO_REF stands for a handler the script does not have. A handler that fails is kept, so a
  // broken onframe is called and logged again on the next frame.
  if (function == LuaEnv::NO_REF) return;
  try {
    SharedState().CallFunction(function);
  } catch (const std::exception& e) {
    engine::Log::Error("LuaBehaviour on " + gameObject()->Describe() + ": " + name + ": " + e.what());
  }
}

void LuaBehaviour::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  CallScript(luaOnActivated, "onactivated");
}

void LuaBehaviour::Start() {
  PATCHABLE_VOID(Start);
  CallScript(luaOnFirstFrame, "onfirstframe");
}

void LuaBehaviour::Update() {
  PATCHABLE_VOID(Update);
  CallScript(luaOnFrame, "onframe");
  const double now = gameObject()->runtime().Time();
  // The collection step happens even when the script has no onframe. The comparison is strict:
  // with an interval of 1 and a last step at 10, time 11 does nothing and 11.5 runs a step.
  if (now - lastGCTime > GCInterval) {
    SharedState().CollectStep();
    lastGCTime = now;
  }
}

void LuaBehaviour::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  CallScript(luaOnDeactivated, "ondeactivated");
}

void LuaBehaviour::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  // onremoved needs its function and environment, so it is called before ReleaseAll.
  CallScript(luaOnRemoved, "onremoved");
  ReleaseAll();
  injections.clear();
}

void LuaBehaviour::ReleaseAll() {
  PATCHABLE_VOID(ReleaseAll);
  LuaEnv& lua = SharedState();
  // Setting each reference to NO_REF afterwards makes CallScript skip it and keeps a second
  // ReleaseAll, as when OnDestroy follows a failed Awake, from releasing it twice.
  for (LuaEnv::Ref* ref : {&luaOnFirstFrame, &luaOnFrame, &luaOnRemoved, &luaOnActivated, &luaOnDeactivated, &scriptEnv}) {
    lua.Release(*ref);
    *ref = LuaEnv::NO_REF;
  }
}

}  // namespace qemo

namespace qemo::engine {

Injection JsonConvert<Injection>::From(const JsonValue& value) {
  const JsonObject* entry = value.ObjectRaw();
  if (!entry) ThrowJsonMismatch(value, "{\"name\": text, \"target\": reference}");
  Injection injection;
  if (const JsonValue* name = entry->Find("name")) injection.name = FromJson<std::string>(*name);
  // Only a missing or null target is accepted here, so the returned injection has no object yet.
  if (const JsonValue* target = entry->Find("target"); target && !target->IsNull()) {
    ThrowJsonMismatch(*target, "reference ({\"$ref\": path})");
  }
  return injection;
}

// A live target is written as its description text, an empty one as null.
JsonValue JsonConvert<Injection>::To(const Injection& injection) {
  const GameObject* target = injection.target.Get();
  return JsonValue(MakeObject({{"name", JsonValue(injection.name)},
                               {"target", target ? JsonValue(target->Describe()) : JsonValue()}}));
}

}  // namespace qemo::engine
