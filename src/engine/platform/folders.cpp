/*
 * Works out the data and cache folders, from a set path or else from the environment, and creates
 * them on request. The set paths sit in one static state behind a mutex. Defaults are computed
 * anew on each call that needs them, so they follow later changes of the environment.
 */
#include "engine/platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/runtime/log.h"

namespace qemo::engine {

namespace {

namespace fs = std::filesystem;

struct FolderState {
  std::mutex mutex;
  std::string dataFolder;   // empty: the default
  std::string cacheFolder;  // empty: the default
};

FolderState& State() {
  static FolderState state;
  return state;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  // Without HOME, the user database gives the home folder; the working directory is the last
  // resort.
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return ".";
}

std::string DefaultDataFolder() {
  // Relative values are ignored, as the base directory rules ask.
  const std::string xdg = EnvironmentValue("XDG_DATA_HOME");
  // An XDG_DATA_HOME of /data gives /data/qemo-client.
  if (!xdg.empty() && xdg.front() == '/') return (fs::path(xdg) / "qemo-client").string();
  return (fs::path(HomeFolder()) / ".local" / "share" / "qemo-client").string();
}

std::string DefaultCacheFolder() {
  // The error_code form reports a missing temporary folder instead of throwing.
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  if (error) temp = "/tmp";
  return (temp / "qemo-client-cache").string();
}

// Returns the path even when creation failed, so callers learn of it only when they use the
// folder.
std::string Ensure(std::string folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    fs::create_directories(folder, error);
    if (error) Log::Error("cannot create folder " + folder + ": " + error.message());
  }
  return folder;
}

}  // namespace

std::string Folders::DataFolder() {
  std::string folder;
  {
    // The lock covers only the copy; creating folders and logging happen after it is released.
    std::lock_guard lock(State().mutex);
    folder = State().dataFolder;
  }
  return Ensure(folder.empty() ? DefaultDataFolder() : folder);
}

std::string Folders::CacheFolder() {
  std::string folder;
  {
    std::lock_guard lock(State().mutex);
    folder = State().cacheFolder;
  }
  return Ensure(folder.empty() ? DefaultCacheFolder() : folder);
}

void Folders::SetDataFolder(std::string path) {
  std::lock_guard lock(State().mutex);
  State().dataFolder = std::move(path);
}

void Folders::SetCacheFolder(std::string path) {
  std::lock_guard lock(State().mutex);
  State().cacheFolder = std::move(path);
}

}  // namespace qemo::engine
