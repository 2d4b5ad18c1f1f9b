// qemo-client: the client without a screen. It loads scene "Main" and runs frames in real
// time at the engine's target frame rate; the scenes and services do the rest (splash,
// Init, the gate, resources, the game server). The log goes to standard error; the
// screen, as engine::DumpTree prints it, to standard output, followed by the chosen store
// paths when asked.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_options.h"
#include "app/run_speed.h"
#include "app/scripted_player.h"
#include "app/store_dump.h"
#include "board/board_controller.h"
#include "board/board_keys.h"
#include "chat/local_voice_sdk.h"
#include "lobby/services/ads_controller.h"
#include "services/local_ads_sdk.h"
#include "chat/speech_controller.h"
#include "content/navigation.h"
#include "core/data_util.h"
#include "core/file_util.h"
#include "core/patch_slot.h"
#include "engine/input/input.h"
#include "engine/platform/folders.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/application.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/random.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/dump_tree.h"
#include "engine/widgets/input_field.h"
#include "launch/debug_console.h"
#include "launch/register_client_types.h"
#include "mahjong/table/mahjong_table_view.h"
#include "mahjong/table/table_dump.h"
#include "patch/patch_signature.h"
#include "services/bridge.h"
#include "services/configuration.h"
#include "services/desktop_host.h"
#include "store/loom.h"
#include "store/store.h"
#include "ui/windows/controller/ui_game_event_listener_across_scenes.h"

using namespace qemo;

namespace {

constexpr int kExitBadOptions = 2;

// The frame rate until scene "Init" sets the client's own.
constexpr int kStartFrameRate = 30;

void PrintScreen(const engine::Runtime& runtime, const char* when, const std::vector<std::string>& paths) {
  char header[96];
  std::snprintf(header, sizeof header, "=== screen at %.2f s, frame %lld%s\n", runtime.UnscaledTime(),
                static_cast<long long>(runtime.FrameCount()), when);
  const auto read = [](const std::string& path) { return Store::Root()->GetObj(path); };
  std::cout << header << app::MaskedScreen(engine::DumpTree(), read);
  // The 3D table is no widget: a replay shows it in its own picture.
  if (engine::GameObject* object = runtime.Find("GameTable/TableView")) {
    if (auto* view = object->GetComponent<mahjong::MahjongTableView>()) {
      std::cout << "=== table\n" << mahjong::TableDump::DumpTable(*view);
    }
  }
  std::cout << std::flush;
  if (!paths.empty()) {
    std::cout << app::StoreDump(paths, read) << std::flush;
  }
}

// The recorded round goes to the board, which opens the table scene. The table
// interface's own events, which no screen of this client shows yet, go to the log, so
// that they hold nothing. An empty reason when the replay started.
std::string StartReplay(const std::string& path, int32_t target) {
  const std::optional<std::string> text = FileUtil::ReadString(path);
  if (!text) return "--replay: cannot read " + path;
  JsonValue messages;
  try {
    messages = ParseJson(*text);
  } catch (const std::exception& e) {
    return "--replay: " + path + " is no JSON: " + e.what();
  }
  if (!messages.IsArray()) return "--replay: " + path + " holds no array of table messages";
  static int logger = 0;
  for (const char* key : {BoardKeys::DECIDING, BoardKeys::LOST, BoardKeys::SCORE_CHANGED,
                          BoardKeys::VOTING, BoardKeys::VOTED, BoardKeys::STATE_CHANGED}) {
    Store::Root()->Register(&logger, key, [key](Store*, ObserverCallbackEventArgs& e) {
      engine::Log::Info(std::string("qemo-client: ") + key + " " + WriteJson(e.Context.Json()));
    });
  }
  // Scene "Main" holds the kept listener on the main road; without it no message box of
  // the table road (its load time-out) would reach the screen.
  engine::Runtime* runtime = engine::Runtime::Current();
  engine::GameObject* listener = runtime->CreateObject("GameEventListener");
  listener->AddComponent<UIGameEventListenerAcrossScenes>();
  runtime->DontDestroyOnLoad(listener);
  BoardController::Instance()->Replay(messages.Array(), target);
  return "";
}

// Taps the objects, types into their input fields, holds and drags them in order, each once,
// in the first frame it is shown and takes taps or has its field enabled (a drag: shown); at most one step a
// frame, so each has been delivered before the next object is looked for. A hold presses
// (and drags) at once and keeps the next step waiting until its release has been queued,
// `seconds` of real time later.
class PendingInputs {
 public:
  explicit PendingInputs(std::vector<app::InputStep> steps) : steps_(std::move(steps)) {}
  void Check(const engine::Runtime& runtime) {
    if (holding_) {
      if (runtime.UnscaledTime() < releaseAt_) return;
      Release();
    }
    if (next_ >= steps_.size()) return;
    const app::InputStep& step = steps_[next_];
    engine::GameObject* object = runtime.Find(step.object);
    if (!object || !object->ActiveInHierarchy()) return;
    if (step.drag) {
      // A list is dragged by its content, which takes no taps itself.
      engine::Log::Info("qemo-client: dragging " + step.object + " by " + DataUtil::FormatGeneral(step.drag->dx, 15) +
                        ", " + DataUtil::FormatGeneral(step.drag->dy, 15));
      engine::Input::Drag(object, {static_cast<float>(step.drag->dx), static_cast<float>(step.drag->dy)});
    } else if (step.text) {
      auto* field = object->GetComponent<engine::InputField>();
      if (!field || !field->IsActiveAndEnabled()) return;
      engine::Log::Info("qemo-client: typing into " + step.object);
      field->SetValue(*step.text);
    } else if (!engine::Input::TakesTaps(object)) {
      return;
    } else if (step.hold) {
      Hold(runtime, step, object);
    } else {
      engine::Log::Info("qemo-client: tapping " + step.object);
      engine::Input::Tap(object);
    }
    ++next_;
  }

