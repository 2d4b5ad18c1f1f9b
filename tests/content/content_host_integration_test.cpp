// testserver/'s content host: packed bundles served by path, its per-path knobs (status,
// stall, drop, trickle), refused escapes and the fetch record, seen through WebRequest.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/file_util.h"
#include "core/json.h"
#include "engine/platform/web_request.h"
#include "engine/resources/asset_bundle.h"
#include "engine/runtime/runtime.h"
#include "support/step_until.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

namespace qemo {
namespace {

namespace fs = std::filesystem;

// The platform folder followed by the bundle's name, scenes/big.
constexpr const char* kBundlePath = "Android/scenes/big";
// 262144 bytes, more than the largest byte mark in the knobs below (65536), so each drop or stall
// with a mark falls inside the body.
constexpr size_t kFillerSize = 256 * 1024;

// Bytes a zip cannot shrink, so the bundle is about as large as its asset.
std::string Filler(size_t size) {
  std::string bytes(size, '\0');
  // A fixed seed gives the same bytes in every run. It must not be zero, because shifts and xors
  // would keep a zero state at zero and the filler would compress to almost nothing.
  uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

// Packs a scene bundle with a large asset and one it depends on into <folder>/out; the
// folder <folder>/in (the sources) stays outside what is served.
std::string PackContent(const fs::path& folder) {
  const fs::path in = folder / "in";
  // The bundle's place in the output comes from its name and not from its source folder: in/big
  // ends up as Android/scenes/big. Asset paths are relative to the folder of bundle.json.
  FileUtil::WriteString((in / "big/bundle.json").string(), R"({"name":"scenes/big","dependencies":["atlas/common"],
      "assets":[{"name":"Big","kind":"scene","path":"Big.json"},{"name":"Filler","kind":"bytes","path":"filler.bin"}]})");
  FileUtil::WriteString((in / "big/Big.json").string(), R"({"roots":[{"name":"Big Root"}]})");
  FileUtil::WriteString((in / "big/filler.bin").string(), Filler(kFillerSize));
  FileUtil::WriteString((in / "common/bundle.json").string(),
                        R"({"name":"atlas/common","assets":[{"name":"Common","kind":"atlas","path":"Common.json"}]})");
  FileUtil::WriteString((in / "common/Common.json").string(), "{}");
  const fs::path out = folder / "out";
  // An empty string means that packing succeeded; otherwise the text shows up in the failure.
  EXPECT_EQ(test::TestServer::PackContent(in.string(), out.string()), "");
  // A link inside the content folder to the sources outside it.
  fs::create_directory_symlink(in, out / "Android" / "escape");
  return out.string();
}

struct Fetch {
  std::shared_ptr<engine::WebRequest> request;
  std::vector<uint64_t> progress;  // bytes received at each report
};

class ContentHostIntegrationTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the requests are ended while the runtime and the
  // server still exist.
  ~ContentHostIntegrationTest() override {
    // Stalled transfers are ended by the client, as a caller giving up would.
    for (auto& fetch : fetches_) fetch->request->Abort();
  }

  // Steps frames until the condition holds or a real-time limit passes.
  bool Until(const std::function<bool()>& condition, double realSeconds = 10) {
    return test::StepUntil(runtime, condition, realSeconds);
  }
  // Steps frames for that much real time.
  void Wait(double realSeconds) { Until([] { return false; }, realSeconds); }

  std::string Url(const std::string& path) const { return server.Url("content") + "/" + path; }
  const Fetch& Get(const std::string& path) {
    auto fetch = std::make_shared<Fetch>();
    // The callback holds a raw pointer to the Fetch, which stays valid because fetches_ keeps the
    // object for the fixture's lifetime.
    fetch->request = engine::WebRequest::Send(
        {.url = Url(path),
         .onProgress = [raw = fetch.get()](uint64_t received, uint64_t) { raw->progress.push_back(received); }});
    // The vector holds shared pointers, so references returned by Get and GetDone survive when
    // later fetches make it grow.
    fetches_.push_back(fetch);
    return *fetch;
  }
  const engine::WebResponse& GetDone(const std::string& path) {
    const Fetch& fetch = Get(path);
    EXPECT_TRUE(Until([&] { return fetch.request->Done(); })) << path;
    return fetch.request->Response();
  }
  void SetKnob(const std::string& json) { EXPECT_TRUE(server.SetContentKnob(json)) << json; }
  int Fetches(const std::string& path) const { return server.ContentFetches(path); }
  std::string FileBytes(const std::string& path) const {
    // A file that cannot be read gives an empty string, so a caller should rule that out before
    // comparing.
    auto bytes = FileUtil::ReadBytes((fs::path(content_) / path).string());
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }

