// The wire codec against the npm pomelo-protocol module (testserver's copy, run by node
// through bench/pomelo_protocol_bench.js) on the same messages: a typical request (route
// "game.handler.action" as a dictionary code, a small JSON body) and a push of about 5 KB
// (route "onGameRoomUpdated" as a code). Both sides do the same work per message:
//   encode: ours WriteJson of the body tree into the package buffer, message header and
//           package header (MessageCodec::EncodePackage, as the socket client sends);
//           theirs JSON.stringify, the UTF-8 bytes (strencode), Message.encode, Package.encode.
//   decode: ours PackageDecoder (feed, the package in place) and MessageCodec::Decode, i.e.
//           the route from the dictionary and the JSON body parsed into our tree (with its
//           UTF-8 check, which refuses bad bytes), the tree freed at the end of each round;
//           theirs Package.decode, Message.decode, the route from the dictionary, the text
//           (strdecode, replacing bad bytes) and JSON.parse into objects the collector frees.
// Ends with a table of messages per second, theirs and the ratio ours/theirs, then one goal
// line per task: the requests at least as fast as theirs, the 5 KB push three times as fast
// both ways (not measured without node).
#include <benchmark/benchmark.h>

#include "goal_line.h"
#include "median_reporter.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "core/json.h"
#include "net/commands/register_net_commands_types.h"
#include "net/wire/pomelo_protocol.h"
#include "support/source_dir.h"

