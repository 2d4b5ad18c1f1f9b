// Table updates far beyond what a table holds, applied to the board through its push
// handler, against reading the same message from its JSON text: initial messages of 4,000,
// 8,000 and 16,000 seats (each seat with its players entry, a meld, a decision, a result,
// a winner and a vote), 50,000 melds for one player, 100,000 results and winners, and the
// heaviest message within the table's bounds (every list at its bound, every meld taking
// tiles from every hand). Ends with one goal line per message (applying it costs at most 4
// times reading it; the heaviest one within the bounds under 100 ms), and the growth from
// 4,000 to 16,000 seats against the 4 of a cost linear in the message's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "board/board_controller.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "board/register_board_types.h"
#include "board/table_check.h"
#include "core/json.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "goal_line.h"
#include "median_reporter.h"
#include "store/loom.h"
#include "store/store.h"
#include "store/store_path.h"

namespace qemo {
namespace {

constexpr int32_t USER = 9;

JsonArrayPtr Many(size_t count, const std::function<JsonValue(size_t)>& element) {
  auto list = MakeArray();
  list->reserve(count);
  for (size_t i = 0; i < count; ++i) list->push_back(element(i));
  return list;
}

JsonArrayPtr Tiles(size_t count, int32_t first) {
  return Many(count, [first](size_t i) { return JsonValue(first + static_cast<int32_t>(i)); });
}

int32_t Uid(size_t seat) { return USER + static_cast<int32_t>(seat); }

JsonObjectPtr WithCounts(JsonObjectPtr message, bool initial) {
  const int32_t current = initial ? 1 : 2;
  message->Set("pushCounts",
               MakeArray({MakeObject({{"uid", USER}, {"current", current}, {"last", current - 1}})}));
  if (initial) {
    message->Set("init", true);
    message->Set("id", "room");
  }
  return message;
}

// An initial message of `seats` seats; each seat's player holds a hand, a discard pile and a
// meld given by the next seat, and has a decision, a result, a winner's place and a vote.
JsonObjectPtr InitialOf(size_t seats, size_t tiles = 13) {
  auto seat = [](size_t i) {
    return MakeObject({{"id", static_cast<int32_t>(i + 1)}, {"uid", Uid(i)}, {"avatar", "a"}, {"nickname", "n"}});
  };
  auto player = [seats, tiles](size_t i) {
    auto meld = MakeObject({{"id", 1}, {"type", 201}, {"card", 11}, {"cards", MakeArray({11, 12, 13})},
                            {"senderUid", Uid((i + 1) % seats)}});
    return MakeObject({{"uid", Uid(i)}, {"ready", true}, {"cards", Tiles(tiles, 1000)},
                       {"playedCards", Tiles(tiles, 11)}, {"fixedCardGroups", MakeArray({meld})}});
  };
  auto message = MakeObject(
      {{"seats", Many(seats, seat)},
       {"players", Many(seats, player)},
       {"commons", MakeObject({{"round", 1}, {"ownerUid", USER}, {"dealerUid", Uid(1)}, {"dices", MakeArray({1, 2})},
                               {"lastCards", MakeArray({12})}})},
       {"controls", MakeObject({{"playingState", 30}, {"playingUid", USER}})},
       {"decisions", Many(seats, [](size_t i) { return MakeObject({{"uid", Uid(i)}, {"id", 1}}); })},
       {"finished", MakeObject({{"type", 2}, {"winners", Many(seats, [](size_t i) { return JsonValue(Uid(i)); })},
                                {"results", Many(seats, [](size_t i) {
                                   return MakeObject({{"uid", Uid(i)}, {"scores", MakeArray({1, 2})}});
                                 })}})},
       {"vote", MakeObject({{"id", "v"}, {"state", 0}, {"results", Many(seats, [](size_t i) {
                              return MakeObject({{"uid", Uid(i)}, {"values", MakeArray({1})}});
                            })}})}});
  return WithCounts(message, true);
}

JsonObjectPtr Later(JsonObjectPtr message) { return WithCounts(std::move(message), false); }

JsonObjectPtr MeldsForOnePlayer(size_t count) {
  auto meld = [](size_t i) {
    return MakeObject({{"id", static_cast<int32_t>(i)}, {"type", 201}, {"card", 1000},
                       {"cards", MakeArray({1000, 1001, 1002})}, {"senderUid", Uid(1)}});
  };
  return Later(MakeObject({{"players", MakeArray({MakeObject({{"uid", USER}, {"fixedCardGroups", Many(count, meld)}})})}}));
}

JsonObjectPtr ResultsAndWinners(size_t count) {
  auto result = [](size_t i) { return MakeObject({{"uid", Uid(i % 4)}, {"scores", MakeArray({1, 2})}}); };
  return Later(MakeObject({{"finished", MakeObject({{"type", 2},
                                                    {"winners", Many(count, [](size_t i) { return JsonValue(Uid(i % 4)); })},
                                                    {"results", Many(count, result)}})}}));
}

// Every seat draws, discards and melds at the bounds; each meld's tiles are in every hand.
JsonObjectPtr HeaviestWithinTheBounds() {
  auto meld = [](size_t i) {
    return MakeObject({{"id", static_cast<int32_t>(i)}, {"type", 201}, {"card", 1000 + static_cast<int32_t>(i)},
                       {"cards", Tiles(TableCheck::MAX_TILES_PER_AREA, 1000)}, {"senderUid", Uid(1)}});
  };
  auto player = [&meld](size_t i) {
    return MakeObject({{"uid", Uid(i)},
                       {"drawingCards", Tiles(TableCheck::MAX_TILES_PER_AREA, 3000)},
                       {"lastCards", Tiles(TableCheck::MAX_TILES_PER_AREA, 3000)},
                       {"fixedCardGroups", Many(TableCheck::MAX_MELDS_PER_SEAT, meld)}});
  };
  return Later(MakeObject({{"players", Many(TableCheck::MAX_SEATS, player)}}));
}

class BoundsBench {
 public:
  BoundsBench() {
    engine::Log::SetEchoToStderr(false);
    Loom::Instantiate();
    Store::Root()->Set(StorePath::USER_ID, USER);
    board = BoardController::Instance();
    // A table that handles every event at once, so that no step waits.
    for (const char* key : {BoardKeys::INITED, BoardKeys::DEALT, BoardKeys::DRAWN, BoardKeys::DISCARDED,
                            BoardKeys::DECIDING, BoardKeys::DECLARED, BoardKeys::LOST, BoardKeys::SCORE_CHANGED,
                            BoardKeys::FINISHED, BoardKeys::VOTING, BoardKeys::VOTED, BoardKeys::STATE_CHANGED}) {
      Store::Root()->Register(this, key, [](Store*, ObserverCallbackEventArgs&) {});
    }
  }

