// A bound window: 30 value bindings (labels, a third of them formatted) and a list bound to
// a 100-element array with 7 visible rows (3 bound labels each). Goals: "SetWindowData"
// refreshing the whole tree in at most 0.2 ms, and one changed value (UpdateData by key,
// which refreshes the whole tree again) in at most 20 us, both as CPU time in this run.
// The peer writes the same texts into the same labels directly, as hand-written window
// code would, which shows what the binding layer adds.
#include <benchmark/benchmark.h>

#include "goal_line.h"
#include "median_reporter.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/composite_format.h"
#include "core/data_util.h"
#include "core/json.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/label.h"
#include "ui/binding/list/scroll_list_data_binding.h"
#include "ui/binding/list/ui_scroll_list.h"
#include "ui/binding/tree/component_data_binding.h"
#include "ui/binding/tree/data_behaviour.h"
#include "ui/binding/tree/data_source.h"

namespace qemo {
namespace {

// Labels V0 to V29 bound to keys v0 to v29. Template, data, check and peer all loop to this
// number.
constexpr int kValues = 30;
// Rows in the data, not on screen: the list shows 7, a number written out in Shows and
// BM_DirectLabels that has to be checked again when the clip region or the item size changes.
constexpr int kRows = 100;

std::string LabelNode(const std::string& path, const std::string& key, const std::string& format) {
  // The last part of the path is the node's name: "Template/Name" gives "Name". Without a slash
  // rfind returns npos, and npos + 1 wraps to 0, so "V3" stays whole.
  const std::string name = path.substr(path.rfind('/') + 1);
  // The arguments are pasted into the JSON text unescaped, so they must not contain quotes or
  // backslashes. The whole path serves as the reference to the label beside the binding, and an
  // empty format leaves both format fields out.
  return R"({"name": ")" + name + R"(", "components": [{"class": "Engine.Label"},
      {"class": "Qemo.ComponentDataBinding", "fields": {"Key": ")" + key + R"(", "target": {"$ref": ")" + path +
         R"(:Engine.Label"}, "targetMember": "text")" +
         (format.empty() ? "" : R"(, "Format": true, "FormatStr": ")" + format + R"(")") + "}}]}";
}

std::string WindowTemplate() {
  std::string children;
  for (int i = 0; i < kValues; ++i) {
    const std::string key = "v" + std::to_string(i);
    // Every third label is formatted: 0, 3, ... 27, ten in all. The trailing comma is right even
    // after the last one because the View node follows.
    children += LabelNode("V" + std::to_string(i), key, i % 3 == 0 ? "{0:N2} 分" : "") + ",";
  }
  // The list binding finds its container and its row template by path, so renaming a node means
  // changing the references too. The template lies inactive beside the view, and the "[i]" in its
  // labels' keys stands for the row.
  children += R"({"name": "View", "components": [
        {"class": "Engine.Panel", "fields": {"clipRegion": [0, 0, 400, 500]}},
        {"class": "Engine.ScrollView", "fields": {"movement": "Vertical"}},
        {"class": "Qemo.ScrollListDataBinding", "fields": {"Key": "rows", "Container": {"$ref": "View/Rows:Qemo.UIScrollList"},
         "Template": {"$ref": "Template:Qemo.ScrollItemDataBinding"}}}],
       "children": [{"name": "Rows", "position": [0, 200, 0], "components": [{"class": "Qemo.UIScrollList", "fields": {"itemSize": 100}}]}]},
      {"name": "Template", "active": false, "components": [{"class": "Qemo.ScrollItemDataBinding", "fields": {"Key": "rows/[i]"}}],
       "children": [)" +
              LabelNode("Template/Name", "[i]/name", "") + "," + LabelNode("Template/Score", "[i]/score", "{0:N0}") + "," +
              LabelNode("Template/Rank", "[i]/rank", "第{0}名") + "]}";
  return R"({"name": "Win", "components": [{"class": "Qemo.DataSource"}, {"class": "Qemo.DataBehaviour"}], "children": [)" +
         children + "]}";
}

JsonObjectPtr WindowData() {
  auto data = MakeObject();
  // Odd keys hold numbers and even ones text, so both kinds pass through formatted and plain
  // labels: v1 is 1000.5, v3 is 3001.5 and formatted, v0 is text and formatted.
  for (int i = 0; i < kValues; ++i) data->Set("v" + std::to_string(i), i % 2 ? JsonValue(i * 1000.5) : JsonValue("玩家" + std::to_string(i)));
  auto rows = MakeArray();
  for (int i = 0; i < kRows; ++i) {
    auto row = MakeObject();
    row->Set("name", JsonValue("玩家" + std::to_string(i)));
    row->Set("score", JsonValue(int64_t{1000} * i));
    row->Set("rank", JsonValue(int64_t{i + 1}));
    rows->push_back(JsonValue(row));
  }
  data->Set("rows", JsonValue(rows));
  return data;
}

struct World {
  World() {
    engine::Log::SetEchoToStderr(false);
    window = engine::SceneData::Instantiate(ParseJson(WindowTemplate()), nullptr);
    behaviour = window->GetComponent<DataBehaviour>();
    data = WindowData();
    // The data is set before the first frame, so the list already has its rows when it starts.
    behaviour->SetWindowData(data);
    runtime.Step(0.1);  // the list starts
  }
  // The window shows what it should: 30 values and 7 rows of the list.
  bool Shows() const {
    // 30 values + 7 rows of 3 labels = 51 bindings; the inactive template's own three are not in
    // this number.
    if (window->GetComponentsInChildren<ComponentDataBinding>().size() != kValues + 7 * 3) return false;
    const auto* list = window->FindChild("View/Rows")->GetComponent<UIScrollList>();
    if (!window->FindChild("View")->GetComponent<ScrollListDataBinding>()) return false;
    if (!list || list->gameObject()->ChildCount() != 7) return false;
    const auto* first = window->FindChild("V0")->GetComponent<engine::Label>();
    const auto* second = window->FindChild("V1")->GetComponent<engine::Label>();
    // V0 has a number format but a text value, which comes through unchanged with the suffix
    // added; V1 has no format and shows the plain number.
    return first && second && first->Text() == "玩家0 分" && second->Text() == "1000.5";
  }
  engine::Runtime runtime;
  engine::GameObject* window = nullptr;
  DataBehaviour* behaviour = nullptr;
  JsonObjectPtr data;
};

void BM_SetWindowData(benchmark::State& state) {
  World world;
  if (!world.Shows()) {
    state.SkipWithError("the bound window does not show its data");
    return;
  }
  // Sets the same object each time, so this measures a full refresh whose values stay as they
  // were.
  for (auto _ : state) world.behaviour->SetWindowData(world.data);
}
BENCHMARK(BM_SetWindowData)->Unit(benchmark::kMicrosecond);

void BM_OneChangedValue(benchmark::State& state) {
  World world;
  DataSource* source = world.behaviour->Source();
  int64_t n = 0;
  // The counter makes each value differ from the one before. 7 is not a multiple of 3, so the
  // label has no format and must end up showing the bare last number, which the check after the
  // loop relies on.
  for (auto _ : state) source->UpdateData("v7", JsonValue(++n));
  if (world.window->FindChild("V7")->GetComponent<engine::Label>()->Text() != std::to_string(n)) {
    state.SkipWithError("the changed value is not shown");
  }
}
BENCHMARK(BM_OneChangedValue)->Unit(benchmark::kMicrosecond);

// The peer: the same texts written straight into the same labels.
void BM_DirectLabels(benchmark::State& state) {
  World world;
  std::vector<engine::Label*> values;
  // Labels are looked up before the loop, so the timing holds only the formatting and the writing.
  for (int i = 0; i < kValues; ++i) values.push_back(world.window->FindChild("V" + std::to_string(i))->GetComponent<engine::Label>());
  std::vector<engine::Label*> cells;
  for (engine::GameObject* row : world.window->FindChild("View/Rows")->Children()) {
    // Three cells per row in the order name, score, rank, so column c of row r is cells[r * 3 +
    // c]; the score of row 2 is cells[7].
    for (const char* name : {"Name", "Score", "Rank"}) cells.push_back(row->FindChild(name)->GetComponent<engine::Label>());
  }
  const JsonArrayPtr rows = world.data->Get("rows").Array();
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) {
      const JsonValue value = world.data->Get("v" + std::to_string(i));
      // Repeats the template's rule and format strings; change them together, or the two sides no
      // longer write the same texts.
      values[i]->SetText(i % 3 == 0 ? CompositeFormat::Format("{0:N2} 分", {value}) : DataUtil::ToText(value));
    }
    // Reads 7 * 3 = 21 cells, so the list must already have its 7 rows; the frame run in World's
    // constructor starts it.
    for (size_t r = 0; r < 7; ++r) {
      const JsonObjectPtr row = (*rows)[r].Object();
      cells[r * 3]->SetText(DataUtil::ToText(row->Get("name")));
      cells[r * 3 + 1]->SetText(CompositeFormat::Format("{0:N0}", {row->Get("score")}));
      cells[r * 3 + 2]->SetText(CompositeFormat::Format("第{0}名", {row->Get("rank")}));
    }
  }
}
BENCHMARK(BM_DirectLabels)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qemo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qemo::bench::MedianReporter reporter(qemo::bench::MedianReporter::Time::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.Has("BM_DirectLabels")) {
    std::printf("\nthe same texts written straight into the labels: %.2f us CPU\n", reporter.Figure("BM_DirectLabels"));
  }
  std::printf("\n");
  // The factor turns microseconds into the goal's milliseconds, 150 us into 0.15 ms; the next goal
  // is in microseconds and needs none.
  qemo::bench::PrintGoal("SetWindowData of 30 values and a 100-row list on 7 rows, CPU",
                         reporter.Find("BM_SetWindowData", 1e-3), {qemo::bench::Cmp::AtMost, 0.2, "ms"}, 3);
  qemo::bench::PrintGoal("one changed value in that window, CPU", reporter.Find("BM_OneChangedValue"),
                         {qemo::bench::Cmp::AtMost, 20, "us"}, 2);
  benchmark::Shutdown();
  return 0;
}