  // The order of these members matters, as C++ initialises them as declared: the folder must exist
  // before PackContent fills it, and content_ must be set before the server is started with it.
  // Destruction runs the other way, so the server goes before its files.
  test::TempFolder folder_{"content_host"};
  std::string content_ = PackContent(folder_.path());
  test::TestServer server{{"--content", content_}};
  engine::Runtime runtime;

 private:
  std::vector<std::shared_ptr<Fetch>> fetches_;
};

TEST_F(ContentHostIntegrationTest, ServesPackedBundlesAndRecordsEveryFetch) {
  // Android/Android has no source in PackContent above; the packing step adds it.
  for (const char* path : {kBundlePath, "Android/atlas/common", "Android/Android"}) {
    const engine::WebResponse& response = GetDone(path);
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(response.error, "") << path;
    const std::string file = FileBytes(path);
    ASSERT_FALSE(file.empty()) << path;
    // Compared inside EXPECT_TRUE, so that a mismatch prints the two sizes and not a quarter of a
    // megabyte of binary data.
    EXPECT_TRUE(response.body == file) << path << ": " << response.body.size() << " bytes, file " << file.size();
    std::string error;
    EXPECT_TRUE(engine::AssetBundle::LoadFromBytes(Bytes(response.body.begin(), response.body.end()), &error))
        << path << ": " << error;
  }
  EXPECT_EQ(Fetches(kBundlePath), 1);
  EXPECT_EQ(Fetches("Android/Android"), 1);
  EXPECT_EQ(Fetches("Android/scenes/absent"), 0);

  GetDone(kBundlePath);
  // The count grows with each fetch of the same path, and the other path keeps its own count.
  EXPECT_EQ(Fetches(kBundlePath), 2);
  EXPECT_EQ(Fetches("Android/atlas/common"), 1);

  auto cleared = server.Control("contentFetches", ParseJsonObject(R"({"clear":true})"));
  ASSERT_TRUE(cleared);
  EXPECT_EQ(Fetches(kBundlePath), 0);
}

// Knobs whose transfer ends by itself; each is set on the bundle path alone.
TEST_F(ContentHostIntegrationTest, KnobsShapeTheAnswer) {
  const std::string whole = FileBytes(kBundlePath);
  // Makes sure that the byte marks below really cut the bundle short: 40000 and 65536 both lie
  // under 262144.
  ASSERT_GT(whole.size(), kFillerSize);
  const struct {
    const char* name;
    const char* knob;
    int status;
    // Whether the transfer itself broke, which is separate from the status. A 500 is a complete
    // answer without an error, while a dropped transfer has status 200 and an error.
    bool failed;
    // The 11 in the status rows is the length of the body "status knob".
    size_t bytes;  // received in the end
    // A lower bound, as chunks may arrive together. In the last row 65536 bytes in chunks of 16384
    // make 4 chunks, of which at least 3 must be reported.
    size_t minReports;
  } cases[] = {
      {"status 500", R"({"status":500})", 500, false, 11, 1},
      {"status 404", R"({"status":404})", 404, false, 11, 1},
      {"drop after 40000", R"({"drop":{"afterBytes":40000}})", 200, true, 40000, 1},
      {"drop at once", R"({"drop":{"afterBytes":0}})", 200, true, 0, 0},
      {"trickle", R"({"trickle":{"bytesPerChunk":32768,"intervalMs":30}})", 200, false, whole.size(), 4},
      {"trickle, then drop", R"({"trickle":{"bytesPerChunk":16384,"intervalMs":20},"drop":{"afterBytes":65536}})",
       200, true, 65536, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JsonObjectPtr knob = ParseJsonObject(c.knob);
    // The path has a leading slash here and none in the stall test; the host matches the bundle
    // either way.
    knob->Set("path", JsonValue(std::string("/") + kBundlePath));
    // A new knob replaces the former one on the same path: the plain trickle row gets the whole
    // body although a drop was set just before it.
    SetKnob(WriteJson(JsonValue(knob)));
    const Fetch& fetch = Get(kBundlePath);
    ASSERT_TRUE(Until([&] { return fetch.request->Done(); }));
    const engine::WebResponse& response = fetch.request->Response();
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(!response.error.empty(), c.failed) << response.error;
    EXPECT_EQ(fetch.request->BytesReceived(), c.bytes);
    EXPECT_GE(fetch.progress.size(), c.minReports);
    if (c.status == 200 && !c.failed) { EXPECT_TRUE(response.body == whole); }
    if (c.status != 200) { EXPECT_EQ(response.body, "status knob"); }
    // Other paths are not touched by the knob.
    EXPECT_EQ(GetDone("Android/atlas/common").status, 200);
  }

  // Without the clear, the drop of the last row would still apply to the next fetch.
  auto cleared = server.Control("contentClear", ParseJsonObject(R"({"path":"Android/scenes/big"})"));
  ASSERT_TRUE(cleared);
  const engine::WebResponse& response = GetDone(kBundlePath);
  EXPECT_EQ(response.status, 200);
  EXPECT_TRUE(response.body == whole);
}

// A stalled transfer stays open with its progress frozen until the client gives up.
TEST_F(ContentHostIntegrationTest, AStallFreezesTheTransfer) {
  const struct {
    const char* knob;
    uint64_t bytes;
  } cases[] = {
      {R"({"path":"Android/scenes/big","stall":"start"})", 0},  // not even headers
      {R"({"path":"Android/scenes/big","stall":{"afterBytes":0}})", 0},
      {R"({"path":"Android/scenes/big","stall":{"afterBytes":50000}})", 50000},
      {R"({"path":"Android/scenes/big","trickle":{"bytesPerChunk":10000,"intervalMs":10},"stall":{"afterBytes":30000}})",
       30000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.knob);
    SetKnob(c.knob);
    const Fetch& fetch = Get(kBundlePath);
    if (c.bytes > 0) { EXPECT_TRUE(Until([&] { return fetch.request->BytesReceived() == c.bytes; }, 5)); }
    // Long enough for a transfer that was not stalled to go on: at 10000 bytes every 10 ms the
    // trickle row would send the whole bundle in under 0.3 s.
    Wait(0.5);
    EXPECT_FALSE(fetch.request->Done());
    EXPECT_EQ(fetch.request->BytesReceived(), c.bytes);
    // Once body bytes have come the headers have too, so the full size is known although the rest
    // never arrives.
    if (c.bytes > 0) { EXPECT_EQ(fetch.request->BytesTotal(), FileBytes(kBundlePath).size()); }
    fetch.request->Abort();
    EXPECT_EQ(fetch.request->Response().error, "aborted");
  }
  // One fetch for each of the four rows, so a transfer that never completes is counted as well.
  EXPECT_EQ(Fetches(kBundlePath), 4);
}

TEST_F(ContentHostIntegrationTest, PathsThatLeaveTheFolderAreRefused) {
  // Shows that the escape has a real target, so that its 404 below means a refusal and not an
  // absent file.
  ASSERT_TRUE(fs::exists(folder_.path() / "in/big/bundle.json"));
  // Each of these names a file that exists, inside the folder or outside it.
  for (const char* path : {
           "%2e%2e/in/big/bundle.json",
           "Android/%2e%2e/Android/scenes/big",
           "Android/%2e/scenes/big",
           "Android//scenes/big",
           "Android%5Cscenes/big",
           "Android/escape/big/bundle.json",
           "%2Fetc/passwd",
           "Android/scenes/big%00",
       }) {
    // In the encoded names %2e is a dot, %5C a backslash, %2F a slash and %00 a null byte.
    const engine::WebResponse& response = GetDone(path);
    EXPECT_EQ(response.status, 404) << path;
    // Checked along with the status, so that file content sent under a 404 would be caught.
    EXPECT_TRUE(response.body == "not found") << path << ": " << response.body.size() << " bytes";
  }
  EXPECT_EQ(GetDone("Android/scenes").status, 404);  // a folder
  EXPECT_EQ(GetDone("Android/scenes/absent").status, 404);
  EXPECT_EQ(GetDone(kBundlePath).status, 200);
}

TEST_F(ContentHostIntegrationTest, BadKnobsAreRefusedWithAReason) {
  // Each knob breaks one rule: no path, a status of 42, an unknown stall word, a negative byte
  // count, an empty chunk, and a stall combined with a drop.
  for (const char* knob : {
           R"({"status":500})",
           R"({"path":"Android/scenes/big","status":42})",
           R"({"path":"Android/scenes/big","stall":"later"})",
           R"({"path":"Android/scenes/big","drop":{"afterBytes":-1}})",
           R"({"path":"Android/scenes/big","trickle":{"bytesPerChunk":0,"intervalMs":10}})",
           R"({"path":"Android/scenes/big","stall":"start","drop":{"afterBytes":1}})",
       }) {
    auto answer = server.Control("contentKnob", ParseJsonObject(knob));
    // The control call itself succeeds; the refusal is in its answer, as ok false with an error
    // text.
    ASSERT_TRUE(answer) << knob;
    EXPECT_EQ(answer->Get("ok"), JsonValue(false)) << knob;
    EXPECT_TRUE(answer->Get("error").IsString()) << knob;
  }
  // A refused knob leaves nothing behind on the path.
  EXPECT_EQ(GetDone(kBundlePath).status, 200);
}

}  // namespace
}  // namespace qemo
