/*
 * Checks that Preferences keeps ints, floats and strings, each with its kind, in prefs.json in the
 * data folder. Set and delete calls change values in memory, and the file follows on Save, on a
 * restart or when the data folder changes. Tests therefore call Restart to show that a value
 * really went through the file, and read the file directly where its form or the moment of writing
 * matters. A file that cannot be read gives a warning and counts as empty.
 */
#include "engine/platform/preferences.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/file_util.h"
#include "core/json.h"
#include "engine/platform/folders.h"
#include "support/data_folder_test.h"
#include "support/temp_folder.h"

namespace qemo::engine {
namespace {

namespace fs = std::filesystem;

class PreferencesTest : public test::DataFolderTest {
 protected:
  PreferencesTest() : DataFolderTest("prefs") {}
  std::string FilePath() const { return (temp.path() / "prefs.json").string(); }
  // directory_iterator gives no fixed order, so this list suits comparisons where a single entry
  // is expected.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.path())) names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(PreferencesTest, ValuesSurviveARestartWithTheirKinds) {
  // Non-ASCII letters, quotes, a line break and braces in a key must all come through JSON
  // escaping unchanged.
  const std::string oddKey = "ключ \"quoted\"\n{}";
  Preferences::SetInt("int", 7);
  Preferences::SetInt("min", std::numeric_limits<int32_t>::min());
  Preferences::SetInt("max", std::numeric_limits<int32_t>::max());
  Preferences::SetFloat("float", 0.1f);
  // A whole number is the case where a float could come back as an int, just as the text "42"
  // below could come back as a number.
  Preferences::SetFloat("whole", 5.0f);
  Preferences::SetFloat("big", FLT_MAX);
  Preferences::SetFloat("low", -FLT_MAX);
  Preferences::SetFloat("tiny", FLT_TRUE_MIN);
  Preferences::SetString("text", "héllo \"world\"");
  Preferences::SetString("digits", "42");
  Preferences::SetString(oddKey, "odd");
  Preferences::SetString("empty", "");
  Restart();
  EXPECT_EQ(Preferences::GetInt("int", -1), 7);
  EXPECT_EQ(Preferences::GetInt("min", -1), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Preferences::GetInt("max", -1), std::numeric_limits<int32_t>::max());
  // Compared exactly, not approximately: the written form must carry enough digits to give back
  // the same float, down to the smallest one, FLT_TRUE_MIN.
  EXPECT_EQ(Preferences::GetFloat("float", -1), 0.1f);
  EXPECT_EQ(Preferences::GetFloat("whole", -1), 5.0f);
  EXPECT_EQ(Preferences::GetFloat("big", -1), FLT_MAX);
  EXPECT_EQ(Preferences::GetFloat("low", -1), -FLT_MAX);
  EXPECT_EQ(Preferences::GetFloat("tiny", -1), FLT_TRUE_MIN);
  EXPECT_EQ(Preferences::GetString("text", "d"), "héllo \"world\"");
  EXPECT_EQ(Preferences::GetString(oddKey, "d"), "odd");
  // The default "d" tells a stored empty string from a missing key.
  EXPECT_EQ(Preferences::GetString("empty", "d"), "");
  EXPECT_TRUE(Preferences::HasKey("empty"));
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_F(PreferencesTest, AKeyOfAnotherKindGivesTheCallersDefault) {
  Preferences::SetInt("int", 5);
  Preferences::SetFloat("float", 5.0f);
  Preferences::SetString("text", "5");
  // The first pass reads the values from memory and the second after they went through the file,
  // so both must treat kinds alike.
  for (bool restarted : {false, true}) {
    if (restarted) Restart();
    SCOPED_TRACE(restarted ? "after a restart" : "before a restart");
    struct Case {
      const char* key;
      int32_t asInt;
      float asFloat;
      std::string asText;
    };
    const Case cases[] = {
        {"int", 5, -1.0f, "default"},
        {"float", -1, 5.0f, "default"},
        {"text", -1, -1.0f, "5"},
        {"missing", -1, -1.0f, "default"},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(Preferences::GetInt(c.key, -1), c.asInt) << c.key;
      EXPECT_EQ(Preferences::GetFloat(c.key, -1.0f), c.asFloat) << c.key;
      EXPECT_EQ(Preferences::GetString(c.key, "default"), c.asText) << c.key;
    }
  }
}

TEST_F(PreferencesTest, TheFileIsOneJsonObjectKeepingTheKinds) {
  Preferences::SetInt("i", 5);
  Preferences::SetFloat("f", 5.0f);
  Preferences::SetString("s", "5");
  Preferences::Save();
  std::optional<std::string> text = FileUtil::ReadString(FilePath());
  ASSERT_TRUE(text);
  JsonObjectPtr object = ParseJsonObject(*text);
  ASSERT_EQ(object->size(), 3u);
  // All three hold a 5, so only the JSON kind tells them apart: an integer, a floating number and
  // a string.
  EXPECT_EQ(object->Get("i"), JsonValue(int64_t{5}));
  EXPECT_EQ(object->Get("f"), JsonValue(5.0));
  EXPECT_EQ(object->Get("s"), JsonValue("5"));
}

TEST_F(PreferencesTest, DeletesSurviveARestart) {
  Preferences::SetInt("a", 1);
  Preferences::SetInt("b", 2);
  Preferences::Save();
  // Deleted after the Save, so the file still holds "a" at this point and the restart must not
  // bring it back. Deleting a key that does not exist does nothing.
  Preferences::DeleteKey("a");
  Preferences::DeleteKey("never there");
  EXPECT_FALSE(Preferences::HasKey("a"));
  Restart();
  EXPECT_FALSE(Preferences::HasKey("a"));
  EXPECT_EQ(Preferences::GetInt("b", -1), 2);
  Preferences::DeleteAll();
  EXPECT_FALSE(Preferences::HasKey("b"));
  Restart();
  EXPECT_FALSE(Preferences::HasKey("b"));
  Preferences::SetInt("c", 3);
  EXPECT_EQ(Preferences::GetInt("c", -1), 3);
}

TEST_F(PreferencesTest, SaveWritesNowAndLeavesNoTemporaryFile) {
  Preferences::SetString("k", "v");
  EXPECT_FALSE(fs::exists(FilePath()));
  Preferences::Save();
  // Only prefs.json may be left in the folder. The second Save repeats the check for the case
  // where the file already exists and is replaced.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"prefs.json"});
  Preferences::SetString("k", "w");
  Preferences::Save();
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"prefs.json"});
  const std::optional<std::string> text = FileUtil::ReadString(FilePath());
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"w\""), std::string::npos);
}