 private:
  void Hold(const engine::Runtime& runtime, const app::InputStep& step, engine::GameObject* object) {
    engine::Log::Info("qemo-client: holding " + step.object + " for " + DataUtil::FormatGeneral(step.hold->seconds, 15) +
                      " s" + (step.hold->up != 0 ? ", dragged up " + DataUtil::FormatGeneral(step.hold->up, 15) : ""));
    engine::Input::PressObject(object);
    if (step.hold->up != 0) engine::Input::Drag(object, {0, static_cast<float>(step.hold->up)});
    held_ = object;
    holding_ = &step;
    releaseAt_ = runtime.UnscaledTime() + step.hold->seconds;
  }
  // A drag ends before the finger leaves, as the toolkit reports it.
  void Release() {
    engine::Log::Info("qemo-client: releasing " + holding_->object);
    if (engine::GameObject* object = held_.Get()) {
      if (holding_->hold->up != 0) engine::Input::DragEnd(object);
      engine::Input::ReleaseObject(object);
    }
    holding_ = nullptr;
  }

  std::vector<app::InputStep> steps_;
  size_t next_ = 0;
  const app::InputStep* holding_ = nullptr;
  engine::Handle<engine::GameObject> held_;
  double releaseAt_ = 0;
};

// The console's command lines from standard input, read without blocking a frame; at the
// end of the input nothing more is read.
class ConsoleInput {
 public:
  void Check() {
    DebugConsole* console = DebugConsole::Current();
    if (!console) return;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (!ended_ && poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP)) != 0) {
      char chunk[512];
      const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
      if (got <= 0) {
        ended_ = true;
        break;
      }
      pending_.append(chunk, static_cast<size_t>(got));
    }
    // Lines typed before the launch has registered the commands wait for them.
    if (!DebugConsole::HasCommands()) return;
    for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) console->Run(line);
    }
  }

 private:
  std::string pending_;
  bool ended_ = false;
};

std::string Describe(const app::AppOptions& options) {
  char length[48];
  if (options.frames) {
    std::snprintf(length, sizeof length, "%lld frames", static_cast<long long>(*options.frames));
  } else {
    std::snprintf(length, sizeof length, "%g s", options.seconds);
  }
  std::string text = std::string("qemo-client: ") + length;
  text += ", gate " + (Configuration::GATE_SERVER_URLS.empty() ? std::string("none") : Configuration::GATE_SERVER_URLS[0]);
  text += ", data " + engine::Folders::DataFolder() + ", cache " + engine::Folders::CacheFolder();
  return text;
}

