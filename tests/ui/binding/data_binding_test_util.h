// Shared by the binding-tree tests: node builders for windows in scene data and readers of
// what their widgets show.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/json.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "ui/binding/binding_test_util.h"
#include "ui/binding/tree/data_behaviour.h"
#include "ui/binding/tree/data_source.h"

namespace qemo::test {

class DataBindingTest : public BindingTest {
 protected:
  // A window root with a data source, a data behaviour (logic by name, may be empty) and
  // the children.
  static std::string Window(const std::string& children, const std::string& logic = "") {
    return R"({"name": "Win", "components": [{"class": "Qemo.DataSource"},
        {"class": "Qemo.DataBehaviour", "fields": {"HotfixClassName": ")" +
           logic + R"("}}], "children": [)" + children + "]}";
  }
  // A label at `path` (its name the last part) that a component binding fills from `key`.
  static std::string LabelAt(const std::string& path, const std::string& key, const std::string& fields = "") {
    const std::string name = path.substr(path.rfind('/') + 1);
    return R"({"name": ")" + name + R"(", "components": [{"class": "Engine.Label", "fields": {"text": "scene"}},
        {"class": "Qemo.ComponentDataBinding", "fields": {"Key": ")" +
           key + R"(", "target": {"$ref": ")" + path + R"(:Engine.Label"}, "targetMember": "text")" + fields +
           "}}]}";
  }

  static std::string Text(const engine::GameObject* root, const std::string& path) {
    const engine::GameObject* object = root->FindChild(path);
    const auto* label = object ? object->GetComponent<engine::Label>() : nullptr;
    if (!label) {
      ADD_FAILURE() << "no label at " << path;
      return "";
    }
    return label->Text();
  }
  static float ScaleX(const engine::GameObject* root, const std::string& path) {
    const engine::GameObject* object = path.empty() ? root : root->FindChild(path);
    if (!object) {
      ADD_FAILURE() << "no object at " << path;
      return -1;
    }
    return object->LocalScale().x;
  }
  static DataSource* SourceOf(const engine::GameObject* root) { return root->GetComponent<DataSource>(); }
  static void Show(const engine::GameObject* root, const std::string& json) {
    root->GetComponent<DataBehaviour>()->SetWindowData(ParseJson(json).Object());
  }
};

}  // namespace qemo::test
