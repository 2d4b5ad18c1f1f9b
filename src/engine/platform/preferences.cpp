#include "engine/platform/preferences.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <variant>

#include "core/file_util.h"
#include "core/json.h"
#include "engine/platform/folders.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

using Value = std::variant<int32_t, float, std::string>;

struct PreferenceState {
  bool loaded = false;
  bool dirty = false;
  std::string path;  // the file the values were read from and are saved to
  std::map<std::string, Value, std::less<>> values;
};

PreferenceState& State() {
  static PreferenceState state;
  return state;
}

std::string CurrentPath() { return (std::filesystem::path(Folders::DataFolder()) / Preferences::kFileName).string(); }

// The file's value as one of our kinds; the reader gives whole numbers as int64 and
// others as double, so the written form ("5" or "5.0") keeps the kind.
std::optional<Value> FromJson(const JsonValue& json) {
  if (const std::string* text = json.String()) return Value(*text);
  if (const int64_t* whole = json.If<int64_t>()) {
    if (*whole < std::numeric_limits<int32_t>::min() || *whole > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    return Value(static_cast<int32_t>(*whole));
  }
  if (const double* real = json.If<double>()) {
    // Past the largest float by less than half a step still rounds to it (the written
    // form of that float reads back a little larger); beyond that it is no float.
    constexpr float kMax = std::numeric_limits<float>::max();
    const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (!(std::fabs(*real) < limit)) return std::nullopt;
    if (std::fabs(*real) > kMax) return Value(*real < 0 ? -kMax : kMax);
    return Value(static_cast<float>(*real));
  }
  return std::nullopt;
}

void ReadFile(PreferenceState& state, const std::string& path) {
  state.values.clear();
  state.dirty = false;
  state.path = path;
  state.loaded = true;
  std::optional<std::string> text;
  try {
    text = FileUtil::ReadString(path);
  } catch (const std::exception& failure) {
    Log::Error("preferences cannot be read from " + path + ", starting empty: " + failure.what());
    return;
  }
  if (!text) return;
  JsonObjectPtr object;
  try {
    object = ParseJsonObject(*text);
  } catch (const std::exception& failure) {
    Log::Warning("preferences file " + path + " is damaged and is read as empty; it is kept until the next save: " +
                 failure.what());
    return;
  }
  size_t skipped = 0;
  for (const auto& [key, json] : *object) {
    if (std::optional<Value> value = FromJson(json)) {
      state.values.insert_or_assign(key, std::move(*value));
    } else {
      ++skipped;
    }
  }
  if (skipped > 0) {
    Log::Warning("preferences file " + path + ": " + std::to_string(skipped) +
                 " entries of an unknown kind were skipped");
  }
}

void WriteFile(PreferenceState& state) {
  JsonObjectPtr object = MakeObject();
  for (const auto& [key, value] : state.values) {
    std::visit([&, &name = key](const auto& v) { object->Add(name, JsonValue(v)); }, value);
  }
  try {
    FileUtil::WriteString(state.path, WriteJson(JsonValue(object)));
    state.dirty = false;
  } catch (const std::exception& failure) {
    Log::Error("preferences cannot be saved to " + state.path + ": " + failure.what());
  }
}

// The values of the current data folder: read on first use, and again when the folder
// changed (after saving pending changes where they were read from).
PreferenceState& Loaded() {
  PreferenceState& state = State();
  const std::string path = CurrentPath();
  if (state.loaded && state.path == path) return state;
  if (state.loaded && state.dirty) WriteFile(state);
  if (!state.loaded) {
    // Save what changed when the runtime ends, then forget, so the next runtime reads
    // the file afresh.
    Runtime::OnShutdown([] {
      PreferenceState& current = State();
      if (current.loaded && current.dirty) WriteFile(current);
      current = PreferenceState();
    });
  }
  ReadFile(state, path);
  return state;
}

template <class T>
T GetAs(std::string_view key, T defaultValue) {
  PreferenceState& state = Loaded();
  auto found = state.values.find(key);
  if (found == state.values.end()) return defaultValue;
  if (const T* value = std::get_if<T>(&found->second)) return *value;
  return defaultValue;
}

void Put(const std::string& key, Value value) {
  PreferenceState& state = Loaded();
  state.values.insert_or_assign(key, std::move(value));
  state.dirty = true;
}

}  // namespace

void Preferences::SetInt(const std::string& key, int32_t value) { Put(key, value); }

void Preferences::SetFloat(const std::string& key, float value) {
  // JSON has no form for these, so they could not be read back.
  if (!std::isfinite(value)) {
    Log::Error("preference " + key + " refused: a float preference must be finite");
    return;
  }
  Put(key, value);
}

void Preferences::SetString(const std::string& key, std::string value) { Put(key, std::move(value)); }

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) { return GetAs(key, defaultValue); }

float Preferences::GetFloat(std::string_view key, float defaultValue) { return GetAs(key, defaultValue); }

std::string Preferences::GetString(std::string_view key, std::string defaultValue) {
  return GetAs(key, std::move(defaultValue));
}

bool Preferences::HasKey(std::string_view key) { return Loaded().values.contains(key); }

void Preferences::DeleteKey(std::string_view key) {
  PreferenceState& state = Loaded();
  auto found = state.values.find(key);
  if (found == state.values.end()) return;
  state.values.erase(found);
  state.dirty = true;
}

void Preferences::DeleteAll() {
  PreferenceState& state = Loaded();
  state.values.clear();
  state.dirty = true;
}

void Preferences::Save() { WriteFile(Loaded()); }

}  // namespace qemo::engine
