/*
 * Tests Cache against real files, preferences, protected storage, a local HTTP server and a fake
 * network client. A key leads to a preference, to a file named by the key's MD5, to an image file
 * beside it with .jpg added, or to an entry in a memory group; the key "Tokens" goes to protected
 * storage instead. Restart() begins a new run, which separates what was stored from what was only
 * held in memory. Downloads finish on another thread but report in frames, so these tests step the
 * runtime until the final report. CacheRequestTest adds a connected client and checks how server
 * answers are kept and replayed.
 */
#include "services/cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/folders.h"
#include "engine/platform/preferences.h"
#include "engine/platform/protected_storage.h"
#include "engine/resources/image_codec.h"
#include "engine/runtime/application.h"
#include "net/session/network_controller.h"
#include "net/session/network_state.h"
#include "store/loom.h"
#include "store/store.h"
#include "support/data_folder_test.h"
#include "support/fake_pomelo_client.h"
#include "support/step_until.h"
#include "support/test_http_server.h"

namespace qemo {

// Stands outside the unnamed namespace because the specialisation of EnumNames that uses it has to
// be in the template's own namespace.
enum class Fruit { Apple, Pear, Plum };
template <>
struct EnumNames<Fruit> {
  // These names are the stored form: saving Fruit::Plum writes "Plum", and reading looks for
  // exactly the same spelling.
  static constexpr std::array names{std::pair{Fruit::Apple, "Apple"}, std::pair{Fruit::Pear, "Pear"},
                                    std::pair{Fruit::Plum, "Plum"}};
};

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::Preferences;
using engine::ProtectedStorage;
using engine::test::TestHttpServer;

// Binary mode keeps line endings as they are on disk. A missing file reads as an empty string, so
// a test that cares about the difference has to check for existence itself.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plants files that Cache did not write, creating the folders above them and replacing older
// content. The temporary stream closes at the end of the statement, so the file is complete on
// return.
void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Lists one level only, in no particular order. The check for existence matters because
// directory_iterator throws on a missing folder, which here simply counts as empty.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// Makes a real JPEG as a response body. The casts keep the low 8 bits: a width of 6 reaches 5 * 40
// = 200 and a height of 4 reaches 3 * 60 = 180, while x = 7 would give 280 and wrap to 24.
std::string JpegOf(int width, int height) {
  engine::Texture texture(width, height, engine::TextureFormat::RGB24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) texture.SetPixel(x, y, {static_cast<uint8_t>(x * 40), 90, static_cast<uint8_t>(y * 60)});
  }
  const auto bytes = engine::EncodeJpeg(texture, 90);
  return {bytes.begin(), bytes.end()};
}

// A fresh data folder and a cache folder of its own per test.
class CacheTest : public engine::test::DataFolderTest {
 protected:
  // The base class is built first, so temp can be used for the path. The folder has to be set
  // before the test first uses Cache, which reads it once per run.
  CacheTest() : DataFolderTest("cache"), cacheFolder(temp.path() / "cache") {
    engine::Folders::SetCacheFolder(cacheFolder.string());
  }
  ~CacheTest() override {
    // Ends the run while its cache folder is still set. The folder and the platform are settings
    // of the whole process, so they are put back afterwards for later tests.
    runtime.reset();
    engine::Folders::SetCacheFolder("");
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  }

  // Frames of the manual clock until the condition holds; false after 5 s of real time
  // (downloads finish on a real thread).
  bool StepUntil(const std::function<bool()>& condition) { return test::StepUntil(*runtime, condition); }

  // Every report of one download, with the state it had and the frame it came in.
  struct Reports {
    // The reports of one download repeat the same record, so these pointers can't show what an
    // earlier report looked like.
    std::vector<OperationPtr> all;
    // Copied when the report arrives, because the shared record's state moves on afterwards.
    std::vector<OperationState> states;
    std::vector<int64_t> frames;
    // Null until the latest report is Successful or Errored. Canceled doesn't count as an end
    // here, so waiting for it would run into the time limit.
    OperationPtr Final() const {
      return states.empty() || (states.back() != OperationState::Successful && states.back() != OperationState::Errored)
                 ? nullptr
                 : all.back();
    }
  };
  // The callback refers to the given Reports and to this fixture, so both must live until the
  // download has ended.
  OperationCallback Into(Reports& reports) {
    return [this, &reports](const OperationPtr& operation) {
      // A fatal assertion leaves only this callback, not the test. It protects the State() call
      // below from a null operation.
      ASSERT_TRUE(operation) << "a report without its operation";
      reports.all.push_back(operation);
      reports.states.push_back(operation->State());
      reports.frames.push_back(runtime->FrameCount());
    };
  }
  // Runs one download to its end and returns the final record. If the time limit passes, the test
  // fails and the result is null, so callers check it before use.
  OperationPtr Download(const std::string& url, bool ignoreCache = false) {
    Reports reports;
    Cache::GetWww(url, Into(reports), ignoreCache);
    EXPECT_TRUE(StepUntil([&] { return reports.Final() != nullptr; })) << url;
    return reports.Final();
  }
  // The body of the download an operation carries; one without it fails the test.
  static std::string BodyOf(const OperationPtr& operation) {
    // Covers three cases in one go: no operation, a result of another type, and a result that
    // holds a null request. The pointer form of any_cast reports a wrong type as null instead of
    // throwing.
    const auto* download =
        operation ? std::any_cast<std::shared_ptr<engine::WebRequest>>(&operation->Result) : nullptr;
    if (!download || !*download) {
      ADD_FAILURE() << "no download in the result";
      return "";
    }
    return (*download)->Response().body;
  }

