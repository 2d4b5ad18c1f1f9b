/*
 * Builds logic objects from scene data, pairs them with patch instances where these can be
 * created, and runs their methods when the engine calls the component. Awake prepares the argument
 * lookups, the logic objects and the method lists in MethodDic, then raises OnCreated. The engine
 * callbacks go through DoMethod, which reads those lists. Forwarded messages go to a MsgHandler
 * instead, which works from the pairs in LogicAndHotfix. OnDestroy drops the lists after
 * OnRemoved, and DoMethod then does nothing.
 */
#include "patch/patch_behaviour.h"

#include <algorithm>
#include <exception>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"

namespace qemo {

#define PATCH_CLASS PatchLoader
void PatchLoader::Bind(LogicBinder<PatchLoader>& c) { c.Field("HotfixName", &PatchLoader::HotfixName); }

#undef PATCH_CLASS
#define PATCH_CLASS PatchBehaviour
void PatchBehaviour::Bind(engine::ClassBinder<PatchBehaviour>& c) {
  c.Field("BaseTypeArgs", &PatchBehaviour::BaseTypeArgs)
      .Field("ObjectArgs", &PatchBehaviour::ObjectArgs)
      .Field("Logics", &PatchBehaviour::Logics)
      .Field("StopUpdate", &PatchBehaviour::StopUpdate)
      .Method("SetWindowData", &PatchBehaviour::SetWindowData)
      .Method(MsgEvent::MESSAGE, &PatchBehaviour::MessageForwarding);
}

engine::GameObject* PatchBehaviour::GetSceneObjectArgs(const std::string& key) const {
  PATCHABLE(GetSceneObjectArgs, key);
  auto it = ComponentArgs.find(key);
  return it == ComponentArgs.end() ? nullptr : it->second.Get();
}

engine::Component* PatchBehaviour::GetComponentByName(const std::string& key, const std::string& componentName) const {
  PATCHABLE(GetComponentByName, key, componentName);
  engine::GameObject* object = GetSceneObjectArgs(key);
  if (!object) return nullptr;
  for (engine::Component* component : object->Components()) {
    // A component without registered class information is passed over, so it can't be found by
    // name.
    const engine::ClassInfo* info = engine::ClassRegistry::Of(*component);
    if (info && info->Name() == componentName) return component;
  }
  return nullptr;
}

engine::Component* PatchBehaviour::GetComponentByType(const std::string& key, std::type_index componentType) const {
  PATCHABLE(GetComponentByType, key, componentType);
  engine::GameObject* object = GetSceneObjectArgs(key);
  return object ? ComponentOfType(*object, componentType) : nullptr;
}

std::optional<std::string> PatchBehaviour::GetBaseArgs(const std::string& key) const {
  PATCHABLE(GetBaseArgs, key);
  auto it = BaseArgs.find(key);
  if (it == BaseArgs.end()) return std::nullopt;
  return it->second;
}

void PatchBehaviour::MakeLogics() {
  PATCHABLE_VOID(MakeLogics);
  logics_.clear();
  if (!Logics) return;
  for (size_t i = 0; i < Logics->size(); ++i) {
    const JsonObject* data = (*Logics)[i].ObjectRaw();
    const JsonValue* name = data ? data->Find("class") : nullptr;
    // Data that is no object, lacks "class" or holds something other than text there ends up as a
    // null logic, just like a class that can't be created, and shares the warning below.
    LogicPtr logic = name && name->String() ? LogicInstance::CreateCompiled(*name->String()) : nullptr;
    if (!logic) {
      engine::Log::Warning("PatchBehaviour on " + gameObject()->Describe() + ": Logics[" + std::to_string(i) +
                           "] names no logic class (member \"class\"); skipped");
      continue;
    }
    // Works on a copy: "class" must go because it is no field of the logic object, while the scene
    // data in Logics has to keep it for another call of MakeLogics.
    auto fields = std::make_shared<JsonObject>(*data);
    fields->Remove("class");
    logic->Compiled()->SetFields(*logic->Object(), *fields);
    logics_.push_back(std::move(logic));
  }
}

void PatchBehaviour::Awake() {
  PATCHABLE_VOID(Awake);
  ComponentArgs.clear();
  // With duplicate keys the first entry wins, because emplace leaves an existing key alone: two
  // entries under "door" keep the first one's target. The BaseArgs loop below behaves the same
  // way.
  for (const ObjectArg& arg : ObjectArgs) ComponentArgs.emplace(arg.Key, arg.target);
  BaseArgs.clear();
  for (const BaseArg& arg : BaseTypeArgs) BaseArgs.emplace(arg.Key, arg.Value);
  // The order matters: InitMethods walks the logic objects made here, and OnCreated can reach a
  // method only once InitMethods has listed it.
  MakeLogics();
  InitMethods();
  DoMethod("OnCreated", {});
}

void PatchBehaviour::InitMethods() {
  PATCHABLE_VOID(InitMethods);
  // Starts from an empty map, which drops earlier lists and also switches DoMethod on, since that
  // ignores calls while there is no map.
  MethodDic.emplace();
  for (const LogicPtr& logic : logics_) {
    const auto* loader = dynamic_cast<const PatchLoader*>(logic->Object());
    // A logic class with the short name "Door" looks for "DoorHotfix"; a PatchLoader's HotfixName
    // is used exactly as written.
    const std::string patchName = loader ? loader->HotfixName : logic->Compiled()->ShortName() + HOTFIX_SUFFIX;
    // The compiled logic object gets the behaviour before its patch instance is created, so its
    // InitPatchBehaviour can't count on finding that instance yet.
    if (auto* introduced = dynamic_cast<IPatchBehaviourLogic*>(logic->Object())) introduced->InitPatchBehaviour(this);
    LogicPtr patch = LogicInstance::CreatePatch(patchName);
    if (patch) {
      HotfixLogics.push_back(patch);
      if (auto init = GetMethodFromPatchType(patch, INIT_PATCH_BEHAVIOUR, 1)) init->Invoke({ToScript(this)});
      if (auto init = GetMethodFromPatchType(patch, INIT_PATCH_INSTANCE_BASE, 1)) {
        init->Invoke({ToScript(logic->Object())});
      }
    }
    // Runs without a patch instance too, so that an unpatched logic object still gets its compiled
    // methods listed.
    for (const char* name : CALLBACKS) AddMethodToList(name, patch, logic);
    const bool known = std::any_of(LogicAndHotfix.begin(), LogicAndHotfix.end(),
                                   [&](const auto& entry) { return entry.first == logic; });
    if (!known) LogicAndHotfix.emplace_back(logic, patch);
  }
}

void PatchBehaviour::AddMethodToList(const std::string& methodName, const LogicPtr& patchObject,
                                     const LogicPtr& logicObject) {
  PATCHABLE_VOID(AddMethodToList, methodName, patchObject, logicObject);
  // The choice is made per callback name: a patch class declaring only OnFrame replaces the
  // compiled OnFrame, while the logic object's other compiled callbacks stay in use. A logic
  // object adds at most one method per name.
  if (auto declared = LogicInstance::Declared(patchObject, methodName, false)) {
    GetList(methodName).push_back(std::move(*declared));
    return;
  }
  if (auto compiled = LogicInstance::Declared(logicObject, methodName, false)) {
    GetList(methodName).push_back(std::move(*compiled));
  }
}

// Returns the live list and creates it, empty, when the key is new. It also creates the map if
// there is none, unlike DoMethod, which treats a missing map or key as nothing to run.
std::vector<PatchBehaviour::MethodObj>& PatchBehaviour::GetList(const std::string& key) {
  if (!MethodDic) MethodDic.emplace();
  return (*MethodDic)[key];
}

std::optional<PatchBehaviour::MethodObj> PatchBehaviour::GetMethodFromPatchType(const LogicPtr& patchObject,
                                                                              const std::string& name,
                                                                              int paramCount) {
  PATCHABLE_STATIC(GetMethodFromPatchType, patchObject, name, paramCount);
  return LogicInstance::FindPatchMethod(patchObject, name, paramCount);
}

void PatchBehaviour::DoMethod(const std::string& methodName, const LogicArgs& args) {
  PATCHABLE_VOID(DoMethod, methodName, args);
  // There is no map before InitMethods has run or after OnDestroy, so callbacks arriving then are
  // dropped quietly.
  if (!MethodDic) return;
  auto it = MethodDic->find(methodName);
  if (it == MethodDic->end()) return;
  // A copy: a method may change the lists (or remove the behaviour) while they run.
  const std::vector<MethodObj> list = it->second;
  for (const MethodObj& method : list) {
    try {
      method.Invoke(args);
    } catch (const std::exception& e) {
      engine::Log::Error("PatchBehaviour on " + gameObject()->Describe() + ": " + methodName + " of " +
                         method.Instance->ClassName() + " failed: " + e.what());
      return;
    }
  }
}

void PatchBehaviour::SetWindowData(const JsonValue& data) {
  PATCHABLE_VOID(SetWindowData, data);
  // The data is passed as exactly one argument, even when it is JSON null; a message sent with a
  // null value carries no argument at all.
  DoMethod("SetWindowData", {ToScript(data)});
}

void PatchBehaviour::MessageForwarding(const MsgEvent& message) {
  PATCHABLE_VOID(MessageForwarding, message);
  // Made on the first message and then kept, so the method lookups the handler caches per name
  // last from one message to the next.
  if (!msgHandler) msgHandler.emplace(this);
  msgHandler->Invoke(message);
}

void PatchBehaviour::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  DoMethod("OnActivated", {});
}

