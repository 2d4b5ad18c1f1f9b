/*
 * Checks a cache on disk that files bundle bytes under a name and a version. Put stores bytes and
 * Get returns the path of the stored file, which the tests read back to compare contents. Some
 * tests also walk the real folder and count its files, which catches leftovers and writes outside
 * the cache that the return values would not reveal.
 */
#include "engine/resources/bundle_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/file_util.h"

#include "engine/runtime/log_capture.h"
#include "support/temp_folder.h"

namespace qemo::engine {
namespace {

namespace fs = std::filesystem;

class BundleCacheTest : public ::testing::Test {
 protected:
  // The stored bytes of that version; a missing one fails the test and reads as nothing.
  std::optional<Bytes> Stored(const std::string& name, const std::string& version) {
    const auto path = cache_.Get(name, version);
    if (!path) {
      ADD_FAILURE() << "no cached " << name << " " << version;
      return std::nullopt;
    }
    return FileUtil::ReadBytes(*path);
  }

  // Must stay ahead of cache_, whose folder is built from this path. The cache sits one level
  // down, so a name that climbs out by one step still lands where the tests look.
  test::TempFolder folder_{"bundle_cache"};
  BundleCache cache_{(folder_.path() / "cache").string()};
};

TEST_F(BundleCacheTest, PutGetHasByNameAndVersion) {
  EXPECT_FALSE(cache_.Has("scenes/init", "3"));
  ASSERT_TRUE(cache_.Put("scenes/init", "3", Bytes{1, 2, 3}));
  ASSERT_TRUE(cache_.Put("scenes/init", "4", Bytes{4}));
  ASSERT_TRUE(cache_.Put("scenes", "3", Bytes{5}));  // a bundle named like another's folder

  const auto path = cache_.Get("scenes/init", "3");
  ASSERT_TRUE(path);
  EXPECT_EQ(FileUtil::ReadBytes(*path), (Bytes{1, 2, 3}));
  EXPECT_EQ(Stored("scenes/init", "4"), (Bytes{4}));
  EXPECT_EQ(Stored("scenes", "3"), (Bytes{5}));
  EXPECT_FALSE(cache_.Has("scenes/init", "5"));
  EXPECT_FALSE(cache_.Has("scenes/other", "3"));
  // Normalizing resolves any ".." first, so the prefix shows where the path really leads.
  EXPECT_TRUE(fs::path(*path).lexically_normal().string().starts_with(cache_.Folder()));

  ASSERT_TRUE(cache_.Put("scenes/init", "3", Bytes{9}));  // replaced
  EXPECT_EQ(Stored("scenes/init", "3"), (Bytes{9}));
}

TEST_F(BundleCacheTest, UnsafeNamesAreRefusedAndLogged) {
  struct Case {
    const char* name;
    const char* version;
  };
  // Versions are held to a stricter rule than names: a slash is fine in the name scenes/init, but
  // the version x/y is refused.
  const Case cases[] = {{"", "1"},     {"/etc/passwd", "1"}, {"..", "1"},      {"a/../../x", "1"}, {"a\\b", "1"},
                        {"a", ""},     {"a", ".."},          {"a", "../../x"}, {"a", "x/y"},       {"a", "x\\y"},
                        {"a//b", "1"}, {"./a", "1"}};
  for (const Case& c : cases) {
    // A new capture for each case makes the count exact: one error each from Put, Get and Has.
    LogCapture log;
    EXPECT_FALSE(cache_.Put(c.name, c.version, Bytes{1})) << c.name << " " << c.version;
    EXPECT_FALSE(cache_.Get(c.name, c.version));
    EXPECT_FALSE(cache_.Has(c.name, c.version));
    EXPECT_EQ(log.Count(LogLevel::Error, "refuses"), 3u) << c.name << " " << c.version;
  }
  // Nothing was written anywhere under (or beside) the temporary folder.
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 0u);
}

TEST_F(BundleCacheTest, WritesLeaveNoTemporaryFilesAndClearEmpties) {
  ASSERT_TRUE(cache_.Put("atlas/common", "abc", Bytes(1000, 7)));
  // Same name and version as the line before, so three calls to Put leave two files.
  ASSERT_TRUE(cache_.Put("atlas/common", "abc", Bytes(10, 8)));
  ASSERT_TRUE(cache_.Put("font", "1", Bytes{1}));
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(cache_.Folder())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);  // only the stored bundles, no partial files

  cache_.Clear();
  EXPECT_FALSE(cache_.Has("atlas/common", "abc"));
  EXPECT_FALSE(cache_.Has("font", "1"));
  // The folder itself has to survive Clear, because is_empty throws on a path that does not exist.
  EXPECT_TRUE(fs::is_empty(cache_.Folder()));
  ASSERT_TRUE(cache_.Put("font", "1", Bytes{1}));  // usable after Clear
  EXPECT_TRUE(cache_.Has("font", "1"));
}

}  // namespace
}  // namespace qemo::engine
