// qemo-board: a board fed from a file, to reproduce a table case without a server.
//
//   qemo-board case.jsonl
//
// The first line sets the scene: {"user": 9, "scene": "GameTable", "sceneId": "qemo",
// "hold": {"board.dealt": 2}}; each event named under "hold" gets a handler that runs for
// that many seconds, every other board event one that ends at once. Each further line is
// one of
//   {"push": "onGameRoomUpdated" or "onGameRoomAction", "message": {...}}
//   {"advance": seconds}               the manual clock, in frames of 0.125 s
//   {"do": "board.discard", "context": {...}}   a key invoked on the root store
//   {"replay": [message, ...], "target": uid}   a recorded round handed to the board
// Empty lines are skipped. At the end one JSON document goes to standard output:
// {"board", "pushCount", "warnings" (the board's, in order), "actions" (each request the
// board sent: route and message), "events" (each board event raised, the paced ones, "board.sync"
// and the chat relay's "board.emoted", "board.spoken" and "Send.Emoji": key and context)}.
// Exit status: 0; 1 when the file cannot be read; 2, with the line's number on standard
// error, for a line that is not one of the above.
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "board/board_controller.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "content/navigation.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine.h"
#include "engine/runtime/runtime.h"
#include "net/session/network_controller.h"
#include "store/loom.h"
#include "store/store.h"
#include "store/store_path.h"

using namespace qemo;

namespace {

constexpr double FRAME = 0.125;

const char* const EVENTS[] = {BoardKeys::INITED,        BoardKeys::DEALT,    BoardKeys::DRAWN,
                               BoardKeys::DISCARDED,     BoardKeys::DECIDING, BoardKeys::DECLARED,
                               BoardKeys::LOST,          BoardKeys::SCORE_CHANGED,
                               BoardKeys::FINISHED,      BoardKeys::VOTING,   BoardKeys::VOTED,
                               BoardKeys::STATE_CHANGED, BoardKeys::SYNC,
                               // the chat relay's
                               BoardKeys::EMOTED,        BoardKeys::SPOKEN,   BoardKeys::SEND_EMOJI};

engine::Routine Hold(double seconds) { co_await engine::WaitSeconds(seconds); }

void Advance(engine::Runtime& runtime, double seconds) {
  for (; seconds > FRAME / 2; seconds -= FRAME) runtime.Step(FRAME);
}

// The scene the case is played in, shown as an empty built-in scene.
void EnterScene(engine::Runtime& runtime, const std::string& scene, const std::string& sceneId) {
  if (scene.empty()) return;
  engine::BuiltinResources::Add(engine::ResourceKind::Scene, scene, ParseJson(R"({"roots": []})"));
  Navigation::Instance()->Navigate(scene, false, sceneId.empty() ? nullptr : MakeObject({{"sceneId", sceneId}}));
  for (int i = 0; i < 100 && engine::SceneLoader::ActiveSceneName() != scene; ++i) runtime.Step(FRAME);
}

class Recorder {
 public:
  explicit Recorder(const JsonObjectPtr& holds) {
    for (const char* key : EVENTS) {
      Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        events->push_back(MakeObject({{"key", key}, {"context", e.Context.Json()}}));
      });
      const double seconds = JsonUtil::Get<double>(holds, key);
      if (seconds > 0) {
        Store::Root()->RegisterRoutineCallback(
            this, key, [seconds](Store*, ObserverCallbackEventArgs&) { return Hold(seconds); }, -1);
      }
    }
    subscription = engine::Log::AddSubscriber([this](engine::LogLevel level, const std::string& text) {
      // The board's own warnings; the scene's and the connection's are not the case's.
      if (level == engine::LogLevel::Warning && (text.starts_with("Board") || text.starts_with("board")))
        warnings->push_back(text);
    });
  }
  ~Recorder() {
    engine::Log::RemoveSubscriber(subscription);
    Store::Root()->Unregister(this);
  }

  JsonArrayPtr events = MakeArray();
  JsonArrayPtr warnings = MakeArray();
  int subscription = 0;
};

JsonArrayPtr Actions() {
  // Nobody logs in here, so every request the board made is still waiting to be sent.
  auto actions = MakeArray();
  for (const NetworkRequestPtr& request : NetworkController::Instance()->PendingRequests()) {
    auto action = MakeObject();
    action->Set("route", request->Route);
    action->Set("message", request->Message);
    actions->push_back(action);
  }
  return actions;
}

bool Play(engine::Runtime& runtime, const JsonObjectPtr& line) {
  BoardController* board = BoardController::Instance();
  if (line->Contains("push")) {
    const std::string push = JsonUtil::Get<std::string>(line, "push");
    JsonObjectPtr message = JsonUtil::GetObject(line, "message");
    if (!message) return false;
    if (push == BoardController::BOARD_UPDATED_NETWORK_EVENT_NAME) {
      board->OnBoardUpdated(message);
    } else if (push == BoardController::BOARD_ACTED_NETWORK_EVENT_NAME) {
      board->OnBoardActed(message);
    } else {
      return false;
    }
    return true;
  }
  if (line->Contains("advance")) {
    Advance(runtime, JsonUtil::Get<double>(line, "advance"));
    return true;
  }
  if (line->Contains("replay")) {
    JsonArrayPtr messages = JsonUtil::GetArray(line, "replay");
    if (!messages) return false;
    board->Replay(messages, JsonUtil::Get<int32_t>(line, "target"));
    return true;
  }
  if (line->Contains("do")) {
    const std::string key = JsonUtil::Get<std::string>(line, "do");
    if (key.empty()) return false;
    Store::Root()->Do(key, JsonValue(JsonUtil::Get<JsonValue>(line, "context")));
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qemo-board case.jsonl\n";
    return 2;
  }
  std::ifstream file(argv[1]);
  if (!file) {
    std::cerr << "qemo-board: cannot read " << argv[1] << "\n";
    return 1;
  }
  engine::Log::SetEchoToStderr(false);
  engine::Runtime runtime;
  Loom::Instantiate();
  std::vector<std::pair<int, JsonObjectPtr>> lines;
  std::string text;
  for (int number = 1; std::getline(file, text); ++number) {
    if (text.empty()) continue;
    try {
      lines.emplace_back(number, ParseJsonObject(text));
    } catch (const JsonParseError& e) {
      std::cerr << "qemo-board: line " << number << ": " << e.what() << "\n";
      return 2;
    }
  }
  if (lines.empty()) {
    std::cerr << "qemo-board: no first line\n";
    return 2;
  }
  const JsonObjectPtr& setup = lines.front().second;
  Store::Root()->Set(StorePath::USER_ID, JsonUtil::Get<int32_t>(setup, "user"));
  EnterScene(runtime, JsonUtil::Get<std::string>(setup, "scene"), JsonUtil::Get<std::string>(setup, "sceneId"));
  Recorder recorder(JsonUtil::GetObject(setup, "hold"));
  BoardController::Instance();
  for (size_t i = 1; i < lines.size(); ++i) {
    if (!Play(runtime, lines[i].second)) {
      std::cerr << "qemo-board: line " << lines[i].first << " is not a push, an advance, a key or a replay\n";
      return 2;
    }
  }
  auto result = MakeObject();
  result->Set("board", BoardTree::Board());
  result->Set("pushCount", BoardTree::PushCount());
  result->Set("warnings", recorder.warnings);
  result->Set("actions", Actions());
  result->Set("events", recorder.events);
  std::cout << WriteJson(result) << "\n";
  return 0;
}
