/*
 * Hosts one logic object on a scene object and passes the component's callbacks on to it. Awake
 * indexes the scene arguments by key, InitMethods makes the object and stores its callback methods
 * in MethodDic, and each later callback goes through DoMethod, which looks its name up there and
 * hands the method to Run. GetAndDoMethod skips the dictionary and asks the class each time, while
 * messages go to a MsgHandler. OnDestroy drops the object and the dictionary, after which DoMethod
 * does nothing.
 */
#include "patch/logic_behaviour.h"

#include <exception>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "patch/patch_behaviour.h"

#define PATCH_CLASS LogicBehaviour

namespace qemo {

void LogicBehaviour::Bind(engine::ClassBinder<LogicBehaviour>& c) {
  c.Field("BaseTypeArgs", &LogicBehaviour::BaseTypeArgs)
      .Field("ObjectArgs", &LogicBehaviour::ObjectArgs)
      .Field("ClassName", &LogicBehaviour::ClassName)
      .Field("StopUpdate", &LogicBehaviour::StopUpdate)
      .Method("SetWindowData", &LogicBehaviour::SetWindowData)
      .Method(MsgEvent::MESSAGE, &LogicBehaviour::MessageForwarding);
}

engine::GameObject* LogicBehaviour::GetSceneObjectArgs(const std::string& key) const {
  PATCHABLE(GetSceneObjectArgs, key);
  auto it = ComponentArgs.find(key);
  return it == ComponentArgs.end() ? nullptr : it->second.Get();
}

std::string LogicBehaviour::GetBaseArgs(const std::string& key) const {
  PATCHABLE(GetBaseArgs, key);
  auto it = BaseArgs.find(key);
  return it == BaseArgs.end() ? std::string() : it->second;
}

// Compares the registered class name exactly, so a component of a derived class does not match its
// base's name, unlike GetArgsComponentByType. Components with no registered class are passed over,
// and the first match wins.
engine::Component* LogicBehaviour::GetArgsComponentByName(const std::string& key,
                                                          const std::string& componentName) const {
  PATCHABLE(GetArgsComponentByName, key, componentName);
  engine::GameObject* object = GetSceneObjectArgs(key);
  if (!object) return nullptr;
  for (engine::Component* component : object->Components()) {
    const engine::ClassInfo* info = engine::ClassRegistry::Of(*component);
    if (info && info->Name() == componentName) return component;
  }
  return nullptr;
}

engine::Component* LogicBehaviour::GetArgsComponentByType(const std::string& key,
                                                          std::type_index componentType) const {
  PATCHABLE(GetArgsComponentByType, key, componentType);
  engine::GameObject* object = GetSceneObjectArgs(key);
  return object ? ComponentOfType(*object, componentType) : nullptr;
}

void LogicBehaviour::Awake() {
  PATCHABLE_VOID(Awake);
  // Both maps are filled before InitMethods, so InitLogicBehaviour can already read arguments from
  // its host. emplace keeps the first entry of a repeated key: with ("id", "1") then ("id", "2"),
  // GetBaseArgs("id") gives "1".
  ComponentArgs.clear();
  for (const ObjectArg& arg : ObjectArgs) ComponentArgs.emplace(arg.Key, arg.target);
  BaseArgs.clear();
  for (const BaseArg& arg : BaseTypeArgs) BaseArgs.emplace(arg.Key, arg.Value);
  InitMethods();
  DoMethod("OnCreated", {});
}

void LogicBehaviour::InitMethods() {
  PATCHABLE_VOID(InitMethods);
  logicInstance = LogicInstance::CreateCompiled(ClassName);
  // For ClassName "Shop" the tries are compiled "Shop", compiled "PatchHotfix.Shop", then the
  // patch class "PatchHotfix.Shop". The empty check keeps a bare "PatchHotfix." from being looked
  // up.
  if (!logicInstance && !ClassName.empty()) {
    logicInstance = LogicInstance::CreateCompiled(std::string(LogicInstance::PATCH_NAMESPACE) + "." + ClassName);
  }
  std::optional<MethodObj> init;
  // A compiled class may declare the hook with any parameter count, since missing arguments arrive
  // as null. A patch class must have it with exactly one parameter, the host.
  if (logicInstance) {
    init = LogicInstance::Declared(logicInstance, INIT_LOGIC_BEHAVIOUR, false);
  } else {
    logicInstance = LogicInstance::CreatePatch(ClassName);
    init = GetMethodFromPatchType(logicInstance, INIT_LOGIC_BEHAVIOUR, 1);
  }
  if (!logicInstance) return;
  // emplace discards an earlier dictionary, so methods added before this point are lost. Those the
  // hook adds through AddMethod stay, except where the class itself declares a callback of the
  // same name, which the loop below then stores over it.
  MethodDic.emplace();
  if (init) Run(*init, INIT_LOGIC_BEHAVIOUR, {ToScript(this)});
  for (const char* name : PatchBehaviour::CALLBACKS) AddMethodToList(name, logicInstance);
}

void LogicBehaviour::AddMethodToList(const std::string& methodName, const std::shared_ptr<LogicInstance>& logicObject) {
  PATCHABLE_VOID(AddMethodToList, methodName, logicObject);
  // Compiled static methods are left out (withStatic is false), and a name the class does not
  // declare gets no entry, so DoMethod later skips it silently.
  if (auto method = LogicInstance::Declared(logicObject, methodName, false)) AddMethod(methodName, std::move(*method));
}

void LogicBehaviour::AddMethod(const std::string& key, MethodObj methodObj) {
  PATCHABLE_VOID(AddMethod, key, methodObj);
  if (!MethodDic) MethodDic.emplace();
  (*MethodDic)[key] = std::move(methodObj);
}

std::optional<LogicBehaviour::MethodObj> LogicBehaviour::GetMethodFromPatchType(
    const std::shared_ptr<LogicInstance>& patchObject, const std::string& name, int paramCount) {
  PATCHABLE_STATIC(GetMethodFromPatchType, patchObject, name, paramCount);
  return LogicInstance::FindPatchMethod(patchObject, name, paramCount);
}

void LogicBehaviour::Run(const MethodObj& method, const std::string& methodName, const LogicArgs& args) {
  PATCHABLE_VOID(Run, method, methodName, args);
  // Errors stop here so that a failing logic method does not break the engine callback that led to
  // it. Only exceptions derived from std::exception are caught.
  try {
    method.Invoke(args);
  } catch (const std::exception& e) {
    engine::Log::Error("LogicBehaviour on " + gameObject()->Describe() + ": " + methodName + " of " + ClassName +
                       " failed: " + e.what());
  }
}

void LogicBehaviour::DoMethod(const std::string& methodName, const LogicArgs& args) {
  PATCHABLE_VOID(DoMethod, methodName, args);
  if (!logicInstance || !MethodDic) return;
  auto it = MethodDic->find(methodName);
  if (it == MethodDic->end()) return;
  // The copy shares ownership of the logic object. The running method may replace its own entry or
  // cause OnDestroy to clear the dictionary, and a reference into the map would then dangle.
  const MethodObj method = it->second;
  Run(method, methodName, args);
}

std::optional<LogicBehaviour::MethodObj> LogicBehaviour::GetClassMethod(const std::string& methodName) const {
  PATCHABLE(GetClassMethod, methodName);
  return LogicInstance::Declared(logicInstance, methodName, false);
}

void LogicBehaviour::GetAndDoMethod(const std::string& methodName, const LogicArgs& args) {
  PATCHABLE_VOID(GetAndDoMethod, methodName, args);
  if (!logicInstance) return;
  if (auto method = GetClassMethod(methodName)) Run(*method, methodName, args);
}

void LogicBehaviour::SetWindowData(const JsonValue& data) {
  PATCHABLE_VOID(SetWindowData, data);
  DoMethod("SetWindowData", {ToScript(data)});
}

void LogicBehaviour::MessageForwarding(const MsgEvent& message) {
  PATCHABLE_VOID(MessageForwarding, message);
  if (!msgHandler) msgHandler.emplace(this);
  msgHandler->Invoke(message);
}

void LogicBehaviour::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  DoMethod("OnActivated", {});
}

