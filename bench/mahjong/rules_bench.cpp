// The mahjong rules on the hot path of every table frame, against the npm package
// @pai-forge/riichi-mahjong 0.3.6 in the same run (bench/mahjong/riichi_mahjong_bench.mjs):
// (a) win tests on 100,000 seeded 14-tile hands, half complete, half drawn at random,
//     against the package's shanten calculation;
// (b) the waits of 10,000 seeded ready 13-tile hands (GetReadHands) against its getUkeire;
// (c) a full ready-hand prompt for a 14-tile hand on a four-seat board of 119 seen tiles.
// The hands hold no bonus tiles and no face four times, where the two rule sets agree;
// the run checks that they do. Ends with one goal line per goal.
#include <benchmark/benchmark.h>

#include "goal_line.h"

#include "median_reporter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "mahjong/rules/lindar_rule.h"
#include "mahjong/rules/rule_util.h"
#include "store/store.h"

namespace qemo::mahjong {
namespace {

using R = RuleUtil;

constexpr size_t kWinHands = 100000;
constexpr size_t kWaitHands = 10000;

// The 34 faces of the regional deck, in deck order.
const Card* Face(int i) { return R::kFaces[static_cast<size_t>(1 + i)]; }

// The package's kind ids: characters 0 to 8, dots 9 to 17, bamboo 18 to 26, East, South,
// West, North 27 to 30, then White, Green, Red 31 to 33.
int PeerKind(const Card* face) {
  const int n = static_cast<int>(face->Number());
  switch (face->Type()) {
    case CardType::Characters: return n - 1;
    case CardType::Dots: return 9 + n - 1;
    case CardType::Bamboo: return 18 + n - 1;
    case CardType::Winds: return 27 + n - static_cast<int>(CardNumber::East);
    default: return 33 - (n - static_cast<int>(CardNumber::Red));
  }
}

class HandMaker {
 public:
  explicit HandMaker(uint32_t seed) : rng_(seed) {}

