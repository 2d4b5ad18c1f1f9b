/*
 * Finds scene trees by name and makes one of them the active scene, at once or paced over frames.
 * Registered bundles are searched from newest to oldest, then the built-in resources, and the tree
 * found goes to Activate, which clears the old scene and builds the new one. The active name and
 * the bundle list are statics that outlive a runtime, so a shutdown callback empties them. An
 * asynchronous load does its lookup at the call and is then driven by a PreUpdate frame hook.
 */
#include "engine/resources/scene_loader.h"

#include <algorithm>
#include <vector>

#include "engine/resources/asset_bundle.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

std::string& ActiveName() {
  static std::string name;
  return name;
}

bool& ResetPending() {
  static bool pending = false;
  return pending;
}

// Bundles whose scenes are loadable, oldest first; reset when the runtime ends.
std::vector<std::weak_ptr<AssetBundle>>& BundleScenes() {
  static std::vector<std::weak_ptr<AssetBundle>> bundles;
  return bundles;
}

// Also drops entries whose bundle is already gone. The pointer is only compared, never
// dereferenced.
void RemoveBundleScenes(const AssetBundle* bundle) {
  auto& bundles = BundleScenes();
  std::erase_if(bundles, [bundle](const std::weak_ptr<AssetBundle>& weak) {
    auto locked = weak.lock();
    return !locked || locked.get() == bundle;
  });
}

// The flag keeps this to one callback however many bundles and scenes are loaded; the callback
// clears it so that the next runtime registers its own.
void ResetOnShutdown() {
  if (ResetPending()) return;
  ResetPending() = true;
  Runtime::OnShutdown([] {
    ActiveName().clear();
    BundleScenes().clear();
    ResetPending() = false;
  });
}

}  // namespace

const std::string& SceneLoader::ActiveSceneName() { return ActiveName(); }

void SceneLoader::AddBundleScenes(const std::shared_ptr<AssetBundle>& bundle) {
  if (!bundle || bundle->IsUnloaded() || bundle->SceneNames().empty()) return;
  ResetOnShutdown();
  // A bundle that is added again moves to the end of the list, where it wins names.
  RemoveBundleScenes(bundle.get());
  BundleScenes().push_back(bundle);
  bundle->OnUnload([raw = bundle.get()] { RemoveBundleScenes(raw); });
}

std::optional<JsonValue> SceneLoader::FindScene(std::string_view name) {
  const auto& bundles = BundleScenes();
  for (auto it = bundles.rbegin(); it != bundles.rend(); ++it) {
    const std::shared_ptr<AssetBundle> bundle = it->lock();
    const AssetInfo* info = bundle && !bundle->IsUnloaded() ? bundle->Find(name) : nullptr;
    if (!info || info->kind != AssetKind::Scene) continue;
    std::string error;
    const std::optional<Bytes> bytes = bundle->ReadAsset(name, &error);
    try {
      if (bytes) return ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    } catch (const JsonParseError& e) {
      error = e.what();
    }
    // Reached when the read or the parse failed. The loop goes on, so an older bundle or a
    // built-in scene of that name can still serve.
    Log::Error("scene \"" + std::string(name) + "\" of bundle '" + bundle->Name() + "' does not load: " + error);
  }
  return BuiltinResources::FindScene(name);
}

void SceneLoader::Activate(const std::string& name, const JsonValue& tree) {
  Runtime* runtime = Runtime::Current();
  runtime->ClearScene();
  // Set before the tree is built, so Awake and OnEnable in the new scene already read its name.
  ActiveName() = name;
  ResetOnShutdown();
  SceneData::InstantiateScene(tree);
}

bool SceneLoader::LoadScene(std::string_view name) {
  if (!Runtime::Current()) {
    Log::Error("no runtime to load scene \"" + std::string(name) + "\" in");
    return false;
  }
  std::optional<JsonValue> tree = FindScene(name);
  if (!tree) {
    Log::Error("no scene named \"" + std::string(name) + "\"");
    return false;
  }
  Activate(std::string(name), *tree);
  return true;
}

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadSceneAsync(std::string_view name) {
  std::optional<JsonValue> tree = FindScene(name);
  auto operation = std::make_shared<SceneLoadOperation>(std::string(name), tree ? *tree : JsonValue());
  Runtime* runtime = Runtime::Current();
  if (!tree || !runtime) {
    operation->error_ = !runtime ? "no runtime to load scene \"" + std::string(name) + "\" in"
                                 : "no scene named \"" + std::string(name) + "\"";
    operation->done_ = true;
    Log::Error(operation->error_);
    return operation;
  }
  operation->hookId_ = runtime->AddFrameHook(FrameHook::PreUpdate, [operation] { Advance(*operation); });
  return operation;
}

// The first three calls give 0.3, 0.6 and 0.9; the fourth is the earliest that can activate. While
// activation is not allowed, further calls return early and the progress stays at 0.9.
void SceneLoader::Advance(SceneLoadOperation& operation) {
  if (operation.done_) return;
  if (operation.frames_ < kLoadFrames) {
    ++operation.frames_;
    // Exactly 0.9f at the end: waiters compare against it.
    operation.progress_ = operation.frames_ == kLoadFrames ? 0.9f : 0.3f * static_cast<float>(operation.frames_);
    return;
  }
  if (!operation.allowSceneActivation_) return;
  Runtime::Current()->RemoveFrameHook(operation.hookId_);
  Activate(operation.sceneName_, operation.tree_);
  operation.progress_ = 1;
  operation.done_ = true;
}

}  // namespace qemo::engine
