// A test-scene component: before its first frame it logs every key path of its JSON text
// (all kinds of path, one a line) and makes a child button "SendMsg" whose tap sends
// "SendMsgTest" (no arguments) to its own scene object through the forwarding message,
// which a PatchBehaviour there hands to its ClassA (or ClassA's patch class).
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::devtools {

class PatchTest : public engine::Component {
 public:
  static constexpr const char* BUTTON_NAME = "SendMsg";
  static void Bind(engine::ClassBinder<PatchTest>& c);

  void SendMsg();

  std::string JsonData;

 protected:
  void Start() override;
};

}  // namespace qemo::devtools