  fs::path cacheFolder;
};

// ---- Names and paths.

TEST_F(CacheTest, EachKeyHasTheUpperCaseMd5OfItsUtf8BytesAsFileName) {
  // "Tokens" and "tokens" get different names, so keys are case-sensitive. The Chinese key fixes
  // the UTF-8 encoding as the hash input, and the key with JSON in it has the form that
  // Cache::Request uses. Changing the names would orphan files already on disk.
  const struct {
    const char* key;
    const char* name;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"Tokens", "F6861770BDF2FB702A665F1B34E4F9ED"},
      {"tokens", "25D7186FE598A394919623186CA325E2"},
      {"lobby.handler.getProtos{\"v\":1}", "B4C910B2F9584A8E57C50258467F00A4"},
      {"头像", "4C50EEF3BDAF0B4164CE179E576F2B2D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cache::GetCachePath(c.key), cacheFolder.string() + "/" + c.name) << c.key;
    EXPECT_EQ(Cache::GetCachePath(c.key), Cache::GetCachePath(c.key));
  }
  EXPECT_EQ(Cache::DIRECTORY_PATH(), cacheFolder.string());
}

TEST_F(CacheTest, FileUrlsHaveAThirdSlashOnWindowsOnly) {
  // The path is that of the machine running the test and stays the same in all rows; only the
  // platform setting changes the prefix. A path that starts with a slash gives three slashes by
  // itself, whereas one with a drive letter needs the third from the prefix.
  const std::string path = Cache::GetCachePath("http://host/a.png");
  const struct {
    engine::RuntimePlatform platform;
    std::string url;
  } cases[] = {
      {engine::RuntimePlatform::Android, "file://" + path},       {engine::RuntimePlatform::IPhonePlayer, "file://" + path},
      {engine::RuntimePlatform::LinuxPlayer, "file://" + path},   {engine::RuntimePlatform::WindowsEditor, "file:///" + path},
      {engine::RuntimePlatform::WindowsPlayer, "file:///" + path}, {engine::RuntimePlatform::WSAPlayerARM, "file:///" + path},
  };
  for (const auto& c : cases) {
    engine::Application::SetPlatform(c.platform);
    EXPECT_EQ(Cache::GetCacheUrl("http://host/a.png"), c.url) << static_cast<int>(c.platform);
  }
}

TEST_F(CacheTest, TheCacheFolderIsReadAgainInTheNextRun) {
  EXPECT_EQ(Cache::DIRECTORY_PATH(), cacheFolder.string());
  const fs::path other = temp.path() / "other";
  // A change during the run has no effect, so one run never spreads its files over two folders.
  engine::Folders::SetCacheFolder(other.string());
  EXPECT_EQ(Cache::DIRECTORY_PATH(), cacheFolder.string());  // read once per run
  Restart();
  EXPECT_EQ(Cache::DIRECTORY_PATH(), other.string());
}

// ---- Preferences.

TEST_F(CacheTest, PreferencesKeepTheirFormsAcrossRuns) {
  Cache::SetString("s", "文字");
  Cache::SetInt("i", -7);
  // The largest 32-bit unsigned value doesn't fit a signed preference, so unsigned numbers are
  // stored as decimal text.
  Cache::SetUint("u", 4294967295u);
  Cache::SetFloat("f", 0.25f);
  Cache::SetBool("yes", true);
  Cache::SetBool("no", false);
  Cache::SetEnum("e", Fruit::Plum);
  Restart();
  // The stored forms other parts and older runs read.
  EXPECT_EQ(Preferences::GetString("u"), "4294967295");
  // The defaults in the checks differ from the stored values: 5 is neither 1 nor 0, so a lost
  // entry can't pass for a stored one.
  EXPECT_EQ(Preferences::GetInt("yes", 5), 1);
  EXPECT_EQ(Preferences::GetInt("no", 5), 0);
  EXPECT_EQ(Preferences::GetString("e"), "Plum");
  EXPECT_EQ(Cache::GetString("s"), "文字");
  EXPECT_EQ(Cache::GetInt("i"), -7);
  EXPECT_EQ(Cache::GetUint("u"), 4294967295u);
  EXPECT_EQ(Cache::GetFloat("f"), 0.25f);
  EXPECT_TRUE(Cache::GetBool("yes"));
  // The default is true here, so false can only come from the stored value.
  EXPECT_FALSE(Cache::GetBool("no", true));
  EXPECT_EQ(Cache::GetEnum("e", Fruit::Apple), Fruit::Plum);
}

TEST_F(CacheTest, MissingPreferencesGiveTheDefault) {
  EXPECT_EQ(Cache::GetString("none", "d"), "d");
  EXPECT_EQ(Cache::GetInt("none", 3), 3);
  // 4000000000 lies above the signed 32-bit maximum, so the default must not pass through a signed
  // integer either.
  EXPECT_EQ(Cache::GetUint("none", 4000000000u), 4000000000u);
  EXPECT_EQ(Cache::GetUint("none"), 0u);
  EXPECT_EQ(Cache::GetFloat("none", 1.5f), 1.5f);
  EXPECT_TRUE(Cache::GetBool("none", true));
  EXPECT_FALSE(Cache::GetBool("none", false));
  EXPECT_EQ(Cache::GetEnum("none", Fruit::Pear), Fruit::Pear);
  // A key that was never set is normal and leaves no warning, unlike stored text that can't be
  // read.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(CacheTest, AnyStoredIntegerButZeroReadsTrue) {
  const struct {
    int32_t stored;
    bool read;
  } cases[] = {{0, false}, {1, true}, {2, true}, {-1, true}};
  for (const auto& c : cases) {
    Preferences::SetInt("flag", c.stored);
    // The default is the opposite of the expected value, so a read that fell back to it would fail
    // the row.
    EXPECT_EQ(Cache::GetBool("flag", !c.read), c.read) << c.stored;
  }
}

