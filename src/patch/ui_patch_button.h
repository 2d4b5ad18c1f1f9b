// A tap on the scene object runs a static method without arguments named in the scene:
// a compiled logic class's static method (HotfixClass, else "PatchHotfix." + HotfixClass),
// resolved once at creation, or, when no compiled class has either name, the method of the
// patch class of the current patch domain at each tap (PatchDomain::InvokeMethod; nothing
// without a domain). A compiled class without that method makes taps do nothing: there is
// no fall-back to patch code. An error of the method reaches the tap's dispatch.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "patch/logic_class.h"

namespace qemo {

class UIPatchButton : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIPatchButton>& c);

  void OnClickHandle();

  std::string HotfixClass;
  std::string HotfixMethod;
  // Not consulted: the method is always called as a static one without arguments.
  bool StaticMethod = true;

 protected:
  void Awake() override;
  void OnTapped() override;
  void OnDestroy() override;

 private:
  bool isCompiledClass = false;
  const LogicMethod* methodInfo = nullptr;
};

}  // namespace qemo