TEST_F(PreferencesTest, ADamagedFileReadsAsEmptyAndIsKeptUntilSave) {
  // Cut off after "b", so the JSON is incomplete. Even "a", whose value is whole, is not
  // recovered.
  const std::string damaged = "{\"a\": 1, \"b\": ";
  FileUtil::WriteString(FilePath(), damaged);
  Restart();
  EXPECT_EQ(Preferences::GetInt("a", -1), -1);
  EXPECT_FALSE(Preferences::HasKey("a"));
  // Two reads since the restart give one warning, so the file is not parsed again on each call.
  EXPECT_EQ(log.Count(LogLevel::Warning, FilePath()), 1u);
  Restart();  // reading alone never writes
  EXPECT_EQ(Preferences::GetInt("a", -1), -1);
  Restart();
  EXPECT_EQ(FileUtil::ReadString(FilePath()), damaged);
  Preferences::SetInt("c", 3);
  // Setting a value does not touch the damaged file either. It is replaced only by the Save that
  // follows.
  EXPECT_EQ(FileUtil::ReadString(FilePath()), damaged);
  Preferences::Save();
  Restart();
  EXPECT_EQ(Preferences::GetInt("c", -1), 3);
}

TEST_F(PreferencesTest, DamagedFormsAreReadAsEmpty) {
  // An empty file, JSON whose root is not an object, text after a complete object, and bytes that
  // are not valid text. The fourth holds a readable "a", which must still not be used.
  const char* const forms[] = {"", "[1, 2]", "\"text\"", "{\"a\":1}garbage", "\xff\xfe{}"};
  for (const char* form : forms) {
    FileUtil::WriteString(FilePath(), form);
    // Cleared for each form, so the count of one below belongs to that form alone.
    log.Clear();
    Restart();
    EXPECT_FALSE(Preferences::HasKey("a")) << form;
    EXPECT_EQ(log.Count(LogLevel::Warning, FilePath()), 1u) << form;
  }
}

TEST_F(PreferencesTest, MembersOfAnUnknownKindAreSkipped) {
  // "big" is 2^32, above the int32 limit of 2147483647, and "huge" is beyond what a float can
  // hold. The five skipped members share a single warning, and "ok" is still read.
  FileUtil::WriteString(FilePath(), R"({"ok": 1, "bool": true, "big": 4294967296, "list": [1], "null": null, "huge": 1e300})");
  Restart();
  EXPECT_EQ(Preferences::GetInt("ok", -1), 1);
  for (const char* key : {"bool", "big", "list", "null", "huge"}) EXPECT_FALSE(Preferences::HasKey(key)) << key;
  EXPECT_EQ(log.Count(LogLevel::Warning, FilePath()), 1u);
}

TEST_F(PreferencesTest, ChangingTheDataFolderReloads) {
  qemo::test::TempFolder other("prefs_other");
  Preferences::SetInt("first", 1);
  // The switch writes "first" to the old folder before the new one is read, which is why it is
  // found again on return although Save was not called.
  Folders::SetDataFolder(other.path().string());
  EXPECT_FALSE(Preferences::HasKey("first"));
  Preferences::SetInt("second", 2);
  Folders::SetDataFolder(temp.path().string());
  EXPECT_EQ(Preferences::GetInt("first", -1), 1);
  EXPECT_FALSE(Preferences::HasKey("second"));
  Folders::SetDataFolder(other.path().string());
  EXPECT_EQ(Preferences::GetInt("second", -1), 2);
  // The local folder "other" is removed when this body ends, before the fixture's own members are
  // destroyed, so the runtime has to end here.
  runtime.reset();  // saves while the other folder still exists
}

TEST_F(PreferencesTest, NonFiniteFloatsAreRefused) {
  Preferences::SetFloat("f", 1.5f);
  // JSON has no form for NaN or infinity. A refused value logs an error and changes nothing, so
  // "f" keeps 1.5 and "g" is not created.
  Preferences::SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  Preferences::SetFloat("g", std::numeric_limits<float>::infinity());
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  Restart();
  EXPECT_EQ(Preferences::GetFloat("f", -1), 1.5f);
  EXPECT_FALSE(Preferences::HasKey("g"));
}

}  // namespace
}  // namespace qemo::engine
