// The launch from the gate request to "network.state" Connected against the local test
// server with packed content: gate, configuration, manifest, "Init" scene bundle, patch
// loader, socket and connector entry. Each launch is a new run of the client (fresh
// runtime, empty data folder) whose version cache a first run has filled, as on a
// player's second start; scene "Main"'s splash wait is not part of it. Goal: under
// 300 ms and under 40 MB peak memory. Measured twice: with frames as fast as they come
// (the work itself) and paced at the client's frame rate (what a player waits).
// Needs node and testserver/ (scripts/setup).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include "goal_line.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "engine/platform/folders.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "launch/app.h"
#include "launch/register_client_types.h"
#include "net/session/network_controller.h"
#include "store/loom.h"
#include "support/test_server.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

struct Figures {
  double medianMs = 0;
  double maxMs = 0;
  double peakMb = 0;
  double frames = 0;
};
// By frame rate (0: unpaced).
std::map<int, Figures> g_figures;

std::string PaceName(int frameRate) {
  return frameRate > 0 ? "at " + std::to_string(frameRate) + " frames per second" : "unpaced";
}

struct LaunchResult {
  bool connected = false;
  double ms = 0;
  int frames = 0;
};

// One run of the client: a fresh runtime over a new data folder, each frame given the
// real time since the last; paced at frameRate as the client's loop does, or with only a
// short sleep between frames when it is 0.
LaunchResult Launch(const std::string& gateUrl, const fs::path& data, int frameRate) {
  fs::remove_all(data);
  engine::Folders::SetDataFolder(data.string());
  LaunchResult result;
  const auto start = Clock::now();
  {
    engine::Runtime runtime;
    Loom::Instantiate();
    NetworkController* network = NetworkController::Instance();
    network->ConnectWithGate(gateUrl);
    auto last = start;
    while (network->State() != NetworkState::Connected && Clock::now() - start < std::chrono::seconds(10)) {
      const auto now = Clock::now();
      runtime.Step(std::chrono::duration<double>(now - last).count());
      last = now;
      ++result.frames;
      if (frameRate > 0) {
        std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(1.0 / frameRate)));
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    result.connected = network->State() == NetworkState::Connected;
    result.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  engine::Folders::SetDataFolder("");
  return result;
}

int ContentFetches(const test::TestServer& server) {
  JsonObjectPtr answer = server.Control("contentFetches", ParseJsonObject(R"({"clear":true})"));
  JsonObjectPtr fetches = answer ? answer->Get("fetches").Object() : nullptr;
  int total = 0;
  if (fetches) {
    for (const auto& [path, count] : *fetches) total += static_cast<int>(count.NumberAsDouble());
  }
  return total;
}

void BM_LaunchWithWarmCache(benchmark::State& state) {
  const int frameRate = static_cast<int>(state.range(0));
  const fs::path root = fs::temp_directory_path() / ("qemo_launch_bench_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const std::string error = test::TestServer::PackContent(test::TestServer::ContentSources(), (root / "content").string());
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::optional<test::TestServer> server;
  try {
    // The default scenario names the content host in the gate answer's "env".
    server.emplace(std::vector<std::string>{"--content", (root / "content").string()});
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const std::string gateUrl = server->Url("http") + "/gate/entry";
  engine::Folders::SetCacheFolder((root / "cache").string());

  // The first run fills the version cache.
  const LaunchResult first = Launch(gateUrl, root / "data", frameRate);
  const int coldFetches = ContentFetches(*server);
  if (!first.connected) {
    state.SkipWithError("the first launch did not connect");
    return;
  }

  std::vector<double> times;
  int frames = 0;
  for (auto _ : state) {
    const LaunchResult run = Launch(gateUrl, root / "data", frameRate);
    if (!run.connected) {
      state.SkipWithError("a launch did not connect");
      break;
    }
    state.SetIterationTime(run.ms / 1000);
    times.push_back(run.ms);
    frames += run.frames;
  }
  const int warmFetches = ContentFetches(*server);
  engine::Folders::SetCacheFolder("");
  server.reset();
  fs::remove_all(root);
  if (times.empty()) return;

  std::sort(times.begin(), times.end());
  Figures& f = g_figures[frameRate];
  f = {times[times.size() / 2], times.back(), PeakMegabytes(),
       static_cast<double>(frames) / static_cast<double>(times.size())};
  state.counters["median_ms"] = f.medianMs;
  state.counters["max_ms"] = f.maxMs;
  state.counters["cold_ms"] = first.ms;
  state.counters["peak_rss_MB"] = f.peakMb;
  state.counters["frames"] = f.frames;
  state.counters["cold_fetches"] = coldFetches;
  state.counters["warm_fetches"] = static_cast<double>(warmFetches) / static_cast<double>(times.size());
}
BENCHMARK(BM_LaunchWithWarmCache)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_LaunchWithWarmCache)
    ->Arg(App::TARGET_FRAME_RATE)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace qemo

int main(int argc, char** argv) {
  qemo::RegisterClientTypes();
  qemo::engine::Log::SetEchoToStderr(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  using qemo::bench::Cmp;
  const int paces[] = {0, qemo::App::TARGET_FRAME_RATE};
  std::printf("\n");
  for (int frameRate : paces) {
    auto it = qemo::g_figures.find(frameRate);
    if (it == qemo::g_figures.end()) continue;
    const qemo::Figures& f = it->second;
    std::printf("launch to Connected with a warm cache, %s: median %.1f ms, slowest %.1f ms in %.0f frames, "
                "peak memory %.1f MB\n",
                qemo::PaceName(frameRate).c_str(), f.medianMs, f.maxMs, f.frames, f.peakMb);
  }
  std::printf("\n");
  for (int frameRate : paces) {
    auto it = qemo::g_figures.find(frameRate);
    const bool measured = it != qemo::g_figures.end();
    const std::string what = "launch to Connected with a warm cache, " + qemo::PaceName(frameRate);
    qemo::bench::PrintGoal(what + ", slowest", measured ? std::optional(it->second.maxMs) : std::nullopt,
                           {Cmp::Below, 300, "ms"});
    qemo::bench::PrintGoal(what + ", peak memory", measured ? std::optional(it->second.peakMb) : std::nullopt,
                           {Cmp::Below, 40, "MB"});
  }
  benchmark::Shutdown();
  return 0;
}
