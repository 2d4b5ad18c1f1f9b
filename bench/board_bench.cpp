// A recorded round of a four-seat mahjong table applied to the board through its push
// handler, with 200 store observers on "board" paths as a table screen registers them,
// against parsing the same messages' JSON text in the same run. Ends with the per-step
// figures and the goal line: applying a step costs no more than twice parsing it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "board/board_controller.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "board_round.h"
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

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = bench::BoardRound::Make();
  return texts;
}

// The paths a mahjong table screen watches: per seat its hand, piles, melds and flags,
// and the round's counters.
std::vector<std::string> ObservedPaths() {
  std::vector<std::string> paths;
  const char* seatFields[] = {"cards", "discards", "melds", "drawns", "lastDiscards", "discardLast", "canDiscard",
                              "playing", "declarations", "score", "result", "isBanker", "isOwner", "ready",
                              "status", "vote", "portrait", "nickname", "values", "dices"};
  for (int round = 0; paths.size() < 200; ++round) {
    for (int seat = 0; seat < 4 && paths.size() < 200; ++seat) {
      for (const char* field : seatFields) {
        if (paths.size() == 200) break;
        paths.push_back("board.players[" + std::to_string(seat) + "]." + field);
      }
    }
    for (const char* path : {"board.state", "board.turn", "board.countdown", "board.remain", "board.tails",
                             "board.round", "board.stepIndex", "board.pushCount", "board.voting", "board.gameOver"}) {
      if (paths.size() < 200) paths.push_back(path);
    }
  }
  return paths;
}

class BoardBench {
 public:
  BoardBench() {
    engine::Log::SetEchoToStderr(false);
    Loom::Instantiate();
    Store::Root()->Set(StorePath::USER_ID, bench::BoardRound::kUser);
    board = BoardController::Instance();
    for (const char* key : {BoardKeys::INITED, BoardKeys::DEALT, BoardKeys::DRAWN,
                            BoardKeys::DISCARDED, BoardKeys::DECIDING, BoardKeys::DECLARED,
                            BoardKeys::LOST, BoardKeys::SCORE_CHANGED, BoardKeys::FINISHED,
                            BoardKeys::VOTING, BoardKeys::VOTED, BoardKeys::STATE_CHANGED}) {
      Store::Root()->Register(this, key, [this](Store*, ObserverCallbackEventArgs&) { ++events; });
    }
    for (const std::string& path : ObservedPaths()) {
      Store::Root()->Updated(this, path, [this](Store*, ObserverCallbackEventArgs&) { ++changes; });
    }
    for (const std::string& text : Texts()) messages.push_back(ParseJsonObject(text));
  }
  // The whole round; its initial message starts a new sequence each time.
  void Apply() {
    for (const JsonObjectPtr& message : messages) board->OnBoardUpdated(message);
    runtime.Step(0.125);
  }

  engine::Runtime runtime;
  BoardController* board = nullptr;
  std::vector<JsonObjectPtr> messages;
  long events = 0;
  long changes = 0;
};

void BM_ApplyRound(benchmark::State& state) {
  BoardBench bench;
  bench.Apply();
  if (BoardTree::StepIndex() != static_cast<int32_t>(Texts().size()) - 1) {
    state.SkipWithError("the round was not applied to its end");
    return;
  }
  for (auto _ : state) bench.Apply();
  state.counters["steps"] = static_cast<double>(Texts().size());
}
BENCHMARK(BM_ApplyRound)->Unit(benchmark::kMicrosecond);

void BM_ParseRound(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& text : Texts()) benchmark::DoNotOptimize(ParseJsonObject(text));
  }
}
BENCHMARK(BM_ParseRound)->Unit(benchmark::kMicrosecond);

void PrintGoals(const bench::MedianReporter& micros) {
  const double steps = static_cast<double>(Texts().size());
  const double apply = micros.Figure("BM_ApplyRound") / steps;
  const double parse = micros.Figure("BM_ParseRound") / steps;
  size_t bytes = 0;
  for (const std::string& text : Texts()) bytes += text.size();
  std::printf("\nround: %zu messages, %zu bytes of JSON text, 200 observers on board paths\n", Texts().size(), bytes);
  std::printf("per step: apply %.2f us, parse %.2f us, apply/parse %.2f\n", apply, parse, parse > 0 ? apply / parse : 0);
  std::optional<double> ratio;
  if (micros.Has("BM_ApplyRound") && parse > 0) ratio = apply / parse;
  std::printf("\n");
  bench::PrintGoal("applying a step against parsing its JSON text, apply/parse", ratio, {bench::Cmp::AtMost, 2.0}, 2);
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
