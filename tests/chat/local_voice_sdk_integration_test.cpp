// The voice stand-in against testserver/'s voice routes: a recording becomes a real file
// of its length, is posted to the upload address of the server configuration and fetched
// back by the address the server answered; playback lasts the file's length; the server's
// knobs and the stand-in's own failures and bounds reach the answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "chat/local_voice_sdk.h"
#include "content/resource_keys.h"
#include "core/file_util.h"
#include "core/json.h"
#include "core/json_util.h"
#include "store/loom.h"
#include "store/store.h"
#include "support/data_folder_test.h"
#include "support/step_until.h"
#include "support/test_server.h"

namespace qemo::test {
namespace {

// One answer as it came: its result, message and value (address, text or milliseconds).
struct Got {
  std::optional<int32_t> result;
  std::string message;
  std::string value;
};

class LocalVoiceSdkIntegrationTest : public engine::test::DataFolderTest {
 protected:
  LocalVoiceSdkIntegrationTest()
      : DataFolderTest("local_voice"), server({"--files", (temp.path() / "served").string()}) {
    Loom::Instantiate();
    Store::Root()->Set(ResourceKeys::VOICE_UPLOAD_URL_PATH, server.Url("http") + "/voice/upload");
    sdk = std::make_shared<LocalVoiceSdk>();
    EXPECT_EQ(sdk->Init(0, 1400108, Folder(), false, false), 0);
  }

  std::string Folder() const { return (temp.path() / "cache" / "Speeches").string(); }
  bool LogIn() {
    Got got;
    sdk->Login(R"({"nickname":"n","uid":"7"})", "qemo", {"0x001", "0x002"}, 0,
               [&](int32_t r, const std::string& m) { got = {r, m, ""}; });
    return got.result == 0;
  }
  // Records `seconds` of the manual clock into name; the stop and upload answers.
  std::pair<Got, Got> Record(const std::string& name, double seconds) {
    Got stop;
    Got upload;
    EXPECT_EQ(sdk->StartRecord(Folder() + "/" + name, 2, name), 0);
    runtime->Step(seconds);
    sdk->StopRecord(
        [&](int32_t r, const std::string& m, int64_t ms, const std::string& extra) {
          stop = {r, m, std::to_string(ms) + " " + extra};
        },
        [&](int32_t r, const std::string& m, const std::string& url) { upload = {r, m, url}; },
        [](int32_t, const std::string&, const std::string&) {});
    EXPECT_TRUE(StepUntil(*runtime, [&] { return upload.result.has_value(); }));
    return {stop, upload};
  }
  Got Fetch(const std::string& url, const std::string& path) {
    Got got;
    sdk->Download(url, path, "id", [&](int32_t r, const std::string& m) { got = {r, m, ""}; });
    EXPECT_TRUE(StepUntil(*runtime, [&] { return got.result.has_value(); }));
    return got;
  }

  TestServer server;
  std::shared_ptr<LocalVoiceSdk> sdk;
};

TEST_F(LocalVoiceSdkIntegrationTest, ARecordingIsARealFileOfItsLengthThatTheServerKeepsAndServesBack) {
  ASSERT_TRUE(LogIn());
  const auto [stop, upload] = Record("7_1.amr", 2.0);
  EXPECT_EQ(stop.result, 0);
  EXPECT_EQ(stop.value, "2000 7_1.amr");
  ASSERT_EQ(upload.result, 0) << upload.message;
  EXPECT_EQ(upload.value, server.Url("http") + "/voice/7_1.amr");
  const std::optional<std::string> recorded = FileUtil::ReadString(Folder() + "/7_1.amr");
  ASSERT_TRUE(recorded);
  EXPECT_EQ(LocalVoiceSdk::AmrSeconds(*recorded), 2.0);

  const std::string fetched = (temp.path() / "cache" / "Speeches" / "copy.amr").string();
  EXPECT_EQ(Fetch(upload.value, fetched).result, 0);
  EXPECT_EQ(FileUtil::ReadString(fetched), recorded);
  EXPECT_EQ(WriteJson(JsonValue(server.Control("voiceFiles"))),
            R"({"ok":true,"uploads":["7_1.amr"],"fetches":{"7_1.amr":1}})");

  // Played by a timer of the file's length.
  std::optional<int32_t> finished;
  sdk->StartPlay(fetched, "", fetched, [&](int32_t r) { finished = r; });
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "LocalVoiceSdk: playing copy.amr for 2000 ms"), 1u);
  runtime->Step(1.875);
  EXPECT_FALSE(finished);
  runtime->Step(0.125);
  EXPECT_EQ(finished, 0);
  // A stopped playback gives no finish.
  finished.reset();
  sdk->StartPlay(fetched, "", fetched, [&](int32_t r) { finished = r; });
  sdk->StopPlay();
  runtime->Step(3);
  EXPECT_FALSE(finished);
}

