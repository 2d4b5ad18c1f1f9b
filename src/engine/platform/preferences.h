// Small settings kept between runs: 32-bit integers, 32-bit floats and texts by key.
// Main thread only. Kept in memory and written as one JSON file ("prefs.json") in the
// data folder by Save, and at runtime shutdown when something changed; read when first
// used and again after the data folder changes. A damaged file reads as empty and is
// left as it is until the next save.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qemo::engine {

class Preferences {
 public:
  static void SetInt(const std::string& key, int32_t value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, std::string value);
  // The stored value, or the given default when the key is missing or holds another kind.
  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string defaultValue = "");
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes the file now (whole, replacing the old one); a failure is logged and the
  // changes stay pending.
  static void Save();

  static constexpr const char* kFileName = "prefs.json";
};

}  // namespace qemo::engine