TEST_F(CacheTest, StoredTextThatIsNoNumberOrNameGivesTheDefault) {
  // The whole text must be digits within range. 4294967296 is one more than the largest value and
  // must not wrap to 0; a sign, a leading space or trailing letters are refused too.
  const char* badNumbers[] = {"", "abc", "-1", "4294967296", "12x", " 12", "+5"};
  for (const char* text : badNumbers) {
    Preferences::SetString("u", text);
    EXPECT_EQ(Cache::GetUint("u", 9), 9u) << text;
  }
  // One warning for each bad text, the empty one included.
  EXPECT_EQ(log.Count(LogLevel::Warning, "no unsigned number"), std::size(badNumbers));
  // An integer preference under the same key is not converted, even though 12 would be a valid
  // value.
  Preferences::SetInt("u", 12);  // another kind
  EXPECT_EQ(Cache::GetUint("u", 9), 9u);

  // Names must match exactly, with the same case and no extra space. A number is no name either,
  // so "1" does not select the second fruit.
  const char* badNames[] = {"", "pear", "PEAR", "Pear ", "1"};
  for (const char* text : badNames) {
    Preferences::SetString("e", text);
    EXPECT_EQ(Cache::GetEnum("e", Fruit::Apple), Fruit::Apple) << text;
  }
}

// ---- Files.

TEST_F(CacheTest, JsonDocumentsAreTheirTextInTheKeysFile) {
  // Member "b" stands before "a" on purpose: the file and the object read back must keep the order
  // of insertion, not sort it.
  Cache::SetJsonObject("obj", ParseJsonObject(R"({"b":1,"a":[true,"x"]})"));
  Cache::SetJsonArray("arr", ParseJson(R"(["u1","u2"])").Array());
  EXPECT_EQ(ReadFile(Cache::GetCachePath("obj")), R"({"b":1,"a":[true,"x"]})");
  EXPECT_EQ(ReadFile(Cache::GetCachePath("arr")), R"(["u1","u2"])");
  // After this the documents can only come from their files.
  Restart();
  EXPECT_EQ(WriteJson(JsonValue(Cache::GetJsonObject("obj"))), R"({"b":1,"a":[true,"x"]})");
  EXPECT_EQ(WriteJson(JsonValue(Cache::GetJsonArray("arr"))), R"(["u1","u2"])");
  // Replaced whole.
  Cache::SetJsonObject("obj", MakeObject({{"c", 2}}));
  EXPECT_EQ(ReadFile(Cache::GetCachePath("obj")), R"({"c":2})");
}

TEST_F(CacheTest, UnreadableJsonFilesGiveTheDefault) {
  const auto objectDefault = MakeObject({{"default", true}});
  const auto arrayDefault = MakeArray({"default"});
  // A missing file and an empty one both give the default silently; other unreadable content
  // warns. Text after a complete object makes the whole file invalid, so its first part isn't
  // used.
  const struct {
    const char* content;  // null: no file
    const char* object;   // what GetJsonObject reads, null: the default
    const char* array;
    bool logged;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {"", nullptr, nullptr, false},
      {"{\"a\":", nullptr, nullptr, true},
      {"{\"a\":1} trailing", nullptr, nullptr, true},
      {"\xff\xfe", nullptr, nullptr, true},
      {"\"text\"", nullptr, nullptr, true},
      {"[1]", nullptr, "[1]", true},
      {"{\"a\":1}", "{\"a\":1}", nullptr, true},
  };
  for (const auto& c : cases) {
    // The content is part of the key, so each case has its own file and nothing is left over from
    // the row before.
    const std::string key = std::string("doc") + (c.content ? c.content : "(none)");
    if (c.content) WriteFile(Cache::GetCachePath(key), c.content);
    log.Clear();
    const auto object = Cache::GetJsonObject(key, objectDefault);
    // Both readers look at the same file, and logged is true if either of them warns. That's why
    // "[1]" is marked as logged though it reads well as an array: the object reader refuses it.
    const auto array = Cache::GetJsonArray(key, arrayDefault);
    if (c.object) {
      EXPECT_EQ(WriteJson(JsonValue(object)), c.object) << key;
    } else {
      EXPECT_EQ(object, objectDefault) << key;
    }
    if (c.array) {
      EXPECT_EQ(WriteJson(JsonValue(array)), c.array) << key;
    } else {
      EXPECT_EQ(array, arrayDefault) << key;
    }
    EXPECT_EQ(log.Count(LogLevel::Warning) > 0, c.logged) << key;
  }
}

