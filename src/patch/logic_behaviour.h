// The single-logic sibling of PatchBehaviour: a scene component that makes one logic
// object from ClassName and forwards the same callbacks to it. The class is a compiled
// one of that name, else the compiled "PatchHotfix." + name, else the patch class
// "PatchHotfix." + name of the patch domain. A logic class may take its host through
// InitLogicBehaviour(behaviour), called once right after the object is made. Callbacks use
// the methods found at creation; messages (MessageForwarding) look the method up afresh
// each time and so run whatever StopUpdate says. StopUpdate is true unless the scene sets
// it false: OnFrame is then not forwarded. An error of a forwarded method is logged and
// ends that one forwarding.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "patch/base_arg.h"
#include "patch/logic_class.h"
#include "patch/msg_event.h"
#include "patch/msg_handler.h"

namespace qemo {

class LogicBehaviour : public engine::Component {
 public:
  static constexpr const char* INIT_LOGIC_BEHAVIOUR = "InitLogicBehaviour";
  using MethodObj = MethodInstance;

  static void Bind(engine::ClassBinder<LogicBehaviour>& c);

  engine::GameObject* GetSceneObjectArgs(const std::string& key) const;
  // The empty text when the key is missing.
  std::string GetBaseArgs(const std::string& key) const;
  engine::Component* GetArgsComponentByName(const std::string& key, const std::string& componentName) const;
  // The component of that type (or of a class derived from it) on that scene object.
  engine::Component* GetArgsComponentByType(const std::string& key, std::type_index componentType) const;
  void InitMethods();
  void AddMethodToList(const std::string& methodName, const std::shared_ptr<LogicInstance>& logicObject);
  // A later registration of a name replaces the earlier one.
  void AddMethod(const std::string& key, MethodObj methodObj);
  static std::optional<MethodObj> GetMethodFromPatchType(const std::shared_ptr<LogicInstance>& patchObject,
                                                        const std::string& name, int paramCount);
  void DoMethod(const std::string& methodName, const LogicArgs& args);
  void GetAndDoMethod(const std::string& methodName, const LogicArgs& args);
  std::optional<MethodObj> GetClassMethod(const std::string& methodName) const;
  void SetWindowData(const JsonValue& data);
  void MessageForwarding(const MsgEvent& message);
  LogicInstance* Logic() const { return logicInstance.get(); }

  // Scene data.
  std::vector<BaseArg> BaseTypeArgs;
  std::vector<ObjectArg> ObjectArgs;
  std::string ClassName;
  bool StopUpdate = true;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  // Invokes the method; an error is logged and ends only this call.
  void Run(const MethodObj& method, const std::string& methodName, const LogicArgs& args);

  std::map<std::string, engine::Handle<engine::GameObject>, std::less<>> ComponentArgs;
  std::map<std::string, std::string, std::less<>> BaseArgs;
  std::optional<std::map<std::string, MethodObj, std::less<>>> MethodDic;
  std::shared_ptr<LogicInstance> logicInstance;
  std::optional<MsgHandler> msgHandler;
};

}  // namespace qemo
