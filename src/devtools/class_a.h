// A logic class developers place in test scenes (a PatchBehaviour's Logics or a window's
// data-binding host) to watch the host's moments: each callback writes one log line.
#pragma once

#include <string>

#include "core/json.h"
#include "patch/logic_class.h"

namespace qemo::devtools {

class ClassA : public LogicObject {
 public:
  static constexpr const char* CLASS_NAME = "Qemo.ClassA";
  static void Bind(LogicBinder<ClassA>& c);

  ClassA();
  void OnCreated();
  void OnFirstFrame();
  void OnFrame();
  void OnBecameSeen();
  void OnBecameHidden();
  void OnActivated();
  void OnDeactivated();
  void OnRemoved();
  void SetWindowData(const JsonValue& data);
  void HandleData(const std::string& sendName, const JsonValue& data, const std::string& key);
  void SendMsgTest();
};

}  // namespace qemo::devtools