TEST_F(CacheTest, BytesAndTextsAreWholeFiles) {
  // The zeros inside and at the end would be lost if the data were handled as a C string somewhere
  // on the way.
  const Bytes bytes{0, 1, 2, 255, 0};
  EXPECT_EQ(Cache::SaveBytes("b", bytes), Cache::GetCachePath("b"));
  EXPECT_EQ(Cache::LoadBytes("b"), bytes);
  EXPECT_EQ(Cache::LoadBytesWithPath(Cache::GetCachePath("b")), bytes);
  // No bytes: nothing written, no path, and an older file stays.
  EXPECT_EQ(Cache::SaveBytes("b", {}), std::nullopt);
  EXPECT_EQ(Cache::LoadBytes("b"), bytes);
  EXPECT_EQ(Cache::SaveBytes("empty", {}), std::nullopt);
  // Saving no bytes must not leave an empty file behind, which would make the key look stored.
  EXPECT_FALSE(fs::exists(Cache::GetCachePath("empty")));
  EXPECT_EQ(Cache::LoadBytes("missing"), std::nullopt);

  // The folders voice and a don't exist yet, so saving to a path has to create them.
  const std::string nested = (cacheFolder / "voice" / "a" / "m.amr").string();
  EXPECT_EQ(Cache::SaveBytesWithPath(nested, bytes), nested);
  EXPECT_EQ(Cache::LoadBytesWithPath(nested), bytes);

  Cache::SaveString("t", "中文 text");
  EXPECT_EQ(ReadFile(Cache::GetCachePath("t")), "中文 text");  // no byte-order mark
  EXPECT_EQ(Cache::LoadString("t"), "中文 text");
  EXPECT_EQ(Cache::LoadString("missing"), std::nullopt);
}

TEST_F(CacheTest, AnImageHasItsOwnFile) {
  engine::Texture texture(5, 3, engine::TextureFormat::RGBA32);
  texture.SetPixel(1, 1, {200, 10, 10, 255});
  const std::string path = Cache::SetJpg("ScreenShotForShare", texture);
  EXPECT_EQ(path, Cache::GetCachePath("ScreenShotForShare") + ".jpg");
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_TRUE(Cache::Contains("ScreenShotForShare"));
  // The picture lies beside the key's plain file, not in it, so the same key still has no bytes.
  EXPECT_EQ(Cache::LoadBytes("ScreenShotForShare"), std::nullopt);
  auto read = Cache::GetJpg("ScreenShotForShare");
  ASSERT_TRUE(read);
  // Only the size is compared, because JPEG is lossy and pixel values may shift.
  EXPECT_EQ(read->Width(), 5);
  EXPECT_EQ(read->Height(), 3);

  EXPECT_EQ(Cache::GetJpg("missing"), nullptr);
  WriteFile(Cache::GetCachePath("broken") + ".jpg", "no picture");
  EXPECT_EQ(Cache::GetJpg("broken"), nullptr);
  // Exactly one warning, from the damaged file; asking for the missing picture stays silent.
  EXPECT_EQ(log.Count(LogLevel::Warning, "does not decode"), 1u);
}

