// Opening and closing a message box with three buttons: the built-in template loaded and
// instantiated by the window controller, laid out, shown to the end of its animation,
// closed and hidden to the end until it is destroyed. Goal: under 1 ms of CPU per box.
// The peer lays the same box out on a copy of the parsed template, without the window
// controller and the animations, which shows what loading and animating add.
#include <benchmark/benchmark.h>

#include "goal_line.h"
#include "median_reporter.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "core/json.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "services/message_box.h"
#include "store/loom.h"
#include "ui/windows/controller/ui_message_box.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo {
namespace {

std::shared_ptr<MessageBox> ThreeButtons() {
  std::vector<std::shared_ptr<ButtonData>> buttons;
  for (int level : {-1, 0, 1}) {
    buttons.push_back(ButtonData::Create("Button " + std::to_string(level), [] {}));
    buttons.back()->Level = level;
  }
  auto box = MessageBox::Create("The connection was lost. Try again?", true, buttons);
  box->Title = "Notice";
  return box;
}

struct World {
  World() {
    engine::Log::SetEchoToStderr(false);
    Loom::Instantiate();
    ui = runtime.CreateObject("UI Root");
    ui->AddComponent<UIWindowController>()->LoadFromResource = true;
  }
  engine::Runtime runtime;
  engine::GameObject* ui = nullptr;
};

void BM_MessageBoxOpenAndClose(benchmark::State& state) {
  World world;
  const std::shared_ptr<MessageBox> record = ThreeButtons();
  for (auto _ : state) {
    UIMessageBox::ShowMessageBox(record);
    world.runtime.Step(0);    // data and show
    world.runtime.Step(0.5);  // the show animation ends
    const auto boxes = UIMessageBox::MessageBoxes();
    if (boxes.size() != 1 || boxes[0]->ButtonGrid()->gameObject()->ChildCount() != 4) {
      state.SkipWithError("the box did not open with its three buttons");
      return;
    }
    UIMessageBox::HideMessage(record);
    world.runtime.Step(0.25);  // the hide animation ends and the box is destroyed
    world.runtime.Step(0);
    if (world.ui->ChildCount() != 0) {
      state.SkipWithError("the box did not close");
      return;
    }
  }
}
BENCHMARK(BM_MessageBoxOpenAndClose)->Unit(benchmark::kMicrosecond);

void BM_MessageBoxLayoutOnly(benchmark::State& state) {
  World world;
  const std::optional<JsonValue> tree = engine::BuiltinResources::FindWindow(UIMessageBox::kMessageBox);
  if (!tree) {
    state.SkipWithError("no built-in MessageBox template");
    return;
  }
  const std::shared_ptr<MessageBox> record = ThreeButtons();
  for (auto _ : state) {
    engine::GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
    auto* box = object ? object->GetComponent<UIMessageBox>() : nullptr;
    if (!box || !box->SetWindowData(engine::Argument::Of(record))) {
      state.SkipWithError("the box was not laid out");
      return;
    }
    world.runtime.Destroy(object);
    world.runtime.Step(0);
  }
}
BENCHMARK(BM_MessageBoxLayoutOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qemo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The goal is about CPU time.
  qemo::bench::MedianReporter reporter(qemo::bench::MedianReporter::Time::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ms = 1e-3;  // the figures are in microseconds
  if (reporter.Has("BM_MessageBoxLayoutOnly")) {
    std::printf("\ninstantiating, laying out and destroying the copy alone: %.3f ms CPU\n",
                reporter.Figure("BM_MessageBoxLayoutOnly") * ms);
  }
  std::printf("\n");
  qemo::bench::PrintGoal("message box with three buttons opened and closed, CPU",
                         reporter.Find("BM_MessageBoxOpenAndClose", ms), {qemo::bench::Cmp::Below, 1, "ms"}, 3);
  benchmark::Shutdown();
  return 0;
}
