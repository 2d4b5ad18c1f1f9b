// Our JSON value type against RapidJSON's own Document and Writer on the same bytes:
// a card-table update of about 5 KB and a 1 MB document heavy with numbers and text.
// Ends with a table of MB/s (10^6 bytes per second) and the ratio ours/theirs, then the
// goal lines: reading at least as fast as RapidJSON, writing at least 1.2 times as fast;
// both sides' medians over the repetitions.
#include <benchmark/benchmark.h>

#include "goal_line.h"
#include "median_reporter.h"
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace qemo {
namespace {

// The reader's flags, so both sides do the same work.
constexpr unsigned kRapidFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

// Deterministic numbers, the same on every run and machine.
class Lcg {
 public:
  // The result has 31 bits, 0 to 2^31 - 1; Int and Unit both build on that range.
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  // Both ends are included, and hi must not be below lo. For Int(-5000, 5000) the span is 10001,
  // so a draw of 20005 leaves 3 and gives -4997.
  int64_t Int(int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  // Next() stays below 2^31, so the result runs from 0 up to but not including 0.5. LargeDocument
  // subtracts 0.25 from it to get both signs.
  double Unit() { return static_cast<double>(Next()) / 4294967296.0; }

 private:
  // Each Lcg starts from this same state, so the two texts don't depend on each other or on which
  // is built first.
  uint64_t state_ = 0x5eed;
};

// Multi-byte UTF-8 beside ASCII, and one name with quotes, so that both sides have to handle
// escapes as well as plain runs.
const char* const kNicknames[] = {"雀神小王", "Lucky Seven", "东风不败", "夜猫子_88", "清一色", "Mika \"the cat\"",
                                  "红中快跑", "Zhang San"};
const char* const kWords[] = {"风", "pong", "chow", "杠", "river", "东", "南", "西", "北", "dragon", "ready",
                              "tile", "摸牌", "出牌", "和了", "bonus\n", "tab\tbed", "score"};

// Takes the generator by reference, so the caller's later draws move on with it. A count of 0
// gives an empty string.
std::string Words(Lcg& rng, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i) s += ' ';
    s += kWords[rng.Next() % std::size(kWords)];
  }
  return s;
}

// The draws are independent, so an id can occur twice in a list.
JsonArrayPtr CardIds(Lcg& rng, int count) {
  auto a = MakeArray();
  for (int i = 0; i < count; ++i) a->push_back(rng.Int(1, 144));
  return a;
}

// One update of a four-seat card table, as the server sends it.
std::string TableMessage() {
  Lcg rng;
  auto players = MakeArray();
  for (int seat = 0; seat < 4; ++seat) {
    auto melds = MakeArray();
    for (int m = 0; m < 2; ++m) {
      // Braced lists are evaluated left to right, which fixes the order of the draws. Moving a
      // field that draws changes the values after it.
      melds->push_back(MakeObject({{"kind", m ? "pong" : "chow"}, {"cards", CardIds(rng, 3)},
                                   {"from_seat", rng.Int(0, 3)}, {"concealed", m == 0}}));
    }
    players->push_back(MakeObject({
        {"seat", seat},
        {"user_id", rng.Int(10000000, 99999999)},
        {"nickname", kNicknames[rng.Next() % std::size(kNicknames)]},
        {"avatar", "https://cdn.example.net/avatar/" + std::to_string(rng.Int(1, 99999)) + ".png"},
        {"level", rng.Int(1, 60)},
        {"score", rng.Int(-5000, 5000)},
        {"gold", rng.Int(0, 100000000)},
        {"win_rate", rng.Unit()},
        {"online", true},
        {"ready", seat != 2},
        {"hand", CardIds(rng, 13)},
        {"discards", CardIds(rng, 18)},
        {"flowers", CardIds(rng, 2)},
        {"melds", melds},
        {"location", MakeObject({{"city", seat % 2 ? "上海" : "成都"}, {"lat", 30 + rng.Unit()},
                                 {"lon", 104 + rng.Unit() * 17}})},
        {"status", Words(rng, 4)},
    }));
  }
  // The log draws from the same generator after the players, so adding a draw to a seat changes
  // these entries too.
  auto log = MakeArray();
  for (int i = 0; i < 40; ++i) {
    log->push_back(MakeObject({{"seq", i}, {"seat", rng.Int(0, 3)}, {"action", Words(rng, 1)}, {"tile", rng.Int(1, 144)},
                               {"ms", rng.Int(100, 20000)}}));
  }
  auto message = MakeObject({
      {"type", "table_update"},
      {"table_id", rng.Int(100000, 999999)},
      {"round", 7},
      {"dealer", 2},
      {"wind", "东"},
      {"timestamp", int64_t{1700000000123}},
      {"wall_remaining", 83},
      {"players", players},
      {"last_actions", log},
      {"rules", MakeObject({{"name", "四川麻将 血战到底"}, {"base_score", 100}, {"max_fan", 8}, {"timeout_s", 15},
                            {"allow_chow", false}})},
  });
  // Our own writer makes the text, so both readers parse its number spellings and escapes.
  return WriteJson(message);
}

// About 1 MB of records heavy with integers, doubles and text.
std::string LargeDocument() {
  Lcg rng;
  auto records = MakeArray();
  std::string text;
  // No end condition: the loop leaves only through the size check below.
  for (int id = 0;; ++id) {
    auto values = MakeArray();
    for (int i = 0; i < 8; ++i) {
      // With the factor before it within -0.25 to 0.25, the values reach about 0.00025, 0.25 or
      // 250000 in size, so small, middling and large exponents alternate.
      double magnitude = (i % 3 == 0) ? 1e-3 : (i % 3 == 1) ? 1.0 : 1e6;
      values->push_back((rng.Unit() - 0.25) * magnitude);
    }
    values->push_back(static_cast<double>(rng.Int(0, 99999)) / 100);  // prices: few digits
    auto counts = MakeArray();
    for (int i = 0; i < 10; ++i) counts->push_back(rng.Int(-1000000, 100000000));
    records->push_back(MakeObject({{"id", id},
                                   {"name", kNicknames[rng.Next() % std::size(kNicknames)]},
                                   {"values", values},
                                   {"counts", counts},
                                   {"active", rng.Next() % 2 == 0},
                                   {"comment", Words(rng, 6)},
                                   {"ratio", rng.Unit()},
                                   {"serial", rng.Int(0, int64_t{1} << 53)}}));
    // Measuring the size means writing all records so far, so it is done only every 64 records.
    // The document therefore ends on a multiple of 64, at the first such size of 1,000,000 bytes
    // or more.
    if (id % 64 == 63) {
      text = WriteJson(MakeObject({{"version", 3}, {"records", records}}));
      if (text.size() >= 1000000) return text;
    }
  }
}

const std::string& TableText() {
  // Built on the first call and kept until exit, so the pointer that main hands to the benchmarks
  // stays valid.
  static const std::string text = TableMessage();
  return text;
}
const std::string& LargeText() {
  static const std::string text = LargeDocument();
  return text;
}

void ParseOurs(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    // The value dies at the end of each pass, so freeing the tree is timed too, as it is for the
    // Document in ParseRapid.
    JsonValue v = ParseJson(*text);
    benchmark::DoNotOptimize(v);
  }
  // Expects the total over all iterations; the library turns it into the bytes_per_second figure
  // that main's reporter asks for.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

void ParseRapid(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse<kRapidFlags>(text->data(), text->size());
    if (doc.HasParseError()) state.SkipWithError("RapidJSON refused the text");
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

void WriteOurs(benchmark::State& state, const std::string* text) {
  // Parsed ahead of the loop, so that only writing is timed.
  JsonValue v = ParseJson(*text);
  for (auto _ : state) {
    std::string out = WriteJson(v);
    benchmark::DoNotOptimize(out);
  }
  // Counts the input's bytes, not the output's. WriteRapid does the same, so the ratio compares
  // time per document even if the two outputs differ in length.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

void WriteRapid(benchmark::State& state, const std::string* text) {
  rapidjson::Document doc;
  doc.Parse<kRapidFlags>(text->data(), text->size());
  for (auto _ : state) {
    // A new buffer and writer each pass: a Writer is finished after one root value, and WriteOurs
    // also starts from a new string.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

// These must match the names registered in main up to the slash. A task without a match drops out
// of the table and its goal reads as not measured.
constexpr const char* kTasks[] = {"parse_5K", "parse_1M", "write_5K", "write_1M"};

void PrintTable(const bench::MedianReporter& rates) {
  std::printf("\n%-10s %12s %14s %12s\n", "", "ours MB/s", "RapidJSON MB/s", "ours/theirs");
  for (const char* task : kTasks) {
    const std::string ours = std::string(task) + "/ours";
    const std::string theirs = std::string(task) + "/rapidjson";
    // A command-line filter can leave out either side, and then there is no ratio to show.
    if (!rates.Has(ours) || !rates.Has(theirs)) continue;
    std::printf("%-10s %12.1f %14.1f %12.2f\n", task, rates.Figure(ours) / 1e6, rates.Figure(theirs) / 1e6,
                rates.Figure(ours) / rates.Figure(theirs));
  }
}

// The peer sets the goal: at least its rate when reading, a fifth more when writing.
void PrintGoals(const bench::MedianReporter& rates) {
  std::printf("\n");
  for (const char* task : kTasks) {
    const std::string ours = std::string(task) + "/ours";
    const std::string theirs = std::string(task) + "/rapidjson";
    std::optional<double> ratio;
    // Left empty when a side is missing, so that unlike the table every task still gets a line,
    // counted as missed.
    if (rates.Has(ours) && rates.Has(theirs)) ratio = rates.Figure(ours) / rates.Figure(theirs);
    const double goal = std::string_view(task).starts_with("write") ? 1.2 : 1.0;
    // Two decimals are only for display; the comparison uses the full ratio, so 1.196 prints as
    // 1.20 and still misses 1.2.
    bench::PrintGoal(std::string(task) + ", ours/RapidJSON", ratio, {bench::Cmp::AtLeast, goal}, 2);
  }
}

}  // namespace
}  // namespace qemo

int main(int argc, char** argv) {
  using namespace qemo;
  // Both texts are built here, before anything is timed.
  const std::string* table = &TableText();
  const std::string* large = &LargeText();
  std::printf("table message: %zu bytes, large document: %zu bytes\n", table->size(), large->size());
  benchmark::RegisterBenchmark("parse_5K/ours", ParseOurs, table);
  benchmark::RegisterBenchmark("parse_5K/rapidjson", ParseRapid, table);
  benchmark::RegisterBenchmark("parse_1M/ours", ParseOurs, large);
  benchmark::RegisterBenchmark("parse_1M/rapidjson", ParseRapid, large);
  benchmark::RegisterBenchmark("write_5K/ours", WriteOurs, table);
  benchmark::RegisterBenchmark("write_5K/rapidjson", WriteRapid, table);
  benchmark::RegisterBenchmark("write_1M/ours", WriteOurs, large);
  benchmark::RegisterBenchmark("write_1M/rapidjson", WriteRapid, large);
  // On a shared machine the load changes from second to second: many short repetitions,
  // ours and the peer's interleaved at random, and the medians compared. Flags given on
  // the command line come later and win.
  std::vector<char*> args(argv, argv + argc);
  // Writable arrays, because argv holds char*; they live in main, so the pointers stay good
  // throughout the run.
  char repetitions[] = "--benchmark_repetitions=21";
  char minTime[] = "--benchmark_min_time=0.05";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  // Placed right after the program name and ahead of the user's flags.
  args.insert(args.begin() + 1, {repetitions, minTime, interleave});
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so a mistyped one is caught here before the long
  // run starts.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::MedianReporter reporter("bytes_per_second");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The figures exist only once the run is over; the goal lines follow the table, since they must
  // come last.
  PrintTable(reporter);
  PrintGoals(reporter);
  benchmark::Shutdown();
  // A missed goal shows only in its line, not in the exit status.
  return 0;
}