TEST_F(CacheTest, ContainsSeesPreferencesFilesAndImages) {
  const struct {
    const char* key;
    std::function<void(const std::string&)> store;
  } cases[] = {
      {"string pref", [](const std::string& k) { Cache::SetString(k, ""); }},
      {"int pref", [](const std::string& k) { Cache::SetInt(k, 0); }},
      {"direct pref", [](const std::string& k) { Preferences::SetFloat(k, 1); }},
      {"file", [](const std::string& k) { Cache::SaveString(k, "x"); }},
      {"json", [](const std::string& k) { Cache::SetJsonObject(k, MakeObject()); }},
      {"image", [](const std::string& k) { Cache::SetJpg(k, engine::Texture(2, 2, engine::TextureFormat::RGB24)); }},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Cache::Contains(c.key)) << c.key;
    c.store(c.key);
    EXPECT_TRUE(Cache::Contains(c.key)) << c.key;
    // Removing the key must undo each of these ways of storing, without the caller naming which
    // one was used.
    Cache::ClearCache(c.key);
    EXPECT_FALSE(Cache::Contains(c.key)) << c.key;
  }
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_F(CacheTest, ClearingOneKeyLeavesTheOthersAndMissingOnesAreNoError) {
  // One key can hold a preference, a file and an image at the same time, and clearing it has to
  // remove all three.
  Cache::SetInt("k", 1);
  Cache::SaveString("k", "file");
  Cache::SetJpg("k", engine::Texture(2, 2, engine::TextureFormat::RGB24));
  Cache::SetInt("other", 2);
  Cache::SaveString("other", "kept");
  Cache::ClearCache("k");
  // The second call finds nothing left, and "never" was not stored at all; both must pass without
  // a warning.
  Cache::ClearCache("k");
  Cache::ClearCache("never");
  EXPECT_FALSE(Preferences::HasKey("k"));
  EXPECT_FALSE(fs::exists(Cache::GetCachePath("k")));
  EXPECT_FALSE(fs::exists(Cache::GetCachePath("k") + ".jpg"));
  EXPECT_EQ(Cache::GetInt("other"), 2);
  EXPECT_EQ(Cache::LoadString("other"), "kept");
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_F(CacheTest, ClearingEverythingAlsoTakesSubfoldersDirectPreferencesAndCredentials) {
  Cache::SetString("AssetBundleManifestBundleName", "m");
  // Written past Cache on purpose: clearing everything takes the whole preference store, not just
  // the keys that Cache wrote itself.
  Preferences::SetInt("written.elsewhere", 4);
  Cache::SaveString("f", "x");
  Cache::SetJpg("i", engine::Texture(2, 2, engine::TextureFormat::RGB24));
  // Subfolders and files whose names are no hashes have to go as well.
  WriteFile(cacheFolder / "voice" / "2024" / "m.amr", "voice");
  Cache::SetJsonObject("Tokens", MakeObject({{"Guest", "tok"}}));
  // Makes sure there is something to delete, or the check for an empty folder below would prove
  // nothing.
  ASSERT_FALSE(Entries(cacheFolder).empty());

  Cache::ClearCache();
  EXPECT_TRUE(Entries(cacheFolder).empty());
  EXPECT_FALSE(Preferences::HasKey("AssetBundleManifestBundleName"));
  EXPECT_FALSE(Preferences::HasKey("written.elsewhere"));
  EXPECT_EQ(ProtectedStorage::Get("Tokens"), std::nullopt);
  EXPECT_FALSE(Cache::Contains("Tokens"));
  Restart();  // also gone for the next run
  EXPECT_FALSE(Preferences::HasKey("AssetBundleManifestBundleName"));
  Cache::ClearCache();  // nothing left: no error
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

// ---- The credential key.

TEST_F(CacheTest, TokensLiveInProtectedStorageOnlyAndAreNeverLogged) {
  // This key is treated apart from other JSON documents: the value goes to protected storage, and
  // no file appears in the cache folder.
  Cache::SetJsonObject("Tokens", MakeObject({{"Wechat", "secret-token-1"}}));
  EXPECT_TRUE(Entries(cacheFolder).empty());
  EXPECT_TRUE(ProtectedStorage::Get("Tokens").has_value());
  EXPECT_TRUE(Cache::Contains("Tokens"));
  // Shows that the protected value outlasts the run and is still found through the same call.
  Restart();
  EXPECT_EQ(WriteJson(JsonValue(Cache::GetJsonObject("Tokens"))), R"({"Wechat":"secret-token-1"})");
  // A damaged entry gives the default; the log does not quote it.
  ProtectedStorage::Put("Tokens", R"({"Wechat":"secret-token-2")");
  const auto fallback = MakeObject();
  EXPECT_EQ(Cache::GetJsonObject("Tokens", fallback), fallback);
  Cache::ClearCache("Tokens");
  EXPECT_EQ(ProtectedStorage::Get("Tokens"), std::nullopt);
  EXPECT_EQ(Cache::GetJsonObject("Tokens"), nullptr);
  // Searches all captured lines, those about the damaged entry included. Both test values contain
  // "secret", so one search covers them.
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
}

TEST_F(CacheTest, APlainTokensFileOfAnOlderClientMovesIntoProtectedStorage) {
  const std::string plain = Cache::GetCachePath("Tokens");
  WriteFile(plain, R"({"Guest":"secret-old"})");
  // The read itself performs the move: it returns the old value, stores the same text in protected
  // storage and deletes the plain file.
  EXPECT_EQ(WriteJson(JsonValue(Cache::GetJsonObject("Tokens"))), R"({"Guest":"secret-old"})");
  EXPECT_FALSE(fs::exists(plain));
  EXPECT_EQ(ProtectedStorage::Get("Tokens"), R"({"Guest":"secret-old"})");
  // The plain file is gone by now, so the second run must find the value in protected storage.
  Restart();
  EXPECT_EQ(WriteJson(JsonValue(Cache::GetJsonObject("Tokens"))), R"({"Guest":"secret-old"})");
  // A newer value replaces the protected one; no plain file comes back.
  Cache::SetJsonObject("Tokens", MakeObject({{"Guest", "secret-new"}}));
  EXPECT_EQ(WriteJson(JsonValue(Cache::GetJsonObject("Tokens"))), R"({"Guest":"secret-new"})");
  EXPECT_TRUE(Entries(cacheFolder).empty());
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
}

TEST_F(CacheTest, APlainTokensFileBesideAProtectedValueIsRemovedOnTheNextWrite) {
  Cache::SetJsonObject("Tokens", MakeObject({{"Guest", "a"}}));
  // The plain file appears after a protected value exists, so the two disagree. Reading must
  // prefer "a", and the next write has to remove the file, or the old credentials would stay on
  // disk.
  WriteFile(Cache::GetCachePath("Tokens"), R"({"Guest":"stale"})");
  EXPECT_EQ(WriteJson(JsonValue(Cache::GetJsonObject("Tokens"))), R"({"Guest":"a"})");  // protected wins
  Cache::SetJsonObject("Tokens", MakeObject({{"Guest", "b"}}));
  EXPECT_FALSE(fs::exists(Cache::GetCachePath("Tokens")));
}

// ---- Downloads.

TEST_F(CacheTest, ADownloadIsSavedOnceAndReadBackFromItsFile) {
  TestHttpServer server;
  server.Answer("/replay", {.body = "replay-bytes"});
  const std::string url = server.Url("/replay");

  auto first = Download(url);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->State(), OperationState::Successful);
  EXPECT_EQ(first->Progress, 1);
  EXPECT_EQ(BodyOf(first), "replay-bytes");
  EXPECT_EQ(Cache::LoadBytes(url), Bytes({'r', 'e', 'p', 'l', 'a', 'y', '-', 'b', 'y', 't', 'e', 's'}));
  EXPECT_TRUE(Cache::Contains(url));

  // The server's content changes, so getting the old bytes below proves that the second download
  // came from the file.
  server.Answer("/replay", {.body = "changed"});
  auto second = Download(url);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->State(), OperationState::Successful);
  EXPECT_EQ(BodyOf(second), "replay-bytes");
  const auto* replayed = std::any_cast<std::shared_ptr<engine::WebRequest>>(&second->Result);
  ASSERT_TRUE(replayed && *replayed);
  // A cached copy is read through a request as well, but to the file URL of the key, so callers
  // get the same kind of result in both cases.
  EXPECT_EQ((*replayed)->Url(), Cache::GetCacheUrl(url));
  EXPECT_EQ(server.Requests().size(), 1u);

  // Ignoring the cache fetches again and refreshes the saved copy.
  auto third = Download(url, true);
  ASSERT_TRUE(third);
  EXPECT_EQ(BodyOf(third), "changed");
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(Cache::LoadString(url), "changed");
}

