// qemo-navigate: the client's scene road without a screen. It loads the bundle manifest
// from a content host, goes from "Main" to "Init" and on to a scene through "Loading",
// and prints the navigation events, the loading progress, the bundle reference counts,
// the downloaded-bundle record and the log. Frames run on virtual time (1/30 s each, with
// a short real pause so that transfers can arrive), so a stalled transfer gives up after
// ten virtual seconds.
//
//   qemo-navigate --host http://127.0.0.1:8123 --data /tmp/qemo-run [--scene Login]
//                 [--manifest-version 1] [--max-seconds 120]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/asset_bundle_manager.h"
#include "content/navigation.h"
#include "content/register_content_types.h"
#include "content/resource_controller.h"
#include "core/json.h"
#include "core/json_util.h"
#include "engine/platform/folders.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/loom.h"
#include "store/store.h"

using namespace qemo;

namespace {

// Arguments become an Options, and a Road built from it makes one run. Run points the folders
// below the data option, echoes the log and calls Drive, which owns the runtime and waits for
// three things in turn: the manifest, the Init scene and the requested scene. Each wait steps
// frames in Until while callbacks set a flag or lastScene_, which the wait's condition reads. The
// exit status is 0 when the scene is reached, 1 when a wait gives up and 2 for a bad command line.
struct Options {
  std::string host;
  std::string data;
  std::string scene = "Login";
  uint32_t manifestVersion = 1;
  double maxSeconds = 120;
};

// Arguments are read in name and value pairs, a later pair replacing an earlier one of the same
// name; an unknown name refuses the whole line.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--host") {
      options.host = value;
    } else if (name == "--data") {
      options.data = value;
    } else if (name == "--scene") {
      options.scene = value;
    } else if (name == "--manifest-version") {
      options.manifestVersion = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (name == "--max-seconds") {
      options.maxSeconds = std::strtod(value.c_str(), nullptr);
    } else {
      return std::nullopt;
    }
  }
  // An even argc means a last name without a value, which the loop leaves unread: with "--data
  // /tmp/x --scene" argc is 4, the loop stops at i = 3, and 4 % 2 == 0 refuses the line.
  if (argc % 2 == 0 || options.data.empty()) return std::nullopt;
  return options;
}

class Road {
 public:
  explicit Road(const Options& options) : options_(options) {}

  int Run() {
    // Both folders are set before Drive creates the runtime and the content classes, so nothing
    // there starts with other folders.
    engine::Folders::SetDataFolder(options_.data + "/data");
    engine::Folders::SetCacheFolder(options_.data + "/cache");
    logSubscription_ = engine::Log::AddSubscriber([](engine::LogLevel level, const std::string& text) {
      std::cout << Stamp() << "log " << engine::Log::LevelName(level) << ": " << text << "\n";
    });
    // The runtime is local to Drive, so it is gone when this returns; removing the subscription
    // afterwards lets messages from its teardown be printed too.
    int status = Drive();
    engine::Log::RemoveSubscriber(logSubscription_);
    return status;
  }

