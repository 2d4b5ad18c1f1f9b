// The version label: "Ver.{build version}.r{resource version}", written once at start.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"

namespace qemo {

class UIVersionCodeSetter : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIVersionCodeSetter>& c);

  void UpdateText();

  // The label on the same object when unset.
  engine::Handle<engine::Label> VersionCodeLabel;

 protected:
  void Start() override;
};

}  // namespace qemo
