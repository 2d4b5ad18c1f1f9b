// A scene component carrying a list of logic objects whose behaviour patch code may take
// over. For each logic object it looks for a companion patch class in the patch domain,
// "PatchHotfix." + the logic's short class name + "Hotfix" (for a PatchLoader entry its
// HotfixName, no suffix), makes one instance of it without constructor arguments, and
// introduces the two: the patch class's InitPatchBehaviour(behaviour) and
// InitPatchInstanceBase(logic), each sought on the class and up to five base classes.
// Then it forwards the fifteen callbacks of CALLBACKS: per name and logic object the method
// the patch class declares itself (inherited ones do not count), else the logic object's
// own compiled instance method (never a static one). Lists are built once, at creation.
//
// Scene data: "Logics" is a list of logic objects of mixed classes, each {"class": full
// name, <field>: value...} (the fields its LogicBinder binds; PatchLoader:
// {"class": "Qemo.PatchLoader", "HotfixName": text}); "BaseTypeArgs" and "ObjectArgs" are
// lists of BaseArg and ObjectArg; "StopUpdate" (false) keeps OnFrame from being forwarded.
// An error raised by a forwarded method is logged and ends that one callback's list.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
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

class PatchBehaviour;

// A logic entry that only names its patch class.
class PatchLoader : public LogicObject {
 public:
  static constexpr const char* CLASS_NAME = "Qemo.PatchLoader";
  static void Bind(LogicBinder<PatchLoader>& c);
  std::string HotfixName;
};

// A compiled logic object that wants its behaviour is handed it at creation.
class IPatchBehaviourLogic {
 public:
  virtual ~IPatchBehaviourLogic() = default;
  virtual void InitPatchBehaviour(PatchBehaviour* behaviour) = 0;
};

class PatchBehaviour : public engine::Component {
 public:
  static constexpr const char* INIT_PATCH_BEHAVIOUR = "InitPatchBehaviour";
  static constexpr const char* INIT_PATCH_INSTANCE_BASE = "InitPatchInstanceBase";
  static constexpr const char* HOTFIX_SUFFIX = "Hotfix";
  // The callbacks in the order they are registered for each logic object.
  static constexpr std::array<const char*, 15> CALLBACKS = {
      "OnCreated",    "OnLateFrame", "OnAppFocus",    "OnAppPaused",    "OnAppQuit",
      "OnBecameHidden", "OnBecameSeen", "OnRemoved",  "OnDeactivated",  "OnActivated",
      "OnImmediateGui", "OnEditorReset", "OnFirstFrame", "OnFrame",     "SetWindowData"};
  using MethodObj = MethodInstance;
  using LogicPtr = std::shared_ptr<LogicInstance>;

  static void Bind(engine::ClassBinder<PatchBehaviour>& c);

  // Null when no scene object is under the key.
  engine::GameObject* GetSceneObjectArgs(const std::string& key) const;
  // The component of type T on the scene object under the key (GetComponentByType).
  template <class T>
  T* GetComponentArgs(const std::string& key) const {
    return dynamic_cast<T*>(GetComponentByType(key, typeid(T)));
  }
  // The component whose registered class has that full name; null when none.
  engine::Component* GetComponentByName(const std::string& key, const std::string& componentName) const;
  // The component of that type (or of a class derived from it); null when none.
  engine::Component* GetComponentByType(const std::string& key, std::type_index componentType) const;
  // None when the key is missing.
  std::optional<std::string> GetBaseArgs(const std::string& key) const;
  // The first logic object that is a T; null when none.
  template <class T>
  T* GetLogic() const {
    for (const LogicPtr& logic : logics_) {
      if (auto* typed = dynamic_cast<T*>(logic->Object())) return typed;
    }
    return nullptr;
  }
  // Every logic object that is a T, in list order; none (not an empty list) when there is none.
  template <class T>
  std::optional<std::vector<T*>> GetLogics() const {
    std::vector<T*> found;
    for (const LogicPtr& logic : logics_) {
      if (auto* typed = dynamic_cast<T*>(logic->Object())) found.push_back(typed);
    }
    if (found.empty()) return std::nullopt;
    return found;
  }
  const std::vector<LogicPtr>& GetAllHotfixLogics() const { return HotfixLogics; }
  // Every logic object with its patch instance (null when it has none), in list order.
  const std::vector<std::pair<LogicPtr, LogicPtr>>& GetLogicsAndHotfixLogics() const { return LogicAndHotfix; }

  void InitMethods();
  void AddMethodToList(const std::string& methodName, const LogicPtr& patchObject, const LogicPtr& logicObject);
  std::vector<MethodObj>& GetList(const std::string& key);
  // The patch method with exactly that many parameters on P's class or up to five bases.
  static std::optional<MethodObj> GetMethodFromPatchType(const LogicPtr& patchObject, const std::string& name,
                                                        int paramCount);
  void DoMethod(const std::string& methodName, const LogicArgs& args);
  void SetWindowData(const JsonValue& data);
  void MessageForwarding(const MsgEvent& message);

  // Scene data.
  std::vector<BaseArg> BaseTypeArgs;
  std::vector<ObjectArg> ObjectArgs;
  JsonArrayPtr Logics;
  bool StopUpdate = false;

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
  // The logic objects of Logics, made from their data; an unknown class is logged and skipped.
  void MakeLogics();

  std::vector<LogicPtr> logics_;
  std::map<std::string, engine::Handle<engine::GameObject>, std::less<>> ComponentArgs;
  std::map<std::string, std::string, std::less<>> BaseArgs;
  std::optional<std::map<std::string, std::vector<MethodObj>, std::less<>>> MethodDic;
  std::vector<LogicPtr> HotfixLogics;
  std::vector<std::pair<LogicPtr, LogicPtr>> LogicAndHotfix;
  std::optional<MsgHandler> msgHandler;
};

}  // namespace qemo