TEST_F(LocalVoiceSdkIntegrationTest, FailuresOfTheServerAndOfTheStandInReachTheAnswers) {
  EXPECT_EQ(sdk->StartRecord(Folder() + "/x.amr", 2, "x.amr"), 1) << "not logged in";
  ASSERT_TRUE(LogIn());
  struct Case {
    const char* name;
    const char* knob;                         // for the server, or null
    std::optional<LocalVoiceSdk::Call> call;  // failed by the stand-in itself
    int32_t stop;                             // the answers' results: 0 or not
    int32_t upload;
    const char* url;  // the address's beginning when the upload worked
  };
  const Case cases[] = {
      {"the server fails", R"({"next":"upload","fault":"fail"})", std::nullopt, 0, 1, nullptr},
      {"the server drops", R"({"next":"upload","fault":"drop"})", std::nullopt, 0, 1, nullptr},
      {"a non-http address", R"({"next":"upload","fault":"nonHttp"})", std::nullopt, 0, 0, "ftp://"},
      {"the stop fails", nullptr, LocalVoiceSdk::Call::StopRecord, 1, 1, nullptr},
      {"the upload fails", nullptr, LocalVoiceSdk::Call::Upload, 0, 1, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.knob) server.Control("voiceKnob", ParseJsonObject(c.knob));
    if (c.call) sdk->FailNext(*c.call);
    const auto [stop, upload] = Record("7_" + std::to_string(++n) + ".amr", 1.0);
    EXPECT_EQ(stop.result != 0, c.stop != 0);
    EXPECT_EQ(upload.result != 0, c.upload != 0) << upload.message;
    if (c.url) {
      EXPECT_EQ(upload.value.rfind(c.url, 0), 0u) << upload.value;
    }
  }

  // A recording held past the bound keeps ten seconds.
  const auto [stop, upload] = Record("long.amr", 12.5);
  EXPECT_EQ(stop.value, "10000 long.amr");
  EXPECT_EQ(LocalVoiceSdk::AmrSeconds(FileUtil::ReadString(Folder() + "/long.amr").value_or("")), 10.0);

  // Fetches that keep nothing: a broken answer, a missing file, a file over 1 MiB (from the
  // server's file host), a local file's address.
  server.Control("voiceKnob", ParseJsonObject(R"({"next":"download","fault":"drop"})"));
  EXPECT_NE(Fetch(upload.value, Folder() + "/a.amr").result, 0);
  EXPECT_NE(Fetch(server.Url("http") + "/voice/none.amr", Folder() + "/b.amr").result, 0);
  std::filesystem::create_directories(temp.path() / "served");
  std::ofstream((temp.path() / "served" / "big.amr").string(), std::ios::binary)
      << LocalVoiceSdk::SilentAmr(1) << std::string(LocalVoiceSdk::MAX_FILE_BYTES, 'x');
  EXPECT_NE(Fetch(server.Url("http") + "/files/big.amr", Folder() + "/c.amr").result, 0);
  EXPECT_NE(Fetch("file://" + (temp.path() / "served" / "big.amr").string(), Folder() + "/d.amr").result, 0);
  for (const char* name : {"a.amr", "b.amr", "c.amr", "d.amr"}) {
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/" + name)) << name;
  }

  // What is no AMR file, or lasts over ten seconds, fails to play at once.
  std::optional<int32_t> finished;
  FileUtil::WriteString(Folder() + "/text.amr", "hello");
  sdk->StartPlay(Folder() + "/text.amr", "", "", [&](int32_t r) { finished = r; });
  EXPECT_EQ(finished, 1);
  finished.reset();
  FileUtil::WriteString(Folder() + "/eleven.amr", LocalVoiceSdk::SilentAmr(11));
  sdk->StartPlay(Folder() + "/eleven.amr", "", "", [&](int32_t r) { finished = r; });
  EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace qemo::test