void LogicBehaviour::Start() {
  PATCHABLE_VOID(Start);
  DoMethod("OnFirstFrame", {});
}

void LogicBehaviour::Update() {
  PATCHABLE_VOID(Update);
  // StopUpdate holds back OnFrame alone; OnLateFrame is still forwarded from LateUpdate.
  if (!StopUpdate) DoMethod("OnFrame", {});
}

void LogicBehaviour::LateUpdate() {
  PATCHABLE_VOID(LateUpdate);
  DoMethod("OnLateFrame", {});
}

void LogicBehaviour::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  DoMethod("OnDeactivated", {});
}

void LogicBehaviour::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  // OnRemoved must run first, while the object and its methods can still be found. Each MethodDic
  // entry also owns the logic object, so both resets are needed before this component lets go of
  // it.
  DoMethod("OnRemoved", {});
  logicInstance.reset();
  MethodDic.reset();
}

void LogicBehaviour::OnApplicationFocus(bool focused) {
  PATCHABLE_VOID(OnApplicationFocus, focused);
  DoMethod("OnAppFocus", {ToScript(focused)});
}

void LogicBehaviour::OnApplicationPause(bool paused) {
  PATCHABLE_VOID(OnApplicationPause, paused);
  DoMethod("OnAppPaused", {ToScript(paused)});
}

void LogicBehaviour::OnApplicationQuit() {
  PATCHABLE_VOID(OnApplicationQuit);
  DoMethod("OnAppQuit", {});
}

}  // namespace qemo
