// Shared by the window tests: frame stepping, window templates built from their fields and
// panel depths, and what a controller holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/json.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/panel.h"
#include "store/loom.h"
#include "support/engine_test_util.h"
#include "ui/windows/controller/ui_window.h"

namespace qemo::test {

class WindowTest : public engine::test::EngineTest {
 protected:
  // That many frames of that length.
  void Steps(int frames, double seconds = 0.1) {
    for (int i = 0; i < frames; ++i) runtime.Step(seconds);
  }
  // Frames of that length until that much time has passed.
  void Frames(double seconds, double frame = 0.05) {
    for (double t = 0; t < seconds - 1e-9; t += frame) runtime.Step(frame);
  }

  // An object tree from its scene data, at the top of the scene.
  static engine::GameObject* Build(const std::string& node) {
    return engine::SceneData::Instantiate(ParseJson(node), nullptr);
  }
  // A window root with the window fields as given, a panel at each depth (the first on the
  // root, the others on children "Part1", "Part2", ...) and the logic component.
  static JsonValue WindowWithPanels(const std::string& name, const std::string& fields, const std::vector<int>& depths,
                                    const std::string& logic) {
    std::string children;
    for (size_t i = 1; i < depths.size(); ++i) {
      children += std::string(children.empty() ? "" : ", ") + R"({"name": "Part)" + std::to_string(i) +
                  R"(", "components": [{"class": "Engine.Panel", "fields": {"depth": )" + std::to_string(depths[i]) +
                  "}}]}";
    }
    const std::string panel = depths.empty()
                                  ? ""
                                  : R"(, {"class": "Engine.Panel", "fields": {"depth": )" + std::to_string(depths[0]) + "}}";
    return ParseJson(R"({"name": ")" + name + R"(", "components": [{"class": "Qemo.UIWindow", "fields": )" + fields +
                     "}" + panel + R"(, {"class": ")" + logic + R"("}], "children": [)" + children + "]}");
  }
  // A window named after itself that shows for 0.2 s, with a child panel and the probe
  // component that keeps what the window is told.
  static JsonValue ProbedWindow(const std::string& name, const std::string& probe, bool autoDestroy = true) {
    return ParseJson(R"({"name": ")" + name + R"(", "components": [
        {"class": "Qemo.UIWindow", "fields": {"WindowName": ")" + name + R"(", "Duration": 0.2,
         "AutoDestroy": )" + (autoDestroy ? "true" : "false") + R"(}},
        {"class": ")" + probe + R"("}],
      "children": [{"name": "Panel", "components": [{"class": "Engine.Panel"}]}]})");
  }
  // The depths of the window's panels, the root's first.
  static std::vector<int> Depths(UIWindow* window) {
    std::vector<int> depths;
    for (auto* panel : window->gameObject()->GetComponentsInChildren<engine::Panel>(true)) {
      depths.push_back(panel->Depth());
    }
    return depths;
  }
  // The live copies of that name under a controller's object.
  static std::vector<engine::GameObject*> CopiesOf(const engine::GameObject* controller, const std::string& name) {
    std::vector<engine::GameObject*> copies;
    for (engine::GameObject* child : controller->Children()) {
      if (child->Name() == name && !child->IsDestroyed()) copies.push_back(child);
    }
    return copies;
  }
};

// Message boxes against a wall clock at noon on 2024-05-01, with the runner in place.
class MessageBoxClockTest : public WindowTest {
 protected:
  MessageBoxClockTest() {
    runtime.SetWallClock(DateTime::FromParts(2024, 5, 1, 12, 0, 0, 0, DateTimeKind::Local));
    Loom::Instantiate();
  }
  DateTime In(double seconds) const {
    DateTime date = runtime.Now();
    date.ticks += static_cast<int64_t>(seconds * DateTime::kTicksPerSecond);
    return date;
  }
  // Frames of 0.1 s for that many seconds.
  void Run(double seconds) { Steps(static_cast<int>(seconds * 10 + 0.5)); }
};

}  // namespace qemo::test