TEST_F(CacheTest, EveryFrameOfADownloadGetsOneProcessingReportThenOneFinalReport) {
  TestHttpServer server;
  // The body is sent in four parts, so the download is still running when the first frames pass
  // and there are several Processing reports to check.
  server.Answer("/slow", {.body = std::string(3000, 'x'), .parts = 4});  // about 90 ms
  Reports reports;
  Cache::GetWww(server.Url("/slow"), Into(reports));
  // The first report comes inside the call.
  ASSERT_EQ(reports.all.size(), 1u);
  EXPECT_EQ(reports.states[0], OperationState::Processing);
  ASSERT_TRUE(StepUntil([&] { return reports.Final() != nullptr; }));
  // More frames after the end, so that a report sent after the final one would show up in the
  // checks below.
  for (int i = 0; i < 5; ++i) runtime->Step(0.01);

  ASSERT_GE(reports.all.size(), 3u);  // it ran over several frames
  // Stops before the last entry, which is the final report. Comparing each frame number with the
  // next one shows that no frame is skipped and none gets two reports.
  for (size_t i = 0; i + 1 < reports.all.size(); ++i) {
    EXPECT_EQ(reports.states[i], OperationState::Processing) << i;
    EXPECT_EQ(reports.all[i], reports.all.back());  // one record throughout
    EXPECT_EQ(reports.frames[i + 1], reports.frames[i] + 1) << i;
  }
  EXPECT_EQ(reports.states.back(), OperationState::Successful);
  EXPECT_EQ(BodyOf(reports.Final()), std::string(3000, 'x'));
}

TEST_F(CacheTest, AnErrorStatusIsAFailedDownloadAndKeepsAnEarlierCopy) {
  TestHttpServer server;
  // The border lies between 399 and 400: statuses from 400 on fail, and a failed download stores
  // nothing.
  const struct {
    int status;
    OperationState state;
  } cases[] = {{200, OperationState::Successful}, {201, OperationState::Successful}, {399, OperationState::Successful},
               {400, OperationState::Errored},    {404, OperationState::Errored},    {500, OperationState::Errored},
               {503, OperationState::Errored}};
  for (const auto& c : cases) {
    const std::string path = "/status" + std::to_string(c.status);
    server.Answer(path, {.status = c.status, .body = "body of " + std::to_string(c.status)});
    auto result = Download(server.Url(path));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->State(), c.state) << c.status;
    EXPECT_EQ(Cache::Contains(server.Url(path)), c.state == OperationState::Successful) << c.status;
  }
  EXPECT_EQ(log.Count(LogLevel::Warning, "HTTP status 404"), 1u);

  // A refresh that fails leaves the saved copy.
  server.Answer("/kept", {.body = "good"});
  Download(server.Url("/kept"));
  // The saved body must survive: an error page must not overwrite it, and the failed refresh must
  // not delete it.
  server.Answer("/kept", {.status = 500, .body = "error page"});
  const OperationPtr refresh = Download(server.Url("/kept"), true);
  ASSERT_TRUE(refresh);
  EXPECT_EQ(refresh->State(), OperationState::Errored);
  EXPECT_EQ(Cache::LoadString(server.Url("/kept")), "good");
}