  // Four sets and a pair, no face more than three times.
  CardList Complete() {
    for (;;) {
      std::array<int, 34> count{};
      CardList hand;
      for (int set = 0; set < 4; ++set) {
        const int first = Pick(34);
        const bool sequence = first < 27 && first % 9 <= 6 && Pick(2) == 0;
        for (int k = 0; k < 3; ++k) {
          const int face = sequence ? first + k : first;
          ++count[static_cast<size_t>(face)];
          hand.push_back(Face(face));
        }
      }
      const int pair = Pick(34);
      count[static_cast<size_t>(pair)] += 2;
      hand.push_back(Face(pair));
      hand.push_back(Face(pair));
      if (*std::max_element(count.begin(), count.end()) <= 3) return Shuffled(hand);
    }
  }
  // Fourteen tiles drawn from three of every face.
  CardList Drawn() {
    CardList pool;
    for (int face = 0; face < 34; ++face) pool.insert(pool.end(), 3, Face(face));
    std::shuffle(pool.begin(), pool.end(), rng_);
    pool.resize(14);
    return pool;
  }
  // A complete hand less one tile, unless it holds six pairs (it would wait for seven
  // pairs too, which the package's acceptance list leaves out).
  CardList Ready() {
    for (;;) {
      CardList hand = Complete();
      hand.erase(hand.begin() + Pick(14));
      const SortedCards sorted = R::SortBySame(hand);
      int pairs = 0;
      for (size_t i = 0; i < sorted.Count(); ++i) pairs += sorted.CardsAt(i).size() >= 2 ? 1 : 0;
      if (pairs < 6) return hand;
    }
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  CardList Shuffled(CardList hand) {
    std::shuffle(hand.begin(), hand.end(), rng_);
    return hand;
  }
  std::mt19937 rng_;
};

// The lists are copied in one pass once all are made, so that they lie in order in
// memory (as the hands of a table lie in cache) rather than among the makers' scraps.
std::vector<CardList> Compact(const std::vector<CardList>& made) {
  std::vector<CardList> lists;
  lists.reserve(made.size());
  for (const CardList& hand : made) lists.emplace_back(hand.begin(), hand.end());
  return lists;
}

struct Data {
  Data() {
    HandMaker maker(0x51ad);
    std::vector<CardList> made;
    for (size_t i = 0; i < kWinHands; ++i) made.push_back(i % 2 == 0 ? maker.Complete() : maker.Drawn());
    win = Compact(made);
    made.clear();
    for (size_t i = 0; i < kWaitHands; ++i) made.push_back(maker.Ready());
    waits = Compact(made);
  }
  std::vector<CardList> win;
  std::vector<CardList> waits;
};

const Data& Hands() {
  static const Data data;
  return data;
}

// One runtime for the whole run: the rules read the board from its root store.
struct World {
  World() {
    engine::Log::SetEchoToStderr(false);
    // Thirteen orphans allowed, so that the regional test has the package's three forms.
    Store::Root()->Set("board.config", ParseJson(R"({"intData": [{"key": "ssy", "values": [1]}]})"));
  }
  engine::Runtime runtime;
};

World& TheWorld() {
  static World world;
  return world;
}

// Groups a hand into a kept map and empties it again, so the storage is reused.
template <class F>
void Grouped(SortedCards& sorted, const CardList& hand, F&& f) {
  for (const Card* card : hand) R::SortedCardsOfSortBySameAdd(sorted, card);
  f(sorted);
  for (const Card* card : hand) R::SortedCardsOfSortBySameRemove(sorted, card);
}

void BM_StandardWinTest(benchmark::State& state) {
  const auto& hands = Hands().win;
  size_t wins = 0;
  for (auto _ : state) {
    for (const CardList& hand : hands) wins += R::CanWin(hand) ? 1 : 0;
  }
  benchmark::DoNotOptimize(wins);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * hands.size()));
}
BENCHMARK(BM_StandardWinTest)->Unit(benchmark::kMillisecond);

// The regional test from a plain list: grouping by face, thirteen orphans, seven pairs,
// then the standard test.
void BM_RegionalWinTest(benchmark::State& state) {
  TheWorld();
  const auto& hands = Hands().win;
  const LindarRule rule;
  SortedCards sorted;
  size_t wins = 0;
  for (auto _ : state) {
    for (const CardList& hand : hands) {
      Grouped(sorted, hand, [&](const SortedCards& s) { wins += rule.CanWin(hand, s) ? 1 : 0; });
    }
  }
  benchmark::DoNotOptimize(wins);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * hands.size()));
}
BENCHMARK(BM_RegionalWinTest)->Unit(benchmark::kMillisecond);

void BM_Waits(benchmark::State& state) {
  TheWorld();
  const auto& hands = Hands().waits;
  const LindarRule rule;
  const FaceCounts remain = rule.InitDeck();
  SortedCards sorted;
  CardList hand;
  size_t waits = 0;
  for (auto _ : state) {
    for (const CardList& given : hands) {
      hand.assign(given.begin(), given.end());
      Grouped(sorted, given, [&](const SortedCards&) { waits += rule.GetReadHands(hand, sorted, remain).size(); });
    }
  }
  benchmark::DoNotOptimize(waits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * hands.size()));
}
BENCHMARK(BM_Waits)->Unit(benchmark::kMillisecond);

// A late board: the viewer's 14 tiles, three other hands shown (as in a replay), 66
// discards and two pungs: 119 seen tiles of the 136.
struct Board {
  static constexpr int kSeen = 14 + 66 + 33 + 6;
  static constexpr size_t kDiscards[4] = {17, 16, 16, 17};

