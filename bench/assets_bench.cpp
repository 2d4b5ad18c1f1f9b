// Opening a window: a template of 200 nodes read from a bundle file already in the cache,
// parsed and instantiated, then destroyed again. Goal: under 2 ms. Measured straight on
// the engine and through AssetBundleManager::GetAsset (the bundle in the version cache,
// loaded from its file and released again each time); the peer is the instantiation alone
// from an already parsed tree, which shows what the bundle and the parse add.
#include <benchmark/benchmark.h>

#include "goal_line.h"
#include "launch/register_client_types.h"
#include "median_reporter.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "content/asset_bundle_manager.h"
#include "core/file_util.h"
#include "core/json.h"
#include "core/operation.h"
#include "engine/platform/folders.h"
#include "engine/resources/asset.h"
#include "engine/resources/asset_bundle.h"
#include "engine/resources/bundle_packer.h"
#include "engine/resources/bundle_request.h"
#include "engine/resources/bundle_writer.h"
#include "engine/resources/manifest.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/loom.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

// Must equal the size of the tree WindowTemplate builds: 1 root + 1 title + 9 panels + 189 items.
// Two of the benchmarks compare it with CountNodes and stop with an error on a difference, so
// change it together with the loop bounds there.
constexpr int kNodes = 200;
// The asset's name inside the bundle. ReadAsset and GetAsset look it up by this name, so the
// "name" in the bundle.json text of ManagerWorld::Setup has to stay the same.
constexpr const char* kTemplate = "BigWindow";

// Stands for a widget: a few data fields and a reference into the template.
class BenchLabel : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<BenchLabel>& c) {
    // The quoted names are the keys Node writes under "fields", so rename both together.
    c.Field("text", &BenchLabel::text).Field("depth", &BenchLabel::depth).Field("anchor", &BenchLabel::anchor);
  }
  std::string text;
  int depth = 0;
  engine::GameObject* anchor = nullptr;
};

// The client's classes and the benchmark's own, which its template names.
void RegisterBenchTypes() {
  // Has to run before a tree naming "Bench.Label" is instantiated; main calls it ahead of the
  // benchmarks.
  RegisterClientTypes();
  ENGINE_CLASS(BenchLabel, engine::Component, "Bench.Label");
}

// A window root with 9 panels of 21 items and one label each under the items:
// 1 + 9 + 9 * 21 = 199 nodes plus a title.
JsonObjectPtr Node(const std::string& name, int depth, bool label) {
  JsonObjectPtr node = MakeObject({{"name", name}});
  // Placement follows the depth only: an item at depth 2 sits at (20, -8, 0), so siblings share a
  // position.
  node->Set("position", JsonValue(MakeArray({JsonValue(depth * 10.0), JsonValue(-depth * 4.0), JsonValue(0.0)})));
  node->Set("scale", JsonValue(MakeArray({JsonValue(1.0), JsonValue(1.0), JsonValue(1.0)})));
  if (label) {
    JsonObjectPtr fields = MakeObject({{"text", name}, {"depth", depth}});
    // Each label points at the one title, the title's own label included, which gives
    // instantiation 190 references to resolve (1 title + 189 items).
    fields->Set("anchor", JsonValue(MakeObject({{"$ref", "Title"}})));
    JsonObjectPtr component = MakeObject({{"class", "Bench.Label"}});
    component->Set("fields", JsonValue(fields));
    node->Set("components", JsonValue(MakeArray({JsonValue(component)})));
  }
  return node;
}

std::string WindowTemplate() {
  JsonObjectPtr root = Node("BigWindow", 0, false);
  JsonArrayPtr children = MakeArray({JsonValue(Node("Title", 1, true))});
  for (int p = 0; p < 9; ++p) {
    JsonObjectPtr panel = Node("Panel" + std::to_string(p), 1, false);
    JsonArrayPtr items = MakeArray();
    // Item0 to Item20 occur again under each panel, while "Title", the target of the references,
    // occurs once.
    for (int i = 0; i < 21; ++i) items->push_back(JsonValue(Node("Item" + std::to_string(i), 2, true)));
    panel->Set("children", JsonValue(items));
    children->push_back(JsonValue(panel));
  }
  root->Set("children", JsonValue(children));
  return WriteJson(JsonValue(root));
}

// Counts the object itself plus its subtrees, so a leaf gives 1, a panel 1 + 21 = 22 and the
// window 1 + 1 + 9 * 22 = 200. The object must not be null; callers test that first.
int CountNodes(const engine::GameObject* object) {
  int n = 1;
  for (size_t i = 0; i < object->ChildCount(); ++i) n += CountNodes(object->Child(i));
  return n;
}