// The key counts as cached because of its preference or image, so the download goes to the key's
// plain file, which doesn't exist. It ends as Errored without asking the server. The query part
// only gives each case a key of its own.
TEST_F(CacheTest, AKeyCachedOnlyAsPreferenceOrImageReadsAMissingFileAndFails) {
  TestHttpServer server;
  server.Answer("/r", {.body = "never fetched"});
  const struct {
    const char* path;
    std::function<void(const std::string&)> store;
  } cases[] = {
      {"/r?pref", [](const std::string& url) { Cache::SetString(url, "downloaded"); }},
      {"/r?image", [](const std::string& url) { Cache::SetJpg(url, engine::Texture(2, 2, engine::TextureFormat::RGB24)); }},
  };
  for (const auto& c : cases) {
    const std::string url = server.Url(c.path);
    c.store(url);
    auto result = Download(url);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->State(), OperationState::Errored) << c.path;
    EXPECT_FALSE(fs::exists(Cache::GetCachePath(url))) << c.path;
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(CacheTest, ADownloadWithoutUrlOrCallbackDoesNothing) {
  TestHttpServer server;
  int calls = 0;
  Cache::GetWww("", [&](const OperationPtr&) { ++calls; });
  Cache::GetWww(server.Url("/x"), nullptr);
  Cache::GetWwwTexture(server.Url("/x"), nullptr, "group");
  // Each frame also waits a millisecond of real time, so a request started by mistake would have a
  // chance to reach the server and be counted.
  for (int i = 0; i < 20; ++i) {
    runtime->Step(0.01);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(server.Requests().empty());
}

// ---- Pictures.

TEST_F(CacheTest, APictureIsKeptInItsMemoryGroupAndThenDeliveredAtOnce) {
  TestHttpServer server;
  server.Answer("/avatar.jpg", {.body = JpegOf(6, 4)});
  const std::string url = server.Url("/avatar.jpg");
  // Only the first row needs the server; the later ones decode the saved file. An empty group name
  // keeps nothing in memory, and "players" and "records" are filled separately.
  const struct {
    const char* memoryKey;
    bool mipmap;
  } cases[] = {{"", false}, {"", true}, {"players", false}, {"records", true}};
  for (const auto& c : cases) {
    Reports first;
    Cache::GetWwwTexture(url, Into(first), c.memoryKey, c.mipmap);
    ASSERT_TRUE(StepUntil([&] { return first.Final() != nullptr; })) << c.memoryKey;
    ASSERT_EQ(first.Final()->State(), OperationState::Successful) << c.memoryKey;
    // The final result is the decoded picture rather than the request, so this cast would throw if
    // the download were passed on unchanged.
    auto texture = std::any_cast<engine::TexturePtr>(first.Final()->Result);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 6);
    EXPECT_EQ(texture->Height(), 4);
    // Earlier reports carry the download.
    EXPECT_EQ(first.states.front(), OperationState::Processing);

    Reports second;
    Cache::GetWwwTexture(url, Into(second), c.memoryKey, c.mipmap);
    const bool kept = *c.memoryKey != '\0';
    EXPECT_EQ(Cache::ContainsMemoryResult(c.memoryKey, url), kept);
    EXPECT_EQ(Cache::GetMemoryResult(c.memoryKey, url).has_value(), kept);
    if (kept) {
      ASSERT_EQ(second.all.size(), 1u) << c.memoryKey;  // before the call returned
      EXPECT_EQ(second.all[0]->State(), OperationState::Successful);
      // The kept texture itself is delivered, not a second decoding of the same picture. Without a
      // group the next call decodes again and gives another texture.
      EXPECT_EQ(std::any_cast<engine::TexturePtr>(second.all[0]->Result), texture);
    } else {
      ASSERT_TRUE(StepUntil([&] { return second.Final() != nullptr; }));  // decoded anew
      EXPECT_NE(std::any_cast<engine::TexturePtr>(second.Final()->Result), texture);
    }
  }
  EXPECT_EQ(server.Requests().size(), 1u);  // later calls read the saved file
}

TEST_F(CacheTest, APictureThatDoesNotDecodeFailsAndIsDownloadedAgainNextTime) {
  TestHttpServer server;
  server.Answer("/bad.jpg", {.body = "<html>no picture</html>"});
  const std::string url = server.Url("/bad.jpg");
  // The server answers with success, so the body is saved before decoding fails. The saved file
  // has to be removed again, or the second attempt would read the same bad bytes for good; a
  // request count equal to the attempt number proves that it asks anew.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    Reports reports;
    Cache::GetWwwTexture(url, Into(reports), "players");
    ASSERT_TRUE(StepUntil([&] { return reports.Final() != nullptr; }));
    EXPECT_EQ(reports.Final()->State(), OperationState::Errored);
    EXPECT_FALSE(reports.Final()->Result.has_value());
    EXPECT_FALSE(Cache::Contains(url));
    EXPECT_FALSE(Cache::ContainsMemoryResult("players", url));
    EXPECT_EQ(server.Requests().size(), static_cast<size_t>(attempt));
  }
  // A failed download also ends Errored without a result.
  Reports missing;
  // No answer was set up for this path. The texture call must clear the result on this route too,
  // so callers never find a request where they expect a picture.
  Cache::GetWwwTexture(server.Url("/missing.jpg"), Into(missing), "players");
  ASSERT_TRUE(StepUntil([&] { return missing.Final() != nullptr; }));
  EXPECT_EQ(missing.Final()->State(), OperationState::Errored);
  EXPECT_FALSE(missing.Final()->Result.has_value());
}

TEST_F(CacheTest, MemoryGroups) {
  // A group holds values of mixed types; setting the same key again replaces the number with a
  // string. Group "h" has its own "a", which that leaves alone.
  Cache::SetMemoryResult("g", "a", 1);
  Cache::SetMemoryResult("g", "a", std::string("replaced"));
  Cache::SetMemoryResult("h", "a", 3);
  EXPECT_EQ(std::any_cast<std::string>(Cache::GetMemoryResult("g", "a")), "replaced");
  EXPECT_FALSE(Cache::GetMemoryResult("g", "b").has_value());
  EXPECT_FALSE(Cache::GetMemoryResult("none", "a").has_value());
  EXPECT_TRUE(Cache::ContainsMemoryResult("g", "a"));
  // An empty group or key is simply not contained. Clearing a group that was never made does
  // nothing, and clearing "g" doesn't touch "h".
  EXPECT_FALSE(Cache::ContainsMemoryResult("", "a"));
  EXPECT_FALSE(Cache::ContainsMemoryResult("g", ""));
  Cache::ClearMemory("g");
  Cache::ClearMemory("never made");
  EXPECT_FALSE(Cache::ContainsMemoryResult("g", "a"));
  EXPECT_TRUE(Cache::ContainsMemoryResult("h", "a"));
  Restart();  // a new run starts empty
  EXPECT_FALSE(Cache::ContainsMemoryResult("h", "a"));
}

// ---- Server answers.

class CacheRequestTest : public CacheTest {
 protected:
  // Brings the fake client to a usable connection in the required order: the factory before the
  // controller is made, the socket, the finished initialisation, connect and handshake, then a
  // frame to process them. The state set in the store at the end lets requests go out; with
  // Connecting in its place they stay pending.
  CacheRequestTest() {
    NetworkController::UseClientFactory([this] { return clients.Make(); });
    auto* controller = NetworkController::Instance();
    controller->Transport().ConnectSocket("127.0.0.1", 1, "t", [] {});
    EXPECT_TRUE(clients.Newest().WaitInitialised());
    clients.Newest().Connect();
    clients.Newest().AnswerHandshake();
    runtime->Step(0.1);
    Store::Root()->Set("network.state", static_cast<int32_t>(NetworkState::Connected));
  }
  // Runs before the base destructor. The run ends while clients still exists, and then the
  // factory, which captures this fixture, is removed. The base class resetting the runtime once
  // more does no harm.
  ~CacheRequestTest() override {
    runtime.reset();
    NetworkController::UseClientFactory({});
  }