void PatchBehaviour::Start() {
  PATCHABLE_VOID(Start);
  DoMethod("OnFirstFrame", {});
}

void PatchBehaviour::Update() {
  PATCHABLE_VOID(Update);
  // The flag is read on each update, so changing it takes effect at the next one. It holds back
  // OnFrame alone; OnLateFrame is still forwarded.
  if (!StopUpdate) DoMethod("OnFrame", {});
}

void PatchBehaviour::LateUpdate() {
  PATCHABLE_VOID(LateUpdate);
  DoMethod("OnLateFrame", {});
}

void PatchBehaviour::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  DoMethod("OnDeactivated", {});
}

void PatchBehaviour::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  DoMethod("OnRemoved", {});
  // Must follow OnRemoved, which needs the lists. It also releases the instances that the listed
  // methods hold.
  MethodDic.reset();
}

void PatchBehaviour::OnApplicationFocus(bool focused) {
  PATCHABLE_VOID(OnApplicationFocus, focused);
  DoMethod("OnAppFocus", {ToScript(focused)});
}

void PatchBehaviour::OnApplicationPause(bool paused) {
  PATCHABLE_VOID(OnApplicationPause, paused);
  DoMethod("OnAppPaused", {ToScript(paused)});
}

void PatchBehaviour::OnApplicationQuit() {
  PATCHABLE_VOID(OnApplicationQuit);
  DoMethod("OnAppQuit", {});
}

}  // namespace qemo
