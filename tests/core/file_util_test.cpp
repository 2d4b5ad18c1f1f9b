/*
 * Checks reading, writing, hashing and folder creation in FileUtil against real files. Tests on
 * the FileUtilTest fixture get their own TempFolder and name paths inside it with PathOf; they
 * mostly write through FileUtil and read the result back. Two outcomes are kept apart: a missing
 * file gives no value, while a folder in the file's place raises fs::filesystem_error.
 */
#include "core/file_util.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// directory_iterator gives names in no set order, so they are sorted before a test compares the
// whole list.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FileUtilTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (root_ / name).string(); }
  test::TempFolder folder_{"file_util"};
  // Refers into folder_, which must therefore stay declared above it: members are initialised in
  // declaration order.
  const fs::path& root_ = folder_.path();
};

TEST(Md5Test, DigestOfBytesInLowerCaseHex) {
  struct Case {
    std::string_view text;
    const char* digest;
  };
  const Case cases[] = {
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {std::string_view("\0\xff", 2), "d07d34efac6328007ad67c7e0a985e00"},
  };
  for (const Case& c : cases) {
    const Bytes bytes = BytesOf(c.text);
    EXPECT_EQ(FileUtil::GetMD5Hash(&bytes), c.digest);
  }
  // The cast selects the overload that takes bytes by pointer. A null pointer gives no digest,
  // whereas the empty buffer above has one.
  EXPECT_EQ(FileUtil::GetMD5Hash(static_cast<const Bytes*>(nullptr)), std::nullopt);
}

TEST_F(FileUtilTest, DigestOfAFileEqualsTheDigestOfItsBytes) {
  EXPECT_EQ(FileUtil::GetMD5Hash(PathOf("missing.bin")), std::nullopt);
  FileUtil::WriteString(PathOf("abc.txt"), "abc");
  EXPECT_EQ(FileUtil::GetMD5Hash(PathOf("abc.txt")), "900150983cd24fb0d6963f7d28e17f72");
  // Larger than one read chunk.
  Bytes big(200000);
  // i * 31 alone would repeat every 256 bytes and make chunks of such a length identical; i / 977
  // shifts the pattern, so that chunks hashed in the wrong order change the digest.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31 + i / 977);
  FileUtil::WriteBytes(PathOf("big.bin"), big);
  EXPECT_EQ(FileUtil::GetMD5Hash(PathOf("big.bin")), FileUtil::GetMD5Hash(&big));
}

TEST_F(FileUtilTest, ReadsGiveNoValueForAMissingFile) {
  EXPECT_EQ(FileUtil::ReadBytes(PathOf("missing")), std::nullopt);
  EXPECT_EQ(FileUtil::ReadString(PathOf("missing")), std::nullopt);
  EXPECT_EQ(FileUtil::ReadString(PathOf("no-folder/missing")), std::nullopt);
  FileUtil::WriteString(PathOf("empty"), "");
  EXPECT_EQ(FileUtil::ReadString(PathOf("empty")), "");
}

TEST_F(FileUtilTest, ReadingAFolderRaisesInsteadOfLookingMissing) {
  EXPECT_THROW(FileUtil::ReadBytes(root_.string()), fs::filesystem_error);
  EXPECT_THROW(FileUtil::GetMD5Hash(root_.string()), fs::filesystem_error);
}

TEST_F(FileUtilTest, BytesAndTextRoundTrip) {
  const Bytes binary = BytesOf(std::string_view("\0\x01\xfe\xff\r\n", 6));
  FileUtil::WriteBytes(PathOf("data.bin"), binary);
  EXPECT_EQ(FileUtil::ReadBytes(PathOf("data.bin")), binary);
  const std::string text = "\xE4\xBD\xA0\xE5\xA5\xBD, world\n";
  FileUtil::WriteString(PathOf("text.txt"), text);
  EXPECT_EQ(FileUtil::ReadString(PathOf("text.txt")), text);
  EXPECT_EQ(FileUtil::ReadBytes(PathOf("text.txt")), BytesOf(text));  // written without a byte-order mark
}

TEST_F(FileUtilTest, ReadStringDropsAByteOrderMark) {
  // Written with a plain stream, so the mark is on disk whatever WriteString does. The temporary
  // closes the file at the end of the statement, before the read. ReadBytes keeps the mark: 3 + 5
  // = 8 bytes.
  std::ofstream(PathOf("bom.txt"), std::ios::binary) << "\xEF\xBB\xBFhello";
  EXPECT_EQ(FileUtil::ReadString(PathOf("bom.txt")), "hello");
  const auto bytes = FileUtil::ReadBytes(PathOf("bom.txt"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 8u);
}

TEST_F(FileUtilTest, WriteCreatesFoldersAndReplacesTheWholeFile) {
  const std::string path = PathOf("a/b/prefs.json");
  FileUtil::WriteString(path, std::string(1000, 'x'));
  // Five characters over 1000: a write that did not cut the file would leave old text behind them.
  FileUtil::WriteString(path, "short");
  EXPECT_EQ(FileUtil::ReadString(path), "short");
  EXPECT_EQ(Listing(root_ / "a" / "b"), std::vector<std::string>{"prefs.json"});  // no temporary left behind
}

TEST_F(FileUtilTest, FailedWriteLeavesNoTemporaryFile) {
  fs::create_directories(root_ / "target");
  fs::create_directories(root_ / "target" / "inside");
  // A non-empty folder stands at the target path, so the file cannot take its place.
  EXPECT_THROW(FileUtil::WriteString(PathOf("target"), "data"), fs::filesystem_error);
  EXPECT_EQ(Listing(root_), std::vector<std::string>{"target"});
  EXPECT_EQ(Listing(root_ / "target"), std::vector<std::string>{"inside"});
}

TEST_F(FileUtilTest, MakeDirsTakesTheFolderPartOfAFilePath) {
  FileUtil::MakeDirs(PathOf("x/y"), false);
  EXPECT_TRUE(fs::is_directory(root_ / "x" / "y"));
  // With true the last part counts as a file name and only p/q is made; with false, as above, the
  // whole path is a folder.
  FileUtil::MakeDirs(PathOf("p/q/file.txt"), true);
  EXPECT_TRUE(fs::is_directory(root_ / "p" / "q"));
  EXPECT_FALSE(fs::exists(root_ / "p" / "q" / "file.txt"));
  EXPECT_NO_THROW(FileUtil::MakeDirs(PathOf("x/y"), false));  // already there
  EXPECT_NO_THROW(FileUtil::MakeDirs("file-only.txt", true));
}

}  // namespace
}  // namespace qemo