namespace qemo::net {
namespace {

const char* const kTasks[] = {"request_encode", "request_decode", "push_encode", "push_decode"};

MessageCodec& Codec() {
  static MessageCodec codec(
      RouteDictionary::FromJson(MakeObject({{"game.handler.action", 5}, {"onGameRoomUpdated", 258}})),
      ProtobufSchema(), ProtobufSchema());
  return codec;
}

JsonValue RequestBody() {
  return ParseJson(R"({"action":"discard","tile":37,"seat":2,"seq":1024,"flags":[1,0,1],)"
                   R"("meta":{"ts":1700000000123,"hint":"ok"}})");
}

// A four-seat card table update, as the server pushes it.
JsonValue PushBody() {
  uint32_t seed = 0x5eed;
  auto next = [&seed](int64_t lo, int64_t hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + static_cast<int64_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  auto cards = [&](int n) {
    auto a = MakeArray();
    for (int i = 0; i < n; ++i) a->push_back(next(1, 144));
    return a;
  };
  const char* names[] = {"雀神小王", "Lucky Seven", "东风不败", "夜猫子_88"};
  auto players = MakeArray();
  for (int seat = 0; seat < 4; ++seat) {
    players->push_back(MakeObject({{"seat", seat},
                                   {"user_id", next(10000000, 99999999)},
                                   {"nickname", names[seat]},
                                   {"avatar", "https://cdn.example.net/avatar/" + std::to_string(next(1, 99999)) + ".png"},
                                   {"score", next(-5000, 5000)},
                                   {"gold", next(0, 100000000)},
                                   {"win_rate", static_cast<double>(next(0, 10000)) / 10000},
                                   {"online", true},
                                   {"hand", cards(13)},
                                   {"discards", cards(18)},
                                   {"melds", MakeArray({MakeObject({{"kind", "pong"}, {"cards", cards(3)}}),
                                                        MakeObject({{"kind", "chow"}, {"cards", cards(3)}})})}}));
  }
  auto log = MakeArray();
  for (int i = 0; i < 40; ++i) {
    log->push_back(MakeObject({{"seq", i}, {"seat", next(0, 3)}, {"action", i % 3 ? "discard" : "draw"},
                               {"tile", next(1, 144)}, {"ms", next(100, 20000)}}));
  }
  return MakeObject({{"type", "table_update"}, {"table_id", next(100000, 999999)}, {"round", 7},
                     {"wind", "东"}, {"timestamp", int64_t{1700000000123}}, {"players", players},
                     {"last_actions", log}});
}

Message RequestMessage() { return {MessageType::Request, 1024, "game.handler.action", RequestBody()}; }
Message PushMessage() { return {MessageType::Push, 0, "onGameRoomUpdated", PushBody()}; }

void Encode(benchmark::State& state, Message message, bool numbered) {
  uint32_t id = 0;
  for (auto _ : state) {
    if (numbered) message.id = ++id & 0xFFFF;
    std::string bytes = Codec().EncodePackage(message);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations());
}

void Decode(benchmark::State& state, const Message& message) {
  const std::string bytes = Package::Encode(PackageType::Data, Codec().Encode(message));
  PackageDecoder decoder;
  for (auto _ : state) {
    decoder.Feed(bytes);
    auto package = decoder.NextView();
    Message decoded = Codec().Decode(package->body);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetItemsProcessed(state.iterations());
}

// The node script's figures on the same bodies, or none (with the reason printed).
JsonObjectPtr RunPomeloProtocol() {
  const std::string bodies = "/tmp/qemo_net_codec_bench_bodies.json";
  std::ofstream(bodies) << WriteJson(MakeObject({{"request", RequestBody()}, {"push", PushBody()}}));
  const std::string command =
      "node " + std::string(QEMO_SOURCE_DIR) + "/bench/pomelo_protocol_bench.js " + bodies + " 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
  }
  std::remove(bodies.c_str());
  JsonObjectPtr figures;
  try {
    figures = ParseJsonObject(output.substr(0, output.find('\n')));
  } catch (const JsonParseError&) {
    std::printf("\npomelo-protocol not measured: node did not run the script\n");
    return nullptr;
  }
  const JsonValue reason = figures->Get("skipped");
  if (reason.IsString()) {
    std::printf("\npomelo-protocol not measured: %s\n", reason.String()->c_str());
    return nullptr;
  }
  return figures;
}

}  // namespace
}  // namespace qemo::net

int main(int argc, char** argv) {
  qemo::RegisterNetCommandsTypes();
  using namespace qemo::net;
  std::printf("request package: %zu bytes, push package: %zu bytes\n",
              Codec().Encode(RequestMessage()).size() + Package::HEADER_SIZE,
              Codec().Encode(PushMessage()).size() + Package::HEADER_SIZE);
  benchmark::RegisterBenchmark("request_encode", Encode, RequestMessage(), true);
  benchmark::RegisterBenchmark("request_decode", Decode, RequestMessage());
  benchmark::RegisterBenchmark("push_encode", Encode, PushMessage(), false);
  benchmark::RegisterBenchmark("push_decode", Decode, PushMessage());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  qemo::bench::MedianReporter reporter("items_per_second");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  qemo::JsonObjectPtr theirs = RunPomeloProtocol();
  std::printf("\n%-16s %14s %18s %12s\n", "", "ours msg/s", "pomelo-protocol", "ours/theirs");
  for (const char* task : kTasks) {
    if (!reporter.Has(task)) continue;
    const double ours = reporter.Figure(task);
    double other = theirs ? theirs->Get(task).NumberAsDouble() : 0;
    if (other > 0) {
      std::printf("%-16s %14.0f %18.0f %12.2f\n", task, ours, other, ours / other);
    } else {
      std::printf("%-16s %14.0f %18s %12s\n", task, ours, "-", "-");
    }
  }
  // The peer sets the goal: at least its rate on the requests, three times it on the push.
  std::printf("\n");
  for (const char* task : kTasks) {
    std::optional<double> ratio;
    const double other = theirs ? theirs->Get(task).NumberAsDouble() : 0;
    if (reporter.Has(task) && other > 0) ratio = reporter.Figure(task) / other;
    const double goal = std::string(task).starts_with("push") ? 3.0 : 1.0;
    qemo::bench::PrintGoal(std::string(task) + ", ours/pomelo-protocol", ratio, {qemo::bench::Cmp::AtLeast, goal}, 2);
  }
  return 0;
}
