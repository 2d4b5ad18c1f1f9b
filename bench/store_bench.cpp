// Store and runner costs: a write whose notification must find a few observed keys among
// many (sorted index against the plain scan), a typed read of a five-step path, and the
// runner's pass over many pending timers.
#include <benchmark/benchmark.h>

#include "goal_line.h"
#include "median_reporter.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/dispatcher.h"
#include "store/loom.h"
#include "store/register_store_types.h"
#include "store/store.h"

namespace qemo {
namespace {

// One runtime per benchmark; the root store and the runner come and go with it.
struct World {
  World() {
    engine::Log::SetEchoToStderr(false);
    Loom::Instantiate();
  }
  engine::Runtime runtime;
};

// `observed` keys on the root, five of them under the written path.
// The plain scan walks every observed key per kept path; ours switches to the sorted index
// past a few dozen keys.
void WriteWithObservers(benchmark::State& state, size_t observed, bool plainScan) {
  World world;
  const size_t threshold = Dispatcher::SetIndexThreshold(std::numeric_limits<size_t>::max());
  if (!plainScan) Dispatcher::SetIndexThreshold(threshold);
  Store* root = Store::Root();
  int token = 0;
  int calls = 0;
  auto count = [&](Store*, ObserverCallbackEventArgs&) { ++calls; };
  for (size_t i = 0; i + 5 < observed; ++i) root->Updated(&token, "svc" + std::to_string(i % 40) + ".item" + std::to_string(i), count);
  for (int i = 0; i < 5; ++i) root->Updated(&token, "board.players[0].score" + std::string(i ? "." + std::to_string(i) : ""), count);
  int64_t value = 0;
  calls = 0;
  for (auto _ : state) root->Set("board.players[0].score", JsonValue(++value));
  if (calls != 5 * static_cast<int>(state.iterations())) state.SkipWithError("wrong number of notifications");
  Dispatcher::SetIndexThreshold(threshold);
}

void BM_Write2000(benchmark::State& s) { WriteWithObservers(s, 2000, false); }
void BM_Write2000PlainScan(benchmark::State& s) { WriteWithObservers(s, 2000, true); }
void BM_Write20(benchmark::State& s) { WriteWithObservers(s, 20, false); }
void BM_Write20PlainScan(benchmark::State& s) { WriteWithObservers(s, 20, true); }
BENCHMARK(BM_Write2000);
BENCHMARK(BM_Write2000PlainScan);
BENCHMARK(BM_Write20);
BENCHMARK(BM_Write20PlainScan);

void BM_TypedReadFiveSteps(benchmark::State& state) {
  World world;
  Store* root = Store::Root();
  root->Set("board", ParseJson(R"({"players":[{},{},{"melds":[[1],{"cards":[11,12,13]}]}]})"));
  for (auto _ : state) benchmark::DoNotOptimize(root->Get<JsonArrayPtr>("board.players[2].melds[1].cards"));
  if (!root->Get<JsonArrayPtr>("board.players[2].melds[1].cards")) state.SkipWithError("path not found");
}
BENCHMARK(BM_TypedReadFiveSteps);

void BM_RunnerPassTenThousandIdleTimers(benchmark::State& state) {
  World world;
  for (int i = 0; i < 10000; ++i) Loom::InvokeOnMainThread([] {}, 1e6f);
  for (auto _ : state) Loom::Instance()->InvokeMainThreadActions();
}
BENCHMARK(BM_RunnerPassTenThousandIdleTimers);

// The same with one repeating action running, so every pass walks all the timers.
void BM_RunnerPassTenThousandTimersOneRepeating(benchmark::State& state) {
  World world;
  for (int i = 0; i < 10000; ++i) Loom::InvokeOnMainThread([] {}, 1e6f);
  int calls = 0;
  Loom::InvokeRepeatedly([&](float) { ++calls; }, 0.0f);
  for (auto _ : state) Loom::Instance()->InvokeMainThreadActions();
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_RunnerPassTenThousandTimersOneRepeating);

// The figures the goals are stated in, the two notification variants side by side, then
// the goal lines.
void PrintSummary(const bench::MedianReporter& nanos) {
  auto ns = [&](const char* name) { return nanos.Figure(name); };
  std::printf("\nwrite, 2000 observed keys (5 under the path): ours %.0f ns, plain scan %.0f ns\n", ns("BM_Write2000"),
              ns("BM_Write2000PlainScan"));
  std::printf("write, 20 observed keys: ours %.0f ns, plain scan %.0f ns, ours/scan %.2f\n", ns("BM_Write20"),
              ns("BM_Write20PlainScan"), ns("BM_Write20") / ns("BM_Write20PlainScan"));
  std::printf("typed read of board.players[2].melds[1].cards: %.0f ns\n", ns("BM_TypedReadFiveSteps"));
  std::printf("runner pass, 10000 idle timers: %.1f us; with one repeating action too: %.1f us\n",
              ns("BM_RunnerPassTenThousandIdleTimers") / 1000.0, ns("BM_RunnerPassTenThousandTimersOneRepeating") / 1000.0);

  using bench::Cmp;
  std::optional<double> ratio;
  if (nanos.Has("BM_Write20") && nanos.Has("BM_Write20PlainScan")) ratio = ns("BM_Write20") / ns("BM_Write20PlainScan");
  std::printf("\n");
  bench::PrintGoal("write with 2000 observed keys (5 under the path)", nanos.Find("BM_Write2000"),
                   {Cmp::AtMost, 1000, "ns"}, 0);
  bench::PrintGoal("write with 20 observed keys, ours/plain scan", ratio, {Cmp::AtMost, 1.20}, 2);
  bench::PrintGoal("typed read of board.players[2].melds[1].cards", nanos.Find("BM_TypedReadFiveSteps"),
                   {Cmp::AtMost, 150, "ns"}, 0);
  bench::PrintGoal("runner pass over 10000 idle timers", nanos.Find("BM_RunnerPassTenThousandIdleTimers", 1e-3),
                   {Cmp::AtMost, 20, "us"}, 3);
}

}  // namespace
}  // namespace qemo

int main(int argc, char** argv) {
  qemo::RegisterStoreTypes();
  benchmark::Initialize(&argc, argv);
  qemo::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  qemo::PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
