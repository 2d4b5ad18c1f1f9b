// Small secrets kept between runs (stored login credentials), encrypted at rest with
// AES-256-GCM under a random per-installation key. The key lives in the data folder in
// "protected.key", readable by the user only; each entry is its own file under
// "protected/", named by a digest of its key. The entry's key is authenticated with it,
// so entries cannot be swapped. Values and their keys are never logged.
// Main thread only.
#pragma once

#include <optional>
#include <string>

namespace qemo::engine {

class ProtectedStorage {
 public:
  // False (and logged) when the value could not be stored, e.g. the key file is unsafe.
  static bool Put(const std::string& key, const std::string& value);
  // None when absent, and when the entry or the key file cannot be trusted (logged).
  static std::optional<std::string> Get(const std::string& key);
  // A missing entry is no error.
  static void Delete(const std::string& key);

  static constexpr const char* kKeyFileName = "protected.key";
  static constexpr const char* kFolderName = "protected";
};

}  // namespace qemo::engine
