// Whole-file helpers: digest, folders, read and write. Writes replace the file in one
// step, so a reader sees the old content or the new one, never a part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qemo {

using Bytes = std::vector<uint8_t>;

class FileUtil {
 public:
  // The MD5 digest of the file's bytes as 32 lower-case hex digits; no value when the
  // file does not exist. Other file errors raise std::filesystem::filesystem_error.
  static std::optional<std::string> GetMD5Hash(const std::string& filePath);
  // The MD5 digest of the bytes; no value for a null buffer.
  static std::optional<std::string> GetMD5Hash(const Bytes* buffer);
  // Creates the folder (the one holding `path` when pathIsFile) with its parents.
  static void MakeDirs(const std::string& path, bool pathIsFile);
  // The whole file; no value when it does not exist.
  static std::optional<Bytes> ReadBytes(const std::string& filePath);
  // The whole file as UTF-8 text (a leading byte-order mark is dropped); no value when it
  // does not exist.
  static std::optional<std::string> ReadString(const std::string& filePath);
  // Creates the folder, then replaces the whole file.
  static void WriteBytes(const std::string& filePath, const Bytes& data);
  static void WriteString(const std::string& filePath, const std::string& content);
};

}  // namespace qemo
