// A replay file's decode: a round the test server plays to an exhausted wall and records
// (bench/replay_bench.js, node with testserver/'s packages), decoded as "recordData" by our
// protobuf codec against our JSON reader on the same records as JSON text (the same tree),
// and against the framework's decoder in node (pomelo-protobuf) on the same bytes. Ends with
// two goal lines: our decode at most 1.5 times the JSON reader's time, and at least three
// times the framework's rate (neither measured without node).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/json.h"
#include "goal_line.h"
#include "median_reporter.h"
#include "net/wire/protobuf_schema.h"
#include "support/source_dir.h"

namespace qemo {
namespace {

struct Round {
  std::string bytes;
  std::string json;
  net::ProtobufSchema schema;
  double frameworkPerSecond = 0;
  bool exhausted = false;
  bool ready = false;
};

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The node script's round and figure, or not ready (the reason printed).
Round& TheRound() {
  static Round round = [] {
    Round r;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qemo-bench-replay";
    std::filesystem::create_directories(dir);
    const std::string command =
        "node " + std::string(QEMO_SOURCE_DIR) + "/bench/replay_bench.js " + dir.string() + " 2>/dev/null";
    std::string line;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, pipe)) line += buffer;
      pclose(pipe);
    }
    try {
      const JsonObjectPtr answer = ParseJsonObject(line);
      if (answer->Contains("skipped")) throw std::runtime_error(WriteJson(answer->Get("skipped")));
      r.frameworkPerSecond = answer->Get("decodesPerSecond").NumberAsDouble();
      r.exhausted = answer->Get("exhausted") == JsonValue(true);
      r.bytes = Read(dir / "replay.bin");
      r.json = Read(dir / "replay.json");
      r.schema = net::ProtobufSchema::FromJson(ParseJsonObject(Read(dir / "schema.json")));
      r.ready = !r.bytes.empty() && !r.json.empty();
    } catch (const std::exception& e) {
      std::printf("replay round not made: node did not run bench/replay_bench.js (%s)\n", e.what());
    }
    return r;
  }();
  return round;
}

void BM_DecodeReplay(benchmark::State& state) {
  Round& round = TheRound();
  if (!round.ready) return state.SkipWithError("no round");
  for (auto _ : state) benchmark::DoNotOptimize(round.schema.Decode("recordData", round.bytes));
  state.counters["bytes"] = static_cast<double>(round.bytes.size());
}
BENCHMARK(BM_DecodeReplay)->Unit(benchmark::kMicrosecond);

void BM_ParseReplayJson(benchmark::State& state) {
  Round& round = TheRound();
  if (!round.ready) return state.SkipWithError("no round");
  for (auto _ : state) benchmark::DoNotOptimize(ParseJsonObject(round.json));
  state.counters["bytes"] = static_cast<double>(round.json.size());
}
BENCHMARK(BM_ParseReplayJson)->Unit(benchmark::kMicrosecond);

void PrintGoals(const bench::MedianReporter& micros) {
  const Round& round = TheRound();
  std::optional<double> timeRatio;
  std::optional<double> rateRatio;
  if (round.ready && micros.Has("BM_DecodeReplay") && micros.Has("BM_ParseReplayJson")) {
    const double ours = micros.Figure("BM_DecodeReplay");
    const double json = micros.Figure("BM_ParseReplayJson");
    std::printf("\nround: %zu bytes of protobuf, %zu of JSON text, wall %s\n", round.bytes.size(), round.json.size(),
                round.exhausted ? "exhausted" : "not exhausted (no seed tried ended so)");
    std::printf("decode: ours %.1f us, JSON reader %.1f us, framework %.1f us\n", ours, json,
                round.frameworkPerSecond > 0 ? 1e6 / round.frameworkPerSecond : 0);
    if (json > 0) timeRatio = ours / json;
    if (ours > 0 && round.frameworkPerSecond > 0) rateRatio = (1e6 / ours) / round.frameworkPerSecond;
  }
  std::printf("\n");
  bench::PrintGoal("replay decode time, ours/JSON text", timeRatio, {bench::Cmp::AtMost, 1.5}, 2);
  bench::PrintGoal("replay decode rate, ours/framework", rateRatio, {bench::Cmp::AtLeast, 3}, 1);
}

}  // namespace
}  // namespace qemo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qemo::bench::MedianReporter reporter(qemo::bench::MedianReporter::Time::Real);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  qemo::PrintGoals(reporter);
  benchmark::Shutdown();
  return 0;
}
