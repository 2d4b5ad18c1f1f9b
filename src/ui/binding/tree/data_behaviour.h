// The host of a window's logic class: the window's data arrive through "SetWindowData"
// and go to its DataSource; the widget bindings submit clicks and edits (SubmitData), which
// run the logic's HandleData(sendName, data, key) and show what it hands back. The logic
// class is named in HotfixClassName and found by LogicInstance::Create (compiled, then
// "PatchHotfix." compiled, then the patch domain); a name found nowhere means no logic.
#pragma once

#include <memory>
#include <string>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "patch/logic_class.h"
#include "ui/binding/tree/data_source.h"

namespace qemo {

class DataBehaviour : public engine::Component {
 public:
  static constexpr const char* HANDLE_DATA = "HandleData";
  static constexpr const char* INIT_SCENE_OBJECT = "InitSceneObject";
  static constexpr const char* ON_DESTROY = "OnDestroy";

  ~DataBehaviour() override;
  static void Bind(engine::ClassBinder<DataBehaviour>& c);

  // The source's UpdateData; logged when there is no source.
  void SetWindowData(JsonObjectPtr data);
  // HandleData(sendName, Data, key) of the logic: a null result changes nothing, an
  // object becomes the data, anything else empties the tree. Nothing without logic or
  // without HandleData; a failing logic method is logged.
  void SubmitData(const std::string& sendName, const std::string& key);

  DataSource* Source() const { return dataSource.Get(); }
  LogicInstance* Logic() const { return logic.get(); }

  std::string HotfixClassName;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Handle<DataSource> dataSource;
  std::shared_ptr<LogicInstance> logic;
  bool setUp = false;
};

}  // namespace qemo