int Run(const app::AppOptions& options) {
  engine::Runtime runtime;
  engine::Log::Info(Describe(options));
  // Made here, on the main thread, before any worker hands it an action.
  Loom::Instantiate();
  if (options.replay) {
    if (const std::string why = StartReplay(*options.replay, options.target.value_or(0)); !why.empty()) {
      std::cerr << "qemo-client: " << why << "\n";
      return 1;
    }
  } else if (!engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME)) {
    return 1;
  }

  PendingInputs tap(options.inputs);
  ConsoleInput consoleInput;
  std::optional<app::ScriptedPlayer> player;
  if (options.play) {
    // Logged, so that a run's choices can be repeated with --play-seed.
    const uint32_t seed = options.playSeed.value_or(
        static_cast<uint32_t>(engine::Random::Range(0, std::numeric_limits<int>::max())));
    engine::Log::Info("qemo-client: play: seed " + std::to_string(seed));
    player.emplace(std::cout, seed);
  }
  const app::RunSpeed speed(options.speed);
  speed.Frame(runtime);
  const double dumpEvery = options.dumpEvery.value_or(0);
  double nextDump = dumpEvery > 0 ? dumpEvery : std::numeric_limits<double>::infinity();
  runtime.RunRealTime(kStartFrameRate, [&] {
    if (options.frames ? runtime.FrameCount() >= *options.frames : runtime.UnscaledTime() >= options.seconds) {
      return false;
    }
    speed.Frame(runtime);
    tap.Check(runtime);
    consoleInput.Check();
    if (player) player->Frame(runtime);
    if (runtime.UnscaledTime() >= nextDump) {
      PrintScreen(runtime, "", options.dumpPaths);
      while (nextDump <= runtime.UnscaledTime()) nextDump += dumpEvery;
    }
    return true;
  });

  const bool quitAsked = runtime.IsQuitting();
  PrintScreen(runtime, ", the end", options.dumpPaths);
  if (quitAsked) {
    engine::Log::Info("qemo-client: the client quit itself");
  } else {
    runtime.Quit();  // the components hear of the end as they would when the player closes the app
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const app::ParsedOptions parsed = app::ParseAppOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "qemo-client: " << parsed.error << " (see qemo-client --help)\n";
    return kExitBadOptions;
  }
  const app::AppOptions& options = parsed.options;
  if (options.help) {
    std::cout << app::AppUsage();
    return 0;
  }
  for (const std::string& path : options.dumpPaths) {
    const std::optional<Store::Accessor> first = Store::GetFirstAccessor(path);
    if (!first || first->IsArray) {
      std::cerr << "qemo-client: --dump-paths: '" << path << "' is no store path (it must begin with a key)"
                << " (see qemo-client --help)\n";
      return kExitBadOptions;
    }
  }
  for (const auto& [flag, folder] : {std::pair{"--data", options.data}, std::pair{"--cache", options.cache}}) {
    if (folder.empty()) continue;
    if (const std::string why = app::PrepareFolder(folder); !why.empty()) {
      std::cerr << "qemo-client: " << flag << ": " << why << "\n";
      return 1;
    }
  }
  if (!options.data.empty()) engine::Folders::SetDataFolder(options.data);
  if (!options.cache.empty()) engine::Folders::SetCacheFolder(options.cache);
  if (options.gate) Configuration::GATE_SERVER_URLS = {*options.gate};
  if (options.platform) engine::Application::SetPlatform(*options.platform);
  if (!options.voiceFailures.empty()) {
    SpeechController::MakeSdk = [failures = options.voiceFailures] {
      auto sdk = std::make_shared<LocalVoiceSdk>();
      for (const LocalVoiceSdk::Call call : failures) sdk->FailNext(call);
      return sdk;
    };
  }
  if (options.ads) {
    AdsController::MakeSdk = [availability = *options.ads] { return std::make_shared<LocalAdsSdk>(availability); };
  }
  if (options.deviceId) {
    // The client's own patch mechanism stands in the claimed id for the machine's.
    PatchSlots::Install("DataUtil.GetDeviceId", [id = *options.deviceId](const ScriptValue&, std::vector<ScriptValue>&) {
      return ToScript(id);
    });
  }

  if (options.location || options.shareCode || options.pay != DesktopPay::None) {
    Bridge::UseHostFactory([location = options.location, code = options.shareCode,
                            pay = options.pay]() -> std::unique_ptr<INativeHost> {
      DesktopHostSettings settings;
      settings.Location = location;
      settings.ShareCode = code;
      settings.Pay = pay;
      return std::make_unique<DesktopHost>(std::move(settings));
    });
  }

  if (options.patchKey) PatchSignature::PUBLIC_KEY = *options.patchKey;
  if (options.console) DebugConsole::Open();

  RegisterClientTypes();
  try {
    return Run(options);
  } catch (const std::exception& e) {
    std::cerr << "qemo-client: " << e.what() << "\n";
    return 1;
  }
}