  // A null request is how the callback learns that the answer came from the cache. The recorded
  // prefix makes that visible, as in "cached {"code":200}".
  NetworkRequest::RespondedCallback Record() {
    return [this](const NetworkRequestPtr& request, const JsonObjectPtr& answer) {
      answers.push_back((request ? "request " : "cached ") + WriteJson(JsonValue(answer)));
    };
  }
  test::FakePomeloClient& Client() { return clients.Newest(); }
  // Plays the server's answer to the sent request of that index.
  void Answer(size_t index, const char* answer) {
    // The frame stepped next gives the runtime the chance to pass the answer on before the caller
    // looks at the record.
    Client().Answer(index, ParseJsonObject(answer));
    runtime->Step(0.1);
  }

  test::FakeClients clients;
  std::vector<std::string> answers;
};

TEST_F(CacheRequestTest, AKeptAnswerComesAtOnceWithoutAskingTheServer) {
  const auto message = ParseJsonObject(R"({"v":1})");
  Cache::Request("lobby.handler.getProtos", message, Record(), false);
  ASSERT_EQ(Client().sent.size(), 1u);
  EXPECT_EQ(Client().sent[0].route, "lobby.handler.getProtos");
  EXPECT_EQ(Client().sent[0].message, message);
  EXPECT_TRUE(answers.empty());
  Answer(0, R"({"code":200,"protos":"p"})");
  EXPECT_EQ(answers, std::vector<std::string>{R"(request {"code":200,"protos":"p"})"});
  // The key is the route followed directly by the message as JSON text, and the file holds the
  // complete answer.
  EXPECT_EQ(ReadFile(Cache::GetCachePath(R"(lobby.handler.getProtos{"v":1})")), R"({"code":200,"protos":"p"})");

  answers.clear();
  // A new object with the same content finds the kept answer, so the content decides and not the
  // object. The answer is there before the call returns, and the login flag makes no difference to
  // it.
  Cache::Request("lobby.handler.getProtos", ParseJsonObject(R"({"v":1})"), Record(), true);
  EXPECT_EQ(answers, std::vector<std::string>{R"(cached {"code":200,"protos":"p"})"});
  EXPECT_EQ(Client().sent.size(), 1u);
}

TEST_F(CacheRequestTest, OnlyCode200IsKeptAndEveryAnswerIsPassedOn) {
  const struct {
    const char* answer;
    bool kept;
  } cases[] = {
      {R"({"code":200})", true}, {R"({"code":201,"version":3})", false}, {R"({"code":500})", false}, {R"({})", false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The index in the message gives each case its own key, so an answer kept for one row can't
    // serve another.
    const auto message = MakeObject({{"case", static_cast<int32_t>(i)}});
    answers.clear();
    Cache::Request("r", message, Record(), false);
    // Answers the request just sent, whose index is one below the number sent so far.
    Answer(Client().sent.size() - 1, cases[i].answer);
    EXPECT_EQ(answers, std::vector<std::string>{std::string("request ") + cases[i].answer});
    EXPECT_EQ(Cache::Contains("r" + WriteJson(JsonValue(message))), cases[i].kept) << cases[i].answer;
  }
  // Not kept: asked again.
  const size_t sent = Client().sent.size();
  // Repeats the message of the third case, whose answer had code 500. As that was not kept, one
  // more request must go out.
  Cache::Request("r", MakeObject({{"case", 2}}), Record(), false);
  EXPECT_EQ(Client().sent.size(), sent + 1);
}

TEST_F(CacheRequestTest, MembersInAnotherOrderMakeAnotherKey) {
  Cache::Request("r", ParseJsonObject(R"({"a":1,"b":2})"), Record(), false);
  Cache::Request("r", ParseJsonObject(R"({"b":2,"a":1})"), Record(), false);
  ASSERT_EQ(Client().sent.size(), 2u);
  // The two requests get different answers, so the check below can tell which kept answer belongs
  // to which member order.
  Answer(0, R"({"code":200,"n":1})");
  Answer(1, R"({"code":200,"n":2})");
  answers.clear();
  Cache::Request("r", ParseJsonObject(R"({"a":1,"b":2})"), Record(), false);
  Cache::Request("r", ParseJsonObject(R"({"b":2,"a":1})"), Record(), false);
  EXPECT_EQ(answers, (std::vector<std::string>{R"(cached {"code":200,"n":1})", R"(cached {"code":200,"n":2})"}));
  EXPECT_EQ(Client().sent.size(), 2u);
}

TEST_F(CacheRequestTest, TheRequestIsResentAndWaitsForLoginAndConnection) {
  // The client is connected here, so it is the login flag alone that holds this request back.
  Cache::Request("needs.login", MakeObject(), Record(), true);
  // With the connection state lowered, the next request has to wait even though it asks for no
  // login.
  Store::Root()->Set("network.state", static_cast<int32_t>(NetworkState::Connecting));
  Cache::Request("needs.connection", MakeObject(), Record(), false);
  const auto& pending = NetworkController::Instance()->PendingRequests();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_TRUE(pending[0]->LoginedOnly);
  EXPECT_FALSE(pending[1]->LoginedOnly);
  // These flags are set on both requests by Cache::Request itself, whichever login flag the caller
  // passes.
  for (const auto& request : pending) {
    EXPECT_TRUE(request->RetryWhenErrord) << request->Route;
    EXPECT_TRUE(request->ConnectedOnly) << request->Route;
  }
  EXPECT_TRUE(Client().sent.empty());
}

}  // namespace
}  // namespace qemo
