/*
 * Checks ProtectedStorage, which keeps each value in an unreadable file of its own in the
 * "protected" folder and the key for them in protected.key beside it. Tests write values, then
 * alter, cut, swap or replace these files, or change their modes, and expect an absent value with
 * an error in the log instead of wrong data. After several of these failures the log is also
 * searched, to show that it names neither the value nor its key.
 */
#include "engine/platform/protected_storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_util.h"
#include "support/data_folder_test.h"

namespace qemo::engine {
namespace {

namespace fs = std::filesystem;

const std::string kSecret = "{\"Phone\":\"s3cr3t-t0ken-value\"}";

class ProtectedStorageTest : public test::DataFolderTest {
 protected:
  ProtectedStorageTest() : DataFolderTest("protected") {}
  std::string KeyPath() const { return (temp.path() / "protected.key").string(); }
  std::vector<fs::path> EntryFiles() const {
    std::vector<fs::path> files;
    // Needs the "protected" folder to exist, as iterating a missing one throws, so tests call it
    // after a Put. The files are sorted because the iteration order is not fixed.
    for (const auto& entry : fs::directory_iterator(temp.path() / "protected")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }
  // A file that cannot be read gives the same empty string as an empty file.
  static std::string Contents(const fs::path& path) { return FileUtil::ReadString(path.string()).value_or(""); }
  // No log line may carry a value or a key name.
  void ExpectNothingSecretLogged(const std::vector<std::string>& secrets) {
    for (const auto& line : log.Lines()) {
      for (const std::string& secret : secrets) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
  }
};

TEST_F(ProtectedStorageTest, ValuesSurviveRestarts) {
  EXPECT_FALSE(ProtectedStorage::Get("Tokens"));
  ASSERT_TRUE(ProtectedStorage::Put("Tokens", kSecret));
  ASSERT_TRUE(ProtectedStorage::Put("empty", ""));
  // The length is given because the data contains a zero byte, at which a plain C string would
  // end.
  ASSERT_TRUE(ProtectedStorage::Put("binary", std::string("a\0b\xff", 4)));
  Restart();
  EXPECT_EQ(ProtectedStorage::Get("Tokens"), kSecret);
  EXPECT_EQ(ProtectedStorage::Get("empty"), "");
  EXPECT_EQ(ProtectedStorage::Get("binary"), std::string("a\0b\xff", 4));
  // Names are case-sensitive: "tokens" is not "Tokens".
  EXPECT_FALSE(ProtectedStorage::Get("tokens"));
  ASSERT_TRUE(ProtectedStorage::Put("Tokens", "replaced"));
  Restart();
  EXPECT_EQ(ProtectedStorage::Get("Tokens"), "replaced");
  ProtectedStorage::Delete("Tokens");
  ProtectedStorage::Delete("never there");
  EXPECT_FALSE(ProtectedStorage::Get("Tokens"));
  EXPECT_EQ(ProtectedStorage::Get("empty"), "");
  // Reading an absent value and deleting one that does not exist are normal and log nothing.
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(ProtectedStorageTest, NoFileHoldsTheValueOrTheKeyName) {
  ASSERT_TRUE(ProtectedStorage::Put("Tokens", kSecret));
  size_t files = 0;
  // Walks the whole data folder, so the key file is searched as well as the entry, and the paths
  // are checked for the name too.
  for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string bytes = Contents(entry.path());
    EXPECT_EQ(bytes.find("s3cr3t"), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find("Tokens"), std::string::npos) << entry.path();
    EXPECT_EQ(entry.path().string().find("Tokens"), std::string::npos);
  }
  EXPECT_EQ(files, 2u);  // the key and one entry
}

TEST_F(ProtectedStorageTest, EachWriteUsesAFreshNonce) {
  ASSERT_TRUE(ProtectedStorage::Put("Tokens", kSecret));
  // One stored name makes one entry, so index 0 is the same entry before and after the second Put.
  const std::string first = Contents(EntryFiles().at(0));
  ASSERT_TRUE(ProtectedStorage::Put("Tokens", kSecret));
  const std::string second = Contents(EntryFiles().at(0));
  ASSERT_EQ(first.size(), second.size());
  // The same name and value were written twice. The lengths match, but the contents differ,
  // starting within the first 16 bytes.
  EXPECT_NE(first.substr(0, 16), second.substr(0, 16));
  EXPECT_NE(first, second);
}

TEST_F(ProtectedStorageTest, AnyAlteredByteMakesTheValueAbsent) {
  ASSERT_TRUE(ProtectedStorage::Put("Tokens", kSecret));
  const fs::path entry = EntryFiles().at(0);
  const std::string original = Contents(entry);
  // Flips the lowest bit of one byte at a time and starts from the original again each time, so no
  // position in the file can change unnoticed.
  for (size_t i = 0; i < original.size(); ++i) {
    std::string altered = original;
    altered[i] = static_cast<char>(altered[i] ^ 0x01);
    FileUtil::WriteString(entry.string(), altered);
    log.Clear();
    EXPECT_FALSE(ProtectedStorage::Get("Tokens")) << "byte " << i;
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "byte " << i;
    ExpectNothingSecretLogged({kSecret, "s3cr3t", "Tokens"});
  }
  // One byte short, cut to 10 bytes, and empty: a file too short to be an entry must also read as
  // absent.
  for (const std::string& cut : {original.substr(0, original.size() - 1), original.substr(0, 10), std::string()}) {
    FileUtil::WriteString(entry.string(), cut);
    EXPECT_FALSE(ProtectedStorage::Get("Tokens")) << cut.size();
  }
  // With the original bytes back the value is readable again, so the failed reads did not damage
  // the key.
  FileUtil::WriteString(entry.string(), original);
  EXPECT_EQ(ProtectedStorage::Get("Tokens"), kSecret);
}

TEST_F(ProtectedStorageTest, EntriesCannotBeSwappedBetweenKeys) {
  ASSERT_TRUE(ProtectedStorage::Put("a", "value of a"));
  ASSERT_TRUE(ProtectedStorage::Put("b", "value of b"));
  const std::vector<fs::path> files = EntryFiles();
  ASSERT_EQ(files.size(), 2u);
  const std::string first = Contents(files[0]);
  const std::string second = Contents(files[1]);
  // Both files are intact and written with the same key, so they fail only because each entry is
  // tied to the name it was stored under. Which file belongs to which name does not matter here,
  // since the two are exchanged.
  FileUtil::WriteString(files[0].string(), second);
  FileUtil::WriteString(files[1].string(), first);
  EXPECT_FALSE(ProtectedStorage::Get("a"));
  EXPECT_FALSE(ProtectedStorage::Get("b"));
  ExpectNothingSecretLogged({"value of"});
}

TEST_F(ProtectedStorageTest, TheKeyFileIsReadableByTheUserOnly) {
  ASSERT_TRUE(ProtectedStorage::Put("Tokens", kSecret));
  struct stat info {};
  ASSERT_EQ(::stat(KeyPath().c_str(), &info), 0);
  // The mask 0777 drops the file type bits and keeps the permissions: read and write for the
  // owner, nothing for others. For the folder below, only the group and other bits are checked.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  ASSERT_EQ(::stat((temp.path() / "protected").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST_F(ProtectedStorageTest, AKeyFileOthersCanReadIsRefused) {
  ASSERT_TRUE(ProtectedStorage::Put("Tokens", kSecret));
  const std::string entry = Contents(EntryFiles().at(0));
  // 0620 gives the group write access without read and is refused as well, so a permission for
  // anyone but the owner is enough, not just reading.
  for (mode_t mode : {0644, 0640, 0606, 0620}) {
    ASSERT_EQ(::chmod(KeyPath().c_str(), mode), 0);
    log.Clear();
    EXPECT_FALSE(ProtectedStorage::Get("Tokens")) << std::oct << mode;
    EXPECT_FALSE(ProtectedStorage::Put("Tokens", "other")) << std::oct << mode;
    // One error from the Get and one from the Put, both naming the key file.
    EXPECT_EQ(log.Count(LogLevel::Error, KeyPath()), 2u) << std::oct << mode;
    // A refused Put must leave the stored entry as it was, which lets the value be read again once
    // the mode is back to 0600.
    EXPECT_EQ(Contents(EntryFiles().at(0)), entry);
  }
  ExpectNothingSecretLogged({kSecret, "s3cr3t", "Tokens"});
  ASSERT_EQ(::chmod(KeyPath().c_str(), 0600), 0);
  EXPECT_EQ(ProtectedStorage::Get("Tokens"), kSecret);
}

TEST_F(ProtectedStorageTest, AMissingOrBrokenKeyFileLeavesValuesAbsent) {
  ASSERT_TRUE(ProtectedStorage::Put("Tokens", kSecret));
  const std::string key = Contents(KeyPath());
  // Keeps 16 of the key's 32 bytes. The mode is then set to 0600, so the length is the only reason
  // left to refuse the file.
  FileUtil::WriteString(KeyPath(), key.substr(0, 16));
  ASSERT_EQ(::chmod(KeyPath().c_str(), 0600), 0);
  EXPECT_FALSE(ProtectedStorage::Get("Tokens"));
  EXPECT_EQ(log.Count(LogLevel::Error, KeyPath()), 1u);
  fs::remove(KeyPath());
  EXPECT_FALSE(ProtectedStorage::Get("Tokens"));
  // A new key is made for new values; the old entry stays unreadable.
  ASSERT_TRUE(ProtectedStorage::Put("other", "new"));
  EXPECT_EQ(ProtectedStorage::Get("other"), "new");
  // The entry for "Tokens" still exists, but it was written with the removed key, and the new one
  // cannot open it.
  EXPECT_FALSE(ProtectedStorage::Get("Tokens"));
  ExpectNothingSecretLogged({kSecret, "s3cr3t", "Tokens"});
}

}  // namespace
}  // namespace qemo::engine