  engine::Runtime runtime;
  BoardController* board = nullptr;
};

// One message of the run; a later one follows a fresh table (`table`), whose set-up is not
// timed.
struct Message {
  const char* name;
  std::function<JsonObjectPtr()> make;
  std::function<JsonObjectPtr()> table;  // none for an initial message
  bool withinBounds = false;
};

const Message kMessages[] = {
    {"initial message of 4,000 seats", [] { return InitialOf(4000); }, nullptr},
    {"initial message of 8,000 seats", [] { return InitialOf(8000); }, nullptr},
    {"initial message of 16,000 seats", [] { return InitialOf(16000); }, nullptr},
    {"50,000 melds for one player", [] { return MeldsForOnePlayer(50000); }, [] { return InitialOf(4); }},
    {"100,000 results and winners", [] { return ResultsAndWinners(100000); }, [] { return InitialOf(4); }},
    {"heaviest message within the bounds", HeaviestWithinTheBounds,
     [] { return InitialOf(TableCheck::MAX_SEATS, TableCheck::MAX_TILES_PER_AREA); }, true},
};

void Apply(benchmark::State& state, const Message& m) {
  BoundsBench bench;
  const JsonObjectPtr message = m.make();
  const JsonObjectPtr table = m.table ? m.table() : nullptr;
  for (auto _ : state) {
    if (table) {
      state.PauseTiming();
      bench.board->OnBoardUpdated(table);
      state.ResumeTiming();
    }
    bench.board->OnBoardUpdated(message);
  }
  if (BoardTree::StepIndex() != (table ? 1 : 0)) state.SkipWithError("the message was not applied");
}

// The peer: reading the same message from its JSON text, as the connection does.
void Parse(benchmark::State& state, const Message& m) {
  const std::string text = WriteJson(JsonValue(m.make()));
  for (auto _ : state) benchmark::DoNotOptimize(ParseJsonObject(text));
  state.counters["bytes"] = static_cast<double>(text.size());
}

void Register() {
  for (const Message& m : kMessages) {
    benchmark::RegisterBenchmark((std::string("apply ") + m.name).c_str(), Apply, m)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("parse ") + m.name).c_str(), Parse, m)->Unit(benchmark::kMillisecond);
  }
}

void PrintGoals(const bench::MedianReporter& millis) {
  auto figure = [&](const std::string& name) -> std::optional<double> {
    if (!millis.Has(name)) return std::nullopt;
    return millis.Figure(name);
  };
  std::printf("\n");
  // Beyond the bounds the board does little more than copy and log what it was sent.
  for (const Message& m : kMessages) {
    const std::optional<double> apply = figure(std::string("apply ") + m.name);
    const std::optional<double> parse = figure(std::string("parse ") + m.name);
    std::optional<double> ratio;
    if (apply && parse && *parse > 0) ratio = *apply / *parse;
    if (m.withinBounds) {
      bench::PrintGoal(m.name, apply, {bench::Cmp::Below, 100.0, "ms"});
    } else {
      bench::PrintGoal(std::string(m.name) + ", apply/parse", ratio, {bench::Cmp::AtMost, 4.0}, 2);
    }
  }
  std::optional<double> growth;
  const std::optional<double> small = figure(std::string("apply ") + kMessages[0].name);
  const std::optional<double> large = figure(std::string("apply ") + kMessages[2].name);
  if (small && large && *small > 0) growth = *large / *small;
  bench::PrintGoal("growth from 4,000 to 16,000 seats (linear: 4, quadratic: 16)", growth,
                   {bench::Cmp::AtMost, 8.0}, 2);
}

}  // namespace
}  // namespace qemo

int main(int argc, char** argv) {
  qemo::RegisterBoardTypes();
  qemo::Register();
  benchmark::Initialize(&argc, argv);
  qemo::bench::MedianReporter reporter(qemo::bench::MedianReporter::Time::Real);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  qemo::PrintGoals(reporter);
  benchmark::Shutdown();
  return 0;
}