// The process id keeps parallel runs apart. Within one process the path is the same on each call,
// so CachedBundle and ManagerWorld share it and must not be alive at the same time: the destructor
// of either deletes the folder.
fs::path BenchFolder() { return fs::temp_directory_path() / ("qemo_assets_bench_" + std::to_string(::getpid())); }

// The bundle file "window/bigwindow" in a fresh folder, removed at the end.
struct CachedBundle {
  CachedBundle() {
    // The folder member is already set here, although declared further down, because default
    // member initializers run before the constructor's body.
    fs::create_directories(folder);
    const std::string text = WindowTemplate();
    engine::BundleWriter writer("window/bigwindow");
    writer.AddAsset(kTemplate, engine::AssetKind::Template, "BigWindow.json", Bytes(text.begin(), text.end()));
    path = (folder / "bigwindow").string();
    FileUtil::WriteBytes(path, writer.Write());
  }
  ~CachedBundle() {
    // The overload with an error code reports a failed removal through it rather than by a
    // filesystem exception, which must not leave a destructor.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder = BenchFolder();
  std::string path;
};

// The runtime member is constructed before the constructor's body, so Loom::Instantiate runs with
// a runtime in place.
struct World {
  World() {
    engine::Log::SetEchoToStderr(false);
    Loom::Instantiate();
  }
  engine::Runtime runtime;
};

// Destroys the window and runs the frame that frees it.
void Close(engine::Runtime& runtime, engine::GameObject* window) {
  runtime.Destroy(window);
  runtime.Step(0);
}

void BM_WindowFromCachedBundle(benchmark::State& state) {
  // Declared before the world and so destroyed after it: the folder goes once the runtime is gone.
  CachedBundle cached;
  World world;
  for (auto _ : state) {
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile(cached.path, &error);
    if (!bundle) {
      // SkipWithError only marks the run as failed; the return is what leaves the loop.
      state.SkipWithError(error.c_str());
      return;
    }
    const auto bytes = bundle->ReadAsset(kTemplate, &error);
    if (!bytes) {
      state.SkipWithError(error.c_str());
      return;
    }
    // The view refers to the asset's bytes without copying them, so they must live until the parse
    // is over. The explicit size means no terminating zero is needed.
    const JsonValue tree = ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    engine::GameObject* window = engine::SceneData::Instantiate(tree, nullptr);
    // The null test comes first because CountNodes dereferences its argument. The count is part of
    // the timed work.
    if (!window || CountNodes(window) != kNodes) {
      state.SkipWithError("the window is not whole");
      return;
    }
    Close(world.runtime, window);
    bundle->Unload();
  }
}
BENCHMARK(BM_WindowFromCachedBundle)->Unit(benchmark::kMicrosecond);

void BM_WindowFromParsedTree(benchmark::State& state) {
  World world;
  // Written and parsed once, outside the timing; each iteration instantiates from this same tree.
  const JsonValue tree = ParseJson(WindowTemplate());
  for (auto _ : state) {
    engine::GameObject* window = engine::SceneData::Instantiate(tree, nullptr);
    if (!window) {
      state.SkipWithError("no window");
      return;
    }
    Close(world.runtime, window);
  }
}
BENCHMARK(BM_WindowFromParsedTree)->Unit(benchmark::kMicrosecond);

// Data and cache folders of their own; the window bundle and the manifest packed and put
// into the version cache as an earlier run would have left them.
struct ManagerWorld {
  // Setup needs the folder and the world, both constructed by now. A constructor returns nothing,
  // so the reason for a failure is kept in the error member for the benchmark to test.
  ManagerWorld() { error = Setup(); }
  // The body runs before the members are destroyed: the process-wide folder settings are changed
  // and the files deleted while the runtime still exists.
  ~ManagerWorld() {
    engine::Folders::SetDataFolder("");
    engine::Folders::SetCacheFolder("");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // Empty, or why the manager could not be made ready.
  std::string Setup() {
    const fs::path in = folder / "in";
    // The "path" names the template file written next, relative to this description's folder.
    FileUtil::WriteString((in / "window/bundle.json").string(),
                          R"({"name":"window/bigwindow","assets":[{"name":"BigWindow","kind":"template","path":"w.json"}]})");
    FileUtil::WriteString((in / "window/w.json").string(), WindowTemplate());
    engine::Folders::SetDataFolder((folder / "data").string());
    engine::Folders::SetCacheFolder((folder / "cache").string());
    std::string reason;
    if (!engine::BundlePacker::Pack(in.string(), (folder / "out").string(), "Android", &reason)) return reason;
    // Pack puts its output in a subfolder named after the platform, and the manifest bundle in
    // there carries that name too, hence out/Android/Android.
    const fs::path out = folder / "out" / "Android";
    auto manifestBytes = FileUtil::ReadBytes((out / "Android").string());
    auto windowBytes = FileUtil::ReadBytes((out / "window/bigwindow").string());
    if (!manifestBytes || !windowBytes) return "the packed bundles are missing";
    // The manifest is opened here just to learn the window's hash, which is the version its bundle
    // is cached under below.
    auto manifestBundle = engine::AssetBundle::LoadFromBytes(*manifestBytes, &reason);
    if (!manifestBundle) return reason;
    auto manifest = engine::Manifest::FromBundle(*manifestBundle, &reason);
    if (!manifest) return reason;
    auto hash = manifest->Hash("window/bigwindow");
    if (!hash) return "the manifest lacks the window";
    engine::BundleCache cache = engine::BundleRequest::Cache();
    // The manifest's version "1" must match the 1 given to InitManifest, and the window's version
    // must be the hash the manifest states, for the cached copies to be the ones asked for.
    if (!cache.Put("Android", "1", *manifestBytes) || !cache.Put("window/bigwindow", *hash, *windowBytes)) {
      return "cannot fill the version cache";
    }
    OperationPtr done;
    AssetBundleManager::InitManifest(1, [&](const OperationPtr& o) {
      // The callback may also come before the operation is done, so only a finished one is kept;
      // that also ends the loop below.
      if (o->Done()) done = o;
    });
    // Gives the load at most 100 frames of 0.01 s, one second of runtime time, and stops at the
    // first frame after which it is done.
    for (int i = 0; i < 100 && !done; ++i) world.runtime.Step(0.01);
    if (!done || done->State() != OperationState::Successful) return "the manifest did not load from the cache";
    return "";
  }

  fs::path folder = BenchFolder();
  World world;
  std::string error;
};

void BM_WindowThroughAssetBundleManager(benchmark::State& state) {
  ManagerWorld manager;
  if (!manager.error.empty()) {
    state.SkipWithError(manager.error.c_str());
    return;
  }
  engine::Runtime& runtime = manager.world.runtime;
  for (auto _ : state) {
    // New in each iteration, so an earlier result cannot end the wait below.
    OperationPtr done;
    AssetBundleManager::GetAsset("window/bigwindow", kTemplate, [&](const OperationPtr& o) {
      if (o->Done()) done = o;
    });
    // The request advances with the runtime's frames; they pass no game time, and the limit of 100
    // turns a stalled request into an error instead of an endless loop.
    for (int frame = 0; frame < 100 && !done; ++frame) runtime.Step(0);
    if (!done) {
      state.SkipWithError("GetAsset did not finish");
      return;
    }
    // The pointer form of any_cast gives null for another type instead of throwing, so the next
    // test covers a failed operation, a wrong type and an empty pointer.
    const engine::AssetPtr* asset = std::any_cast<engine::AssetPtr>(&done->Result);
    if (done->State() != OperationState::Successful || !asset || !*asset) {
      state.SkipWithError("GetAsset failed");
      return;
    }
    // A reference into the asset that the operation's result holds, so "done" has to stay alive
    // until the parse is over.
    const Bytes& bytes = (*asset)->bytes;
    const JsonValue tree = ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    engine::GameObject* window = engine::SceneData::Instantiate(tree, nullptr);
    if (!window || CountNodes(window) != kNodes) {
      state.SkipWithError("the window is not whole");
      return;
    }
    // Pairs with this iteration's GetAsset. The tree is parsed and the window built by now, so the
    // bytes are no longer read.
    AssetBundleManager::UnloadBundle("window/bigwindow");
    Close(runtime, window);
  }
}
BENCHMARK(BM_WindowThroughAssetBundleManager)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qemo

int main(int argc, char** argv) {
  qemo::RegisterBenchTypes();
  benchmark::Initialize(&argc, argv);
  qemo::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ms = 1e-3;  // the figures are in microseconds
  // A benchmark left out by a command-line filter has no figure, hence the test. A figure of 1500
  // us prints as 1.500 ms.
  if (reporter.Has("BM_WindowFromParsedTree")) {
    std::printf("\ninstantiating and destroying the parsed tree alone: %.3f ms\n",
                reporter.Figure("BM_WindowFromParsedTree") * ms);
  }
  using qemo::bench::Cmp;
  const std::string window = "window of " + std::to_string(qemo::kNodes) + " nodes";
  std::printf("\n");
  qemo::bench::PrintGoal(window + " from a cached bundle", reporter.Find("BM_WindowFromCachedBundle", ms),
                         {Cmp::Below, 2, "ms"}, 3);
  qemo::bench::PrintGoal(window + " through AssetBundleManager::GetAsset",
                         reporter.Find("BM_WindowThroughAssetBundleManager", ms), {Cmp::Below, 2, "ms"}, 3);
  benchmark::Shutdown();
  // The exit code is 0 whether or not the goals are met; the result is in the printed lines.
  return 0;
}
