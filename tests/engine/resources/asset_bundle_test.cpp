/*
 * Checks how AssetBundle reads a zip archive through its index: direct reads, loads that complete
 * on a later frame, unloading, and refusal of malformed input. Well-formed bundles come from
 * SampleBundle, while Zip wraps a handwritten index so that it can disagree with the files beside
 * it. Failing calls return an empty result and put a reason in the error string, and the tests
 * look for a fragment of that reason. The asynchronous tests need a live Runtime, since stepping
 * it is what completes their requests.
 */
#include "engine/resources/asset_bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/bundle_writer.h"
#include "engine/runtime/runtime.h"
#include "support/temp_folder.h"

namespace qemo::engine {
namespace {

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Two of the four assets are scenes, so SceneNames has something to leave out. The blob holds 0
// and 255 to show that binary content comes through unchanged.
Bytes SampleBundle() {
  BundleWriter writer("scenes/init");
  writer.AddAsset("Init", AssetKind::Scene, "scenes/Init.json", B(R"({"name":"Init"})"));
  writer.AddAsset("LoginWindow", AssetKind::Template, "windows/login.json", B(R"({"name":"Login"})"));
  writer.AddAsset("Second", AssetKind::Scene, "scenes/Second.json", B("{}"));
  writer.AddAsset("blob", AssetKind::Bytes, "blob.bin", Bytes{0, 1, 2, 255});
  return writer.Write();
}

TEST(AssetBundleTest, LoadsFromBytesWithItsIndex) {
  std::string error;
  auto bundle = AssetBundle::LoadFromBytes(SampleBundle(), &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->Name(), "scenes/init");
  EXPECT_EQ(bundle->AllAssetNames(), (std::vector<std::string>{"Init", "LoginWindow", "Second", "blob"}));
  EXPECT_EQ(bundle->SceneNames(), (std::vector<std::string>{"Init", "Second"}));
  EXPECT_TRUE(bundle->Contains("LoginWindow"));
  EXPECT_FALSE(bundle->Contains("windows/login.json"));  // by asset name, not path
  EXPECT_EQ(bundle->ReadAsset("blob"), (Bytes{0, 1, 2, 255}));
  EXPECT_EQ(bundle->ReadAsset("Init"), B(R"({"name":"Init"})"));
  // A failed read names the asset that was asked for, which the next check relies on.
  EXPECT_FALSE(bundle->ReadAsset("missing", &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(AssetBundleTest, LoadsFromFile) {
  test::TempFolder folder("asset_bundle");
  const std::string path = (folder.path() / "init.bundle").string();
  FileUtil::WriteBytes(path, SampleBundle());
  std::string error;
  auto bundle = AssetBundle::LoadFromFile(path, &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->ReadAsset("blob"), (Bytes{0, 1, 2, 255}));

  EXPECT_FALSE(AssetBundle::LoadFromFile((folder.path() / "absent").string(), &error));
  EXPECT_NE(error.find("absent"), std::string::npos);
}

TEST(AssetBundleTest, AsyncLoadFinishesOnALaterFrame) {
  Runtime runtime;
  auto bundle = AssetBundle::LoadFromBytes(SampleBundle(), nullptr);
  ASSERT_TRUE(bundle);
  auto request = bundle->LoadAssetAsync("Init", AssetKind::Scene);
  // The asset exists but is stored as a scene, so asking for a texture must fail, with an error
  // that mentions the stored kind.
  auto wrongKind = bundle->LoadAssetAsync("Init", AssetKind::Texture);
  auto missing = bundle->LoadAssetAsync("nothing", AssetKind::Scene);
  // Nothing completes inside the call itself; the result arrives only once a frame has run.
  EXPECT_FALSE(request->Done());
  EXPECT_EQ(request->Progress(), 0.0);
  runtime.Step(0.1);
  ASSERT_TRUE(request->Done());
  EXPECT_EQ(request->Progress(), 1.0);
  EXPECT_EQ(request->Result(), B(R"({"name":"Init"})"));
  EXPECT_EQ(request->Error(), "");
  // A failed request also ends as done, so a caller has to look at Result or Error to tell failure
  // from success.
  ASSERT_TRUE(wrongKind->Done());
  EXPECT_FALSE(wrongKind->Result());
  EXPECT_NE(wrongKind->Error().find("scene"), std::string::npos);
  ASSERT_TRUE(missing->Done());
  EXPECT_FALSE(missing->Result());
  EXPECT_FALSE(missing->Error().empty());
}

TEST(AssetBundleTest, AsyncLoadStartedInAFrameFinishesInTheNext) {
  Runtime runtime;
  auto bundle = AssetBundle::LoadFromBytes(SampleBundle(), nullptr);
  ASSERT_TRUE(bundle);
  std::shared_ptr<AssetBundleRequest> request;
  // The hook runs in both frames. Without the guard the second frame would replace the request
  // with a new, unfinished one.
  const int hook = runtime.AddFrameHook(FrameHook::PreUpdate, [&] {
    if (!request) request = bundle->LoadAssetAsync("blob", AssetKind::Bytes);
  });
  runtime.Step(0.1);
  ASSERT_TRUE(request);
  // The load began during this very frame, and the frame's end does not complete it.
  EXPECT_FALSE(request->Done());
  runtime.Step(0.1);
  EXPECT_TRUE(request->Done());
  EXPECT_TRUE(request->Result());
  // The hook captures bundle and request by reference, and both are destroyed before runtime, so
  // it is removed while they still exist.
  runtime.RemoveFrameHook(hook);
}

TEST(AssetBundleTest, UnloadRunsCallbacksOnceAndFailsLaterLoads) {
  Runtime runtime;
  auto bundle = AssetBundle::LoadFromBytes(SampleBundle(), nullptr);
  ASSERT_TRUE(bundle);
  // Started before Unload but not yet stepped, this request must end with the unloaded error and
  // not with data read earlier.
  auto pending = bundle->LoadAssetAsync("Init", AssetKind::Scene);
  std::vector<std::string> calls;
  bundle->OnUnload([&] { calls.push_back("first"); });
  bundle->OnUnload([&] { calls.push_back("second"); });
  bundle->Unload();
  // The second call must not run the callbacks again, so the list below holds each of them once,
  // in the order they were added.
  bundle->Unload();
  EXPECT_TRUE(bundle->IsUnloaded());
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  std::string error;
  EXPECT_FALSE(bundle->ReadAsset("Init", &error));
  EXPECT_NE(error.find("unloaded"), std::string::npos);
  runtime.Step(0.1);
  ASSERT_TRUE(pending->Done());
  EXPECT_FALSE(pending->Result());
  EXPECT_NE(pending->Error().find("unloaded"), std::string::npos);
}

// Puts the index in front of the given files without comparing the two, so a case can list a file
// that is absent or leave the index broken.
Bytes Zip(const std::string& index, std::vector<BundleWriter::File> files = {}) {
  files.insert(files.begin(), {AssetBundle::kIndexPath, B(index)});
  return BundleWriter::WriteZip(files);
}

TEST(AssetBundleTest, BadInputFailsWithAReason) {
  const std::string good = R"({"name":"b","assets":[{"name":"a","kind":"text","path":"a.txt"}]})";
  // The path is pasted into the JSON unescaped and also names the stored file, so a refused path
  // such as ../a.txt is not simply a missing file. The backslash case passes two backslashes,
  // which JSON decodes to one.
  auto withPath = [](const std::string& path) {
    return Zip(R"({"name":"b","assets":[{"name":"a","kind":"text","path":")" + path + R"("}]})", {{path, B("x")}});
  };
  Bytes truncated = Zip(good, {{"a.txt", B("some text")}});
  // A zip archive keeps its central directory at the end, so cutting off the second half removes
  // what a reader needs to open it.
  truncated.resize(truncated.size() / 2);
  struct Case {
    const char* label;
    Bytes bytes;
    const char* reason;
  };
  // Each reason is a fragment of the expected message. The oversized cases are one byte above
  // kMaxEntrySize, once for a listed file and once for the index, since the limit holds for both.
  const std::vector<Case> cases = {
      {"empty", {}, "not a zip"},
      {"not a zip", B("PK\x03\x04 surely not a zip archive"), "not a zip"},
      {"truncated", truncated, "not a zip"},
      {"no index", BundleWriter::WriteZip({{"a.txt", B("x")}}), "no index"},
      {"index not JSON", Zip("{\"name\":"), "not a JSON object"},
      {"index an array", Zip("[]"), "not a JSON object"},
      {"no name", Zip(R"({"assets":[]})"), "\"name\""},
      {"no assets", Zip(R"({"name":"b"})"), "\"assets\""},
      {"entry not an object", Zip(R"({"name":"b","assets":[3]})"), "needs"},
      {"unknown kind",
       Zip(R"({"name":"b","assets":[{"name":"a","kind":"movie","path":"a.txt"}]})", {{"a.txt", B("x")}}),
       "unknown kind"},
      {"missing file", Zip(good), "missing file"},
      {"duplicate name",
       Zip(R"({"name":"b","assets":[{"name":"a","kind":"text","path":"a.txt"},{"name":"a","kind":"text","path":"a.txt"}]})",
           {{"a.txt", B("x")}}),
       "repeats"},
      {"parent path", withPath("../a.txt"), "unsafe path"},
      {"inner parent path", withPath("x/../../a.txt"), "unsafe path"},
      {"absolute path", withPath("/etc/passwd"), "unsafe path"},
      {"backslash path", withPath("x\\\\a.txt"), "unsafe path"},
      {"empty path", Zip(R"({"name":"b","assets":[{"name":"a","kind":"text","path":""}]})"), "unsafe path"},
      {"oversized entry", Zip(good, {{"a.txt", Bytes(AssetBundle::kMaxEntrySize + 1, 0)}}), "too large"},
      {"oversized index",
       BundleWriter::WriteZip({{AssetBundle::kIndexPath, Bytes(AssetBundle::kMaxEntrySize + 1, ' ')}}), "too large"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case keeps an earlier message from satisfying the check.
    std::string error;
    EXPECT_FALSE(AssetBundle::LoadFromBytes(c.bytes, &error)) << c.label;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.label << ": " << error;
  }
}

TEST(AssetBundleTest, SafePaths) {
  // Dots inside a segment are fine, as in c..d; it is a whole segment of "." or ".." that is
  // refused, and so is an empty one, as in a//b or a/.
  for (const char* path : {"a", "a/b.json", "scenes/init", "a.b/c..d"}) EXPECT_TRUE(IsSafeBundlePath(path)) << path;
  for (const char* path : {"", "/a", "a/", "a//b", "..", "a/../b", "./a", "a\\b"}) {
    EXPECT_FALSE(IsSafeBundlePath(path)) << path;
  }
  // The explicit length keeps the zero byte in the view. Built from the bare literal, the view
  // would end at that byte and hold just "a", which is accepted.
  EXPECT_FALSE(IsSafeBundlePath(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace qemo::engine
