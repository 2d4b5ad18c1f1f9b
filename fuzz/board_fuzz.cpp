// Sequences of table messages fed to a board. Each input line is one push: 'u' and a
// table update, 'a' and a table action (JSON text), 'r' and a recorded round (a JSON
// array of updates), 'j' and a step to jump to in it, or 't' alone for a second of the
// clock. Whatever arrives, nothing may crash or log an exception, the step index stays
// below the step count, and the push count of a board live since its last initial message
// is that of its step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/board_controller.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "board/register_board_types.h"
#include "board/step_queue.h"
#include "engine/resources/builtin_resources.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/loom.h"
#include "store/store.h"
#include "store/store_path.h"

namespace {

// replayed: the steps may be a replay's. A live push ends a replay even when it is dropped,
// and the replay's steps stay until the next live initial message; they were applied
// without push counts, though they may carry some (a replayed message's own, or a table
// action that arrived during the replay and joined it).
void Check(const qemo::BoardController& board, bool replayed) {
  const int32_t index = qemo::BoardTree::StepIndex();
  const int32_t count = qemo::BoardTree::StepCount();
  if (index < -1 || index >= count || count != static_cast<int32_t>(board.Steps().size())) __builtin_trap();
  if (replayed || qemo::BoardTree::IsReplay()) return;
  if (index >= 0 && board.Steps()[index]->PushCount != -1 &&
      qemo::BoardTree::PushCount() != board.Steps()[index]->PushCount)
    __builtin_trap();
}

// A live initial message with the viewer's push count starts a new sequence.
bool StartsSequence(const qemo::JsonObjectPtr& message) {
  const qemo::StepPtr step = qemo::StepQueue::ParseStep(qemo::StepType::Updated, message);
  return step->Initial && step->PushCount != -1;
}

void Run(std::string_view input) {
  qemo::engine::Runtime runtime;
  qemo::Loom::Instantiate();
  bool unexpected = false;
  int subscription = qemo::engine::Log::AddSubscriber([&](qemo::engine::LogLevel level, const std::string&) {
    if (level == qemo::engine::LogLevel::Exception || level == qemo::engine::LogLevel::Error) unexpected = true;
  });
  qemo::Store::Root()->Set(qemo::StorePath::USER_ID, 9);
  // A replay loads the table scene behind the loading scene: both are empty here.
  for (const char* scene : {"GameTable", "Loading"}) {
    qemo::engine::BuiltinResources::Add(qemo::engine::ResourceKind::Scene, scene, qemo::ParseJson(R"({"roots": []})"));
  }
  qemo::BoardController* board = qemo::BoardController::Instance();
  int operations = 0;
  bool replayed = false;
  while (!input.empty() && operations++ < 64) {
    size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    if (line.empty()) continue;
    const char op = line.front();
    line.remove_prefix(1);
    if (op == 't') {
      runtime.Step(1.0);
      continue;
    }
    if (op == 'j') {
      qemo::Store::Root()->Do(qemo::BoardKeys::REPLAY_SKIP,
                              qemo::MakeObject({{"step", static_cast<int32_t>(std::atoi(std::string(line).c_str()))}}));
      Check(*board, replayed);
      continue;
    }
    if (op == 'r') {
      qemo::JsonArrayPtr messages;
      try {
        messages = qemo::ParseJson(line).Array();
      } catch (const qemo::JsonParseError&) {
        continue;
      }
      if (!messages) continue;
      for (const qemo::JsonValue& element : *messages) {
        if (qemo::JsonObjectPtr recorded = element.Object()) recorded->Remove("cmds");
      }
      board->Replay(messages, 9);
      replayed = true;
      Check(*board, replayed);
      runtime.Step(0.1);
      continue;
    }
    qemo::JsonObjectPtr message;
    try {
      message = qemo::ParseJsonObject(line);
    } catch (const qemo::JsonParseError&) {
      continue;
    }
    // Server commands have their own target; here they would only navigate and quit.
    message->Remove("cmds");
    if (op == 'u') {
      if (StartsSequence(message)) replayed = false;
      board->OnBoardUpdated(message);
    }
    if (op == 'a') board->OnBoardActed(message);
    Check(*board, replayed);
    runtime.Step(0.1);
    Check(*board, replayed);
  }
  qemo::engine::Log::RemoveSubscriber(subscription);
  if (unexpected) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qemo::engine::Log::SetEchoToStderr(false);
  qemo::RegisterBoardTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
