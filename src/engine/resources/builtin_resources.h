// The scenes and window templates built into the application: JSON files in a folder
// (<folder>/scenes/<Name>.json, <folder>/windows/<Name>.json), and trees that code adds by
// name, which are looked up first (bundles supply those). Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace qemo::engine {

enum class ResourceKind { Scene, Window };

// An asynchronous lookup: done in the next frame (at once without a runtime).
class ResourceRequest {
 public:
  float Progress() const { return done_ ? 1.0f : 0.0f; }
  bool Done() const { return done_; }
  // None when there is no such resource.
  const std::optional<JsonValue>& Tree() const { return tree_; }

 private:
  friend class BuiltinResources;
  std::optional<JsonValue> tree_;
  bool done_ = false;
};

class BuiltinResources {
 public:
  // The source tree's res/ until set.
  static std::filesystem::path Folder();
  static void SetFolder(std::filesystem::path folder);

  // Replaces an added tree of that name.
  static void Add(ResourceKind kind, std::string name, JsonValue tree);
  static void Remove(ResourceKind kind, std::string_view name);
  // Drops every added tree and restores the default folder.
  static void Reset();

  // The tree, or none when there is no such resource. A name that is not a plain file
  // name (empty, '/', '\', "..") finds nothing; a file that is not valid JSON is logged.
  static std::optional<JsonValue> Find(ResourceKind kind, std::string_view name);
  static std::optional<JsonValue> FindScene(std::string_view name) { return Find(ResourceKind::Scene, name); }
  static std::optional<JsonValue> FindWindow(std::string_view name) { return Find(ResourceKind::Window, name); }
  static std::shared_ptr<ResourceRequest> LoadAsync(ResourceKind kind, std::string_view name);
};

}  // namespace qemo::engine