  Board() {
    std::vector<int32_t> ids;
    for (int32_t h : {1, 2, 3}) {
      for (int32_t t = 1; t <= 9; ++t) {
        for (int32_t copy = 0; copy < 4; ++copy) ids.push_back(h * 100 + t * 10 + copy);
      }
    }
    for (int32_t t = 1; t <= 7; ++t) {
      for (int32_t copy = 0; copy < 4; ++copy) ids.push_back(400 + t * 10 + copy);
    }
    // The viewer has just drawn: 123 456 dots, 789 bamboo, 34 characters, a pair of
    // Easts and a North.
    const std::vector<int32_t> viewer = {210, 220, 230, 240, 250, 260, 370, 380, 390, 130, 140, 410, 411, 440};
    std::vector<int32_t> rest;
    for (int32_t id : ids) {
      if (std::find(viewer.begin(), viewer.end(), id) == viewer.end()) rest.push_back(id);
    }
    std::mt19937 rng(0xb0a4d);
    std::shuffle(rest.begin(), rest.end(), rng);
    auto take = [&rest](size_t n) {
      auto array = MakeArray();
      for (size_t i = 0; i < n; ++i) {
        array->push_back(rest.back());
        rest.pop_back();
      }
      return array;
    };
    auto players = MakeArray();
    auto cards = MakeArray();
    for (int32_t id : viewer) cards->push_back(id);
    players->push_back(MakeObject({{"cards", cards}, {"discards", take(kDiscards[0])}, {"melds", MakeArray()}}));
    for (size_t seat = 1; seat < 4; ++seat) {
      auto melds = MakeArray();
      if (seat < 3) melds->push_back(MakeObject({{"type", 201}, {"card", 0}, {"cards", take(3)}}));
      players->push_back(
          MakeObject({{"cards", take(seat < 3 ? 10 : 13)}, {"discards", take(kDiscards[seat])}, {"melds", melds}}));
    }
    Store::Root()->Set("board.players", JsonValue(players));
    if (static_cast<int>(ids.size() - rest.size()) != kSeen) std::abort();
    for (int32_t id : viewer) tiles.emplace_back(id);
    for (const Card& card : tiles) hand.push_back(&card);
  }
  std::vector<Card> tiles;
  CardList hand;
};

void BM_ReadyHandPrompt(benchmark::State& state) {
  TheWorld();
  const Board board;
  const LindarRule rule;
  size_t entries = 0;
  for (auto _ : state) entries += rule.GetReadyHandPrompt(board.hand).size();
  benchmark::DoNotOptimize(entries);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ReadyHandPrompt)->Unit(benchmark::kMicrosecond);

std::string KindsJson(const std::vector<CardList>& hands) {
  std::string json = "[";
  for (const CardList& hand : hands) {
    json += json.size() > 1 ? ",[" : "[";
    for (size_t i = 0; i < hand.size(); ++i) json += (i ? "," : "") + std::to_string(PeerKind(hand[i]));
    json += "]";
  }
  return json + "]";
}

// The node script's figures and answers on the same hands, or none (the reason printed).
JsonObjectPtr RunPackage() {
  const std::string file = "/tmp/qemo_mahjong_rules_bench_hands.json";
  std::ofstream(file) << "{\"win\":" << KindsJson(Hands().win) << ",\"waits\":" << KindsJson(Hands().waits) << "}";
  const std::string command =
      "node " + std::string(QEMO_SOURCE_DIR) + "/bench/mahjong/riichi_mahjong_bench.mjs " + file + " 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
  }
  std::remove(file.c_str());
  JsonObjectPtr result;
  try {
    result = ParseJsonObject(output.substr(0, output.find('\n')));
  } catch (const JsonParseError&) {
    std::printf("\n@pai-forge/riichi-mahjong not measured: node did not run the script\n");
    return nullptr;
  }
  if (const JsonValue reason = result->Get("skipped"); reason.IsString()) {
    std::printf("\n@pai-forge/riichi-mahjong not measured: %s\n", reason.String()->c_str());
    return nullptr;
  }
  return result;
}