 private:
  // The virtual time of the frame, for lines whose timing matters.
  static std::string Stamp() {
    // The log can speak before the runtime exists or after it is gone; such lines get no stamp.
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!runtime) return "";
    char text[32];
    // The time is padded to seven characters so that columns line up: 1.5 gives "[  1.500 s] ".
    std::snprintf(text, sizeof text, "[%7.3f s] ", runtime->UnscaledTime());
    return text;
  }

  int Drive() {
    engine::Runtime runtime;
    engine::SceneLoader::LoadScene(Navigation::MAIN_SCENE_NAME);
    Loom::Instance();
    ResourceController::Instance();
    Navigation* navigation = Navigation::Instance();
    // Progress is printed and emptied at each event, so every "progress" line belongs to the
    // navigation just reported. Setting lastScene_ is what ends the waits for a scene below.
    Store::Root()->Register(this, Navigation::NAVIGATED, [this](Store*, ObserverCallbackEventArgs& args) {
      JsonObjectPtr event = args.Context.Object();
      std::cout << Stamp() << "navigated " << (event ? WriteJson(JsonValue(event)) : "null") << "\n";
      PrintProgress();
      lastScene_ = JsonUtil::Get<std::string>(event, "currentScene");
    });
    Store::Root()->Updated(this, Navigation::LOADING_PROGRESS_PATH, [this](Store* store, ObserverCallbackEventArgs&) {
      progress_.push_back(store->Get<double>(Navigation::LOADING_PROGRESS_PATH));
    });

    if (!options_.host.empty()) AssetBundleManager::SetHost(options_.host);
    bool manifestDone = false;
    // Calls made before the operation is done are ignored. A failure also sets manifestDone, so
    // the run goes on to Init and shows what navigation does without a fresh manifest.
    AssetBundleManager::InitManifest(options_.manifestVersion, [&](const OperationPtr& operation) {
      if (!operation->Done()) return;
      manifestDone = true;
      if (operation->State() == OperationState::Successful) {
        std::cout << "manifest loaded\n";
      } else {
        // The pointer form of any_cast yields null instead of throwing when Result holds no
        // string.
        const std::string* why = std::any_cast<std::string>(&operation->Result);
        std::cout << "manifest failed: " << (why ? *why : "") << "\n";
      }
    });
    if (!Until(runtime, [&] { return manifestDone; })) return Timeout("the manifest");

    navigation->NavigateToInit();
    if (!Until(runtime, [&] { return lastScene_ == Navigation::INIT_SCENE_NAME; })) return Timeout("Init");
    navigation->Navigate(options_.scene, true);
    if (!Until(runtime, [&] { return lastScene_ == options_.scene; })) return Timeout(options_.scene);

    PrintScene(runtime);
    PrintBundles();
    return 0;
  }

  void PrintProgress() {
    std::cout << "progress";
    for (double p : progress_) {
      char text[16];
      // Three significant digits: 0.33333 prints as 0.333 and 1 as 1.
      std::snprintf(text, sizeof text, " %.3g", p);
      std::cout << text;
    }
    std::cout << "\n";
    progress_.clear();
  }

  // Only the roots and their direct children are printed: a root Canvas with children A and B
  // gives " Canvas /A /B".
  static void PrintScene(engine::Runtime& runtime) {
    std::cout << "scene " << engine::SceneLoader::ActiveSceneName() << ":";
    for (engine::GameObject* root : runtime.Roots()) {
      std::cout << " " << root->Name();
      for (engine::GameObject* child : root->Children()) std::cout << " /" << child->Name();
    }
    std::cout << "\n";
  }

  // Names come from the manifest rather than from the loaded bundles, so bundles that were not
  // loaded are listed as well.
  static void PrintBundles() {
    if (const engine::Manifest* manifest = AssetBundleManager::Manifest()) {
      for (const std::string& name : manifest->BundleNames()) {
        JsonObjectPtr record = AssetBundleManager::LoadedRecord(name);
        std::cout << "bundle " << name << ": ";
        if (record) {
          std::cout << "referenceCount " << WriteJson(record->Get("referenceCount")) << " directReferenceCount "
                    << WriteJson(record->Get("directReferenceCount")) << "\n";
        } else {
          std::cout << "not loaded\n";
        }
      }
    }
    std::cout << "cache infos:";
    const JsonObjectPtr infos = AssetBundleManager::CacheInfos();
    for (const auto& member : infos->members()) std::cout << " " << member.first;
    std::cout << "\n";
  }

  // Frames of 1/30 virtual second until the condition holds.
  bool Until(engine::Runtime& runtime, const std::function<bool()>& condition) {
    while (!condition()) {
      // The condition is tested before the limit, so one already met costs no frame and one met by
      // the last frame still counts.
      if (runtime.UnscaledTime() > options_.maxSeconds) return false;
      runtime.Step(1.0 / 30);
      // Thirty frames make a virtual second, so the default limit of 120 seconds is about 3600
      // frames and, at 5 ms each, at least 18 real seconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Returns the exit status for Drive to pass on.
  int Timeout(const std::string& what) {
    std::cout << "gave up waiting for " << what << " after " << options_.maxSeconds << " virtual seconds\n";
    return 1;
  }

  Options options_;
  // The "currentScene" of the latest navigation event, empty before the first.
  std::string lastScene_;
  // The loading progress written since the last navigation event.
  std::vector<double> progress_;
  int logSubscription_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: qemo-navigate --data <folder> [--host <content host URL>] [--scene <name>]"
                 " [--manifest-version <n>] [--max-seconds <s>]\n";
    return 2;
  }
  // Types are registered before Run loads the first scene.
  RegisterContentTypes();
  return Road(*options).Run();
}
