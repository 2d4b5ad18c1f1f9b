/*
 * Checks where Folders puts the data and cache folders: at a path set by the program, or else at a
 * default taken from HOME, XDG_DATA_HOME and TMPDIR. Folders are created when they are asked for,
 * not when they are set. Paths and environment variables belong to the whole process, so ScopedEnv
 * and the fixture's destructor put them back after each test.
 */
#include "engine/platform/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace qemo::engine {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is copied into a string first, because the
  // pointer from getenv may no longer hold it once the environment changes. The name is kept only
  // as a pointer, so it must outlive this object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // The optional tells a variable that was not set from one that was empty, so each returns to
    // exactly its earlier state.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time when it was destroyed.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class FoldersTest : public ::testing::Test {
 protected:
  ~FoldersTest() override {
    // An empty path drops the override, so the next test does not inherit a path inside this
    // test's temporary folder.
    Folders::SetDataFolder("");
    Folders::SetCacheFolder("");
  }
  test::TempFolder temp{"folders"};
};

TEST_F(FoldersTest, SetFoldersAreCreatedWhenAskedFor) {
  const fs::path data = temp.path() / "a" / "data";
  const fs::path cache = temp.path() / "b" / "cache";
  Folders::SetDataFolder(data.string());
  Folders::SetCacheFolder(cache.string());
  EXPECT_FALSE(fs::exists(data));
  EXPECT_EQ(Folders::DataFolder(), data.string());
  EXPECT_EQ(Folders::CacheFolder(), cache.string());
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_TRUE(fs::is_directory(cache));
}

TEST_F(FoldersTest, DefaultsFollowTheEnvironment) {
  const std::string home = (temp.path() / "home").string();
  const std::string xdg = (temp.path() / "xdg").string();
  const std::string tmp = (temp.path() / "tmp").string();
  // Only the TMPDIR folder is made beforehand. The home and xdg folders do not exist, so the
  // checks below also show that missing parents are created.
  fs::create_directories(tmp);
  ScopedEnv homeEnv("HOME", home.c_str());
  ScopedEnv tmpEnv("TMPDIR", tmp.c_str());
  struct Case {
    const char* xdgValue;
    std::string expected;
  };
  // Only an absolute XDG_DATA_HOME is used. Unset, empty and relative values all fall back to
  // .local/share under HOME.
  const Case cases[] = {
      {xdg.c_str(), xdg + "/qemo-client"},
      {nullptr, home + "/.local/share/qemo-client"},
      {"", home + "/.local/share/qemo-client"},
      {"relative/path", home + "/.local/share/qemo-client"},
  };
  for (const Case& c : cases) {
    // Set anew for each case, which works because DataFolder follows the environment at the time
    // of the call.
    ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgValue);
    EXPECT_EQ(Folders::DataFolder(), c.expected) << (c.xdgValue ? c.xdgValue : "(unset)");
    EXPECT_TRUE(fs::is_directory(c.expected));
  }
  EXPECT_EQ(Folders::CacheFolder(), tmp + "/qemo-client-cache");
  EXPECT_TRUE(fs::is_directory(tmp + "/qemo-client-cache"));
}

TEST_F(FoldersTest, AnEmptyPathReturnsToTheDefault) {
  const std::string xdg = (temp.path() / "xdg").string();
  ScopedEnv xdgEnv("XDG_DATA_HOME", xdg.c_str());
  Folders::SetDataFolder((temp.path() / "set").string());
  Folders::SetDataFolder("");
  EXPECT_EQ(Folders::DataFolder(), xdg + "/qemo-client");
}

}  // namespace
}  // namespace qemo::engine
