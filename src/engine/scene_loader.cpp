/*
 * Replaces the current scene with a named one from the builtin resources, either at once or
 * through an operation that a pre-update hook moves on frame by frame. Both ways end in Activate,
 * which clears the old scene before building the new one. The active scene name is static and is
 * cleared by a shutdown hook.
 */
#include "engine/scene_loader.h"

#include "engine/builtin_resources.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_data.h"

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

}  // namespace

const std::string& SceneLoader::ActiveSceneName() { return ActiveName(); }

// Callers make sure that a runtime is current. The name is set before the tree is built, so code
// run while building already reads the new one.
void SceneLoader::Activate(const std::string& name, const JsonValue& tree) {
  Runtime* runtime = Runtime::Current();
  runtime->ClearScene();
  ActiveName() = name;
  if (!ResetPending()) {
    ResetPending() = true;
    Runtime::OnShutdown([] {
      ActiveName().clear();
      ResetPending() = false;
    });
  }
  SceneData::InstantiateScene(tree);
}

bool SceneLoader::LoadScene(std::string_view name) {
  if (!Runtime::Current()) {
    Log::Error("no runtime to load scene \"" + std::string(name) + "\" in");
    return false;
  }
  std::optional<JsonValue> tree = BuiltinResources::FindScene(name);
  if (!tree) {
    Log::Error("no scene named \"" + std::string(name) + "\"");
    return false;
  }
  Activate(std::string(name), *tree);
  return true;
}

// A failed lookup does not throw: the operation comes back already done, with its error set and no
// hook added.
std::shared_ptr<SceneLoadOperation> SceneLoader::LoadSceneAsync(std::string_view name) {
  std::optional<JsonValue> tree = BuiltinResources::FindScene(name);
  auto operation = std::make_shared<SceneLoadOperation>(std::string(name), tree ? *tree : JsonValue());
  Runtime* runtime = Runtime::Current();
  if (!tree || !runtime) {
    operation->error_ = !runtime ? "no runtime to load scene \"" + std::string(name) + "\" in"
                                 : "no scene named \"" + std::string(name) + "\"";
    operation->done_ = true;
    Log::Error(operation->error_);
    return operation;
  }
  // The captured pointer keeps the operation alive when the caller drops it.
  operation->hookId_ = runtime->AddFrameHook(FrameHook::PreUpdate, [operation] { Advance(*operation); });
  return operation;
}

void SceneLoader::Advance(SceneLoadOperation& operation) {
  if (operation.done_) return;
  if (operation.frames_ < kLoadFrames) {
    ++operation.frames_;
    // Exactly 0.9f at the end: waiters compare against it.
    operation.progress_ = operation.frames_ == kLoadFrames ? 0.9f : 0.3f * static_cast<float>(operation.frames_);
    return;
  }
  // Reached at the earliest one frame after progress hits 0.9, and again on each frame until
  // activation is allowed.
  if (!operation.allowSceneActivation_) return;
  // Removed first, so a throw while building is not repeated every frame.
  Runtime::Current()->RemoveFrameHook(operation.hookId_);
  Activate(operation.sceneName_, operation.tree_);
  operation.progress_ = 1;
  // Set last: whoever sees it finds the scene built.
  operation.done_ = true;
}

}  // namespace qemo::engine
