/*
 * Looks up scene and window trees by kind and name, first among the trees that code has added,
 * then in JSON files below a folder. The added trees and the folder sit in one static State that
 * the functions reach through TheState, so a change is seen by the next lookup. LoadAsync runs the
 * same lookup immediately and delays only the done flag.
 */
#include "engine/resources/builtin_resources.h"

#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

#ifndef QEMO_RES_DIR
#define QEMO_RES_DIR "res"
#endif

namespace qemo::engine {

namespace {

struct State {
  std::filesystem::path folder = QEMO_RES_DIR;
  std::map<std::pair<ResourceKind, std::string>, JsonValue, std::less<>> added;
};

State& TheState() {
  static State state;
  return state;
}

const char* Subfolder(ResourceKind kind) { return kind == ResourceKind::Scene ? "scenes" : "windows"; }

// Names come from outside (server commands); they must not reach outside the folder.
bool IsPlainName(std::string_view name) {
  // The explicit length 4 keeps the NUL and the colon in the set; built from the bare literal, the
  // view would end after the backslash.
  return !name.empty() && name != "." && name.find_first_of(std::string_view("/\\\0:", 4)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

}  // namespace

std::filesystem::path BuiltinResources::Folder() { return TheState().folder; }

void BuiltinResources::SetFolder(std::filesystem::path folder) { TheState().folder = std::move(folder); }

void BuiltinResources::Add(ResourceKind kind, std::string name, JsonValue tree) {
  TheState().added[{kind, std::move(name)}] = std::move(tree);
}

void BuiltinResources::Remove(ResourceKind kind, std::string_view name) {
  TheState().added.erase({kind, std::string(name)});
}

void BuiltinResources::Reset() {
  TheState().added.clear();
  TheState().folder = QEMO_RES_DIR;
}

std::optional<JsonValue> BuiltinResources::Find(ResourceKind kind, std::string_view name) {
  const State& state = TheState();
  // Added trees are matched before the name check, so an added name may hold a slash; only the
  // file lookup is restricted.
  if (auto it = state.added.find(std::pair(kind, std::string(name))); it != state.added.end()) return it->second;
  if (!IsPlainName(name)) return std::nullopt;
  const std::filesystem::path file = state.folder / Subfolder(kind) / (std::string(name) + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return ParseJson(text.str());
  } catch (const JsonParseError& e) {
    Log::Error("built-in resource " + file.string() + " is not valid JSON: " + e.what());
    return std::nullopt;
  }
}

std::shared_ptr<ResourceRequest> BuiltinResources::LoadAsync(ResourceKind kind, std::string_view name) {
  auto request = std::make_shared<ResourceRequest>();
  // The search, file read included, happens during this call, so Tree() is already filled while
  // Done() is still false.
  request->tree_ = Find(kind, name);
  Runtime* runtime = Runtime::Current();
  if (!runtime) {
    request->done_ = true;
    return request;
  }
  // The id exists only once AddFrameHook has returned, so the callback shares this int and reads
  // it when it runs.
  auto hookId = std::make_shared<int>(0);
  *hookId = runtime->AddFrameHook(FrameHook::PreUpdate, [request, hookId, runtime] {
    request->done_ = true;
    runtime->RemoveFrameHook(*hookId);
  });
  return request;
}

}  // namespace qemo::engine
