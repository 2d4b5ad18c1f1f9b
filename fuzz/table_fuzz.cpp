// Whole table messages and replay files fed to the board and the mahjong table scene: the
// built-in scene "GameTable" with its 3D table, display and windows, as qemo-client shows
// it. Each input line is one step: 'g' the server's "goto" to the table scene, 'u' and a
// table update, 'a' and a table action (JSON text), 'r' and a replay file (a JSON array
// of table updates), 'j' and a step to jump to in it, or 't' alone for a second of the
// clock. Each step is followed by a quarter of a second of frames. Whatever arrives,
// nothing may crash, no handler of the table may throw (an exception in the log), and the
// board's step index stays below its step count. With QEMO_FUZZ_LOG set the log goes to
// standard error (to read what a found input does).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/board_controller.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "content/navigation.h"
#include "engine/resources/builtin_resources.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "launch/register_client_types.h"
#include "store/loom.h"
#include "store/store.h"
#include "store/store_path.h"

namespace {

constexpr int32_t USER = 9;
constexpr int kSteps = 64;
constexpr double kFrame = 0.05;

void Frames(qemo::engine::Runtime& runtime, double seconds) {
  for (double t = 0; t < seconds - 1e-9; t += kFrame) runtime.Step(kFrame);
}

void Check(const qemo::BoardController& board) {
  const int32_t index = qemo::BoardTree::StepIndex();
  const int32_t count = qemo::BoardTree::StepCount();
  if (index < -1 || index >= count || count != static_cast<int32_t>(board.Steps().size())) __builtin_trap();
}

// The message as the board gets it, without its server commands: they have their own
// target, and here they would only navigate elsewhere and quit.
qemo::JsonObjectPtr Message(std::string_view line) {
  qemo::JsonObjectPtr message;
  try {
    message = qemo::ParseJsonObject(line);
  } catch (const qemo::JsonParseError&) {
    return nullptr;
  }
  message->Remove("cmds");
  return message;
}

void Run(std::string_view input) {
  qemo::engine::Runtime runtime;
  qemo::Loom::Instantiate();
  bool thrown = false;
  const int subscription = qemo::engine::Log::AddSubscriber([&](qemo::engine::LogLevel level, const std::string&) {
    if (level == qemo::engine::LogLevel::Exception) thrown = true;
  });
  qemo::Store::Root()->Set(qemo::StorePath::USER_ID, USER);
  // The loading scene stays empty: its own work is the launch's, not the table's.
  qemo::engine::BuiltinResources::Add(qemo::engine::ResourceKind::Scene, qemo::Navigation::LOADING_SCENE_NAME,
                                      qemo::ParseJson(R"({"roots": []})"));
  qemo::BoardController* board = qemo::BoardController::Instance();
  int steps = 0;
  while (!input.empty() && steps++ < kSteps) {
    const size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    if (line.empty()) continue;
    const char op = line.front();
    line.remove_prefix(1);
    switch (op) {
      case 'g':
        qemo::Navigation::Instance()->Navigate(qemo::BoardKeys::GAME_TABLE_SCENE_NAME, true);
        break;
      case 't':
        Frames(runtime, 1.0);
        break;
      case 'j': {
        const auto step = static_cast<int32_t>(std::atoi(std::string(line).c_str()));
        qemo::Store::Root()->Do(qemo::BoardKeys::REPLAY_SKIP, qemo::MakeObject({{"step", step}}));
        break;
      }
      case 'r': {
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
        board->Replay(messages, USER);
        break;
      }
      case 'u':
      case 'a': {
        const qemo::JsonObjectPtr message = Message(line);
        if (!message) continue;
        if (op == 'u') board->OnBoardUpdated(message);
        else board->OnBoardActed(message);
        break;
      }
      default:
        continue;
    }
    Check(*board);
    Frames(runtime, 0.25);
    Check(*board);
  }
  qemo::engine::Log::RemoveSubscriber(subscription);
  qemo::engine::BuiltinResources::Reset();
  if (thrown) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qemo::engine::Log::SetEchoToStderr(std::getenv("QEMO_FUZZ_LOG") != nullptr);
  qemo::RegisterClientTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