// How many hands both answer alike: complete or not (standard form), and the same waits.
void CompareAnswers(const JsonObjectPtr& theirs) {
  const JsonValue complete = theirs->Get("complete");
  size_t sameWin = 0;
  const auto& win = Hands().win;
  if (const std::string* flags = complete.String(); flags && flags->size() == win.size()) {
    for (size_t i = 0; i < win.size(); ++i) sameWin += R::CanWin(win[i]) == ((*flags)[i] == '1') ? 1 : 0;
  }
  size_t sameWaits = 0;
  const JsonArrayPtr waitLists = theirs->Get("waits").Array();
  const auto& ready = Hands().waits;
  const LindarRule rule;
  const FaceCounts remain = rule.InitDeck();
  for (size_t i = 0; waitLists && i < ready.size() && i < waitLists->size(); ++i) {
    CardList hand = ready[i];
    SortedCards sorted = R::SortBySame(hand);
    std::vector<int> ours;
    for (const ReadHand& wait : rule.GetReadHands(hand, sorted, remain)) ours.push_back(PeerKind(wait.Key));
    std::sort(ours.begin(), ours.end());
    std::vector<int> other;
    if (const JsonArrayPtr list = (*waitLists)[i].Array()) {
      for (const JsonValue& kind : *list) other.push_back(static_cast<int>(kind.NumberAsDouble()));
    }
    std::sort(other.begin(), other.end());
    sameWaits += ours == other ? 1 : 0;
  }
  std::printf("\nsame answers: complete or not %zu of %zu hands, waits %zu of %zu hands\n", sameWin, win.size(),
              sameWaits, ready.size());
}

}  // namespace
}  // namespace qemo::mahjong

int main(int argc, char** argv) {
  using namespace qemo::mahjong;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Hands();
  qemo::bench::MedianReporter perSecond("items_per_second");
  benchmark::RunSpecifiedBenchmarks(&perSecond);
  benchmark::Shutdown();

  const qemo::JsonObjectPtr theirs = RunPackage();
  if (theirs) CompareAnswers(theirs);
  const double standard = perSecond.Figure("BM_StandardWinTest");
  const double regional = perSecond.Figure("BM_RegionalWinTest");
  const double waits = perSecond.Figure("BM_Waits");
  const double theirWin = theirs ? theirs->Get("win_per_second").NumberAsDouble() : 0;
  const double theirWaits = theirs ? theirs->Get("waits_per_second").NumberAsDouble() : 0;
  std::printf("\n%-34s %14s %14s %10s\n", "hands per second", "ours", "package", "ours/theirs");
  auto row = [](const char* what, double ours, double other) {
    if (other > 0) std::printf("%-34s %14.0f %14.0f %10.1f\n", what, ours, other, ours / other);
    else std::printf("%-34s %14.0f %14s %10s\n", what, ours, "-", "-");
  };
  row("win test, standard form", standard, theirWin);
  row("win test, regional (three forms)", regional, theirWin);
  row("waits of a ready hand", waits, theirWaits);
  const double prompts = perSecond.Figure("BM_ReadyHandPrompt");
  const double prompt = prompts > 0 ? 1e6 / prompts : 0;
  std::printf("ready-hand prompt, 14 tiles, %d seen on the board: %.2f us\n\n", Board::kSeen, prompt);

  using qemo::bench::Cmp;
  qemo::bench::PrintGoal("win tests per second on one core (standard form), millions",
                   standard > 0 ? std::optional<double>(standard / 1e6) : std::nullopt, {Cmp::AtLeast, 50});
  qemo::bench::PrintGoal("win tests against the package's shanten (regional test)",
                   theirWin > 0 ? std::optional<double>(regional / theirWin) : std::nullopt, {Cmp::AtLeast, 10, "x"});
  qemo::bench::PrintGoal("waits against the package's getUkeire",
                   theirWaits > 0 ? std::optional<double>(waits / theirWaits) : std::nullopt, {Cmp::AtLeast, 10, "x"});
  qemo::bench::PrintGoal("ready-hand prompt time", prompt > 0 ? std::optional<double>(prompt) : std::nullopt,
                   {Cmp::AtMost, 20, "us"}, 2);
  return 0;
}
