/*
 * Drives BundleRequest against a test HTTP server through its whole course: fetch, compare the
 * hash, store in the cache, load the bundle. Send either finds a cached copy and is done at once,
 * or starts a transfer that completes while the test steps the runtime. The tests then compare
 * Error, Bundle and IsCached, and count the server's requests to prove that no second transfer
 * took place. The last test follows a loaded bundle on into SceneLoader.
 */
#include "engine/resources/bundle_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/file_util.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/bundle_writer.h"
#include "engine/resources/scene_loader.h"
#include "support/data_folder_test.h"
#include "support/step_until.h"
#include "support/test_http_server.h"

namespace qemo::engine::test {
namespace {

using Fault = TestHttpServer::Fault;
using Reply = TestHttpServer::Reply;
using ::testing::HasSubstr;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
// The string serves as a plain byte container, because the server's reply body is a string.
// Building it from a range keeps zero bytes, which a zip archive may contain.
std::string ToText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A bundle with one text asset and, when sceneRoot is given, a scene "Lobby" whose one
// root object has that name.
std::string MakeBundle(const std::string& name, const std::string& sceneRoot = "") {
  BundleWriter writer(name);
  // The text includes the bundle's name, so reading it back also shows which bundle was loaded.
  writer.AddAsset("greeting", AssetKind::Text, "greeting.txt", ToBytes("hello from " + name));
  if (!sceneRoot.empty()) {
    writer.AddAsset("Lobby", AssetKind::Scene, "lobby.json", ToBytes(R"({"roots":[{"name":")" + sceneRoot + R"("}]})"));
  }
  return ToText(writer.Write());
}

std::string Md5(const std::string& text) {
  const Bytes bytes = ToBytes(text);
  return *FileUtil::GetMD5Hash(&bytes);
}

class BundleRequestTest : public DataFolderTest {
 protected:
  BundleRequestTest() : DataFolderTest("bundle_request") {}
  ~BundleRequestTest() override {
    // Built-in resources are reached through static calls and outlive a test, so a scene added by
    // one would still be there for the next.
    BuiltinResources::Reset();
    // This body runs before the members are destroyed, so the runtime is gone before the server
    // that its requests talk to.
    runtime.reset();
  }

  // Frames of the manual clock until the request is done; false after 5 s of real time.
  bool StepUntilDone(const std::shared_ptr<BundleRequest>& request) {
    return qemo::test::StepUntil(*runtime, [&] { return request->Done(); });
  }

  TestHttpServer server;
};

TEST_F(BundleRequestTest, StoresAFetchedBundleAndLoadsItFromTheCacheWithoutTransfer) {
  const std::string bytes = MakeBundle("window/box");
  server.Answer("/Android/window/box", {.body = bytes});
  const std::string hash = Md5(bytes);
  EXPECT_FALSE(BundleRequest::IsCached("window/box", hash));

  auto first = BundleRequest::Send({.url = server.Url("/Android/window/box"),
                                    .bundleName = "window/box",
                                    .versionOrHash = hash,
                                    .expectedHash = hash});
  // Nothing is cached yet, so the request needs frames to complete, unlike the one after Restart.
  EXPECT_FALSE(first->Done());
  ASSERT_TRUE(StepUntilDone(first));
  EXPECT_EQ(first->Error(), "");
  ASSERT_TRUE(first->Bundle());
  EXPECT_EQ(first->Bundle()->Name(), "window/box");
  EXPECT_EQ(first->Progress(), 1.0);
  EXPECT_TRUE(BundleRequest::IsCached("window/box", hash));
  // The version is part of the key, so the same name with another hash does not count as cached.
  EXPECT_FALSE(BundleRequest::IsCached("window/box", Md5("other")));

  // A later run without a host: the relative URL is served from the cache, at once.
  Restart();
  auto again = BundleRequest::Send({.url = "Android/window/box", .bundleName = "window/box", .versionOrHash = hash});
  EXPECT_TRUE(again->Done());
  EXPECT_EQ(again->Error(), "");
  ASSERT_TRUE(again->Bundle());
  const auto greeting = again->Bundle()->ReadAsset("greeting");
  ASSERT_TRUE(greeting);
  EXPECT_EQ(ToText(*greeting), "hello from window/box");
  // The server lives through Restart, so its count spans both runs and the one request is the
  // first fetch.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(BundleRequestTest, FailedRequestsStoreNothing) {
  const std::string bytes = MakeBundle("b");
  server.Answer("/ok", {.body = bytes});
  // The error replies carry a valid bundle as their body, so the status alone must be what keeps
  // it from being stored.
  server.Answer("/gone", {.status = 404, .body = bytes});
  server.Answer("/broken", {.status = 500, .body = bytes});
  struct Case {
    const char* what;
    std::string url;
    std::string name;
    std::string version;
    std::string expectedHash;
    bool onlyDownload;
    std::string error;
  };
  const std::string hash = Md5(bytes);
  // A well-formed hash of different text. The download succeeds, and the comparison then rejects
  // it, even when the request would only download.
  const std::string other = Md5("something else");
  // The cases cover three stages: replies with an error status, content that does not match its
  // hash, and requests refused for their URL, name or version.
  const Case cases[] = {
      {"missing", server.Url("/gone"), "b", "7", "", false, "HTTP 404"},
      {"missing, download only", server.Url("/gone"), "b", "7", "", true, "HTTP 404"},
      {"server error", server.Url("/broken"), "b", hash, hash, false, "HTTP 500"},
      {"other content", server.Url("/ok"), "b", other, other, false, "content hash mismatch"},
      {"other content, download only", server.Url("/ok"), "b", other, other, true, "content hash mismatch"},
      {"no host and not cached", "Android/b", "b", "7", "", false, "names no host"},
      {"name leaves the folder", server.Url("/ok"), "../b", "7", "", false, "refused bundle name"},
      {"version leaves the folder", server.Url("/ok"), "b", "../7", "", false, "refused bundle name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto request = BundleRequest::Send({.url = c.url,
                                        .bundleName = c.name,
                                        .versionOrHash = c.version,
                                        .expectedHash = c.expectedHash,
                                        .onlyDownload = c.onlyDownload});
    ASSERT_TRUE(StepUntilDone(request));
    EXPECT_THAT(request->Error(), HasSubstr(c.error));
    EXPECT_FALSE(request->Bundle());
  }
  const auto folder = temp.path() / "cache" / "bundles";
  // The folder may never have been created, so its absence is accepted too. That test comes first
  // because is_empty throws on a missing path.
  EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder));
}

TEST_F(BundleRequestTest, BytesThatAreNoBundleLoadNothingAndAreNotStored) {
  server.Answer("/junk", {.body = "this is no zip archive"});
  auto request = BundleRequest::Send({.url = server.Url("/junk"), .bundleName = "junk", .versionOrHash = "3"});
  ASSERT_TRUE(StepUntilDone(request));
  // The transfer itself succeeded, so no error is set. An empty Error does not promise a bundle,
  // and callers have to check Bundle as well.
  EXPECT_EQ(request->Error(), "");
  EXPECT_FALSE(request->Bundle());
  EXPECT_FALSE(BundleRequest::IsCached("junk", "3"));
}

TEST_F(BundleRequestTest, OnlyDownloadStoresWithoutLoading) {
  server.Answer("/junk", {.body = "not inspected"});
  auto request = BundleRequest::Send(
      {.url = server.Url("/junk"), .bundleName = "junk", .versionOrHash = "3", .onlyDownload = true});
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_EQ(request->Error(), "");
  EXPECT_FALSE(request->Bundle());
  // The same kind of content is dropped when a request tries to load it. Here nothing opens the
  // bytes, so they are stored as they came.
  EXPECT_TRUE(BundleRequest::IsCached("junk", "3"));

  // This URL names no host, so the request can succeed only from the cache.
  auto cached = BundleRequest::Send({.url = "junk", .bundleName = "junk", .versionOrHash = "3", .onlyDownload = true});
  EXPECT_TRUE(cached->Done());
  EXPECT_EQ(cached->Error(), "");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(BundleRequestTest, ACachedCopyThatDoesNotLoadIsDroppedSoTheNextRequestFetches) {
  const std::string bytes = MakeBundle("b");
  server.Answer("/b", {.body = bytes});
  // Writes to the cache directly, which puts unusable bytes where a request expects a stored
  // bundle.
  ASSERT_TRUE(BundleRequest::Cache().Put("b", "5", ToBytes("damaged")));
  auto damaged = BundleRequest::Send({.url = server.Url("/b"), .bundleName = "b", .versionOrHash = "5"});
  // The cached copy is tried first although the server could answer. This request ends without a
  // bundle and does not turn to the network by itself; it removes the bad copy so that a repeat
  // finds the cache empty.
  EXPECT_TRUE(damaged->Done());
  EXPECT_FALSE(damaged->Bundle());
  EXPECT_FALSE(BundleRequest::IsCached("b", "5"));
  EXPECT_EQ(log.Count(LogLevel::Warning, "does not load"), 1u);

  auto fetched = BundleRequest::Send({.url = server.Url("/b"), .bundleName = "b", .versionOrHash = "5"});
  ASSERT_TRUE(StepUntilDone(fetched));
  EXPECT_TRUE(fetched->Bundle());
  EXPECT_TRUE(BundleRequest::IsCached("b", "5"));
}

TEST_F(BundleRequestTest, ProgressRisesWithTheBytesAndAbortStoresNothing) {
  std::string bytes = MakeBundle("big");
  bytes.resize(200000, '\0');  // trailing padding: only the progress matters here
  // The reply stalls partway through its body, which holds the progress strictly between 0 and 1
  // for the checks below.
  server.Answer("/big", {.body = bytes, .fault = Fault::StallInBody});
  auto request = BundleRequest::Send({.url = server.Url("/big"), .bundleName = "big", .versionOrHash = "1"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Stepping advances the engine, while the short sleep gives the transfer real time to deliver
  // bytes. The deadline ends the loop if none arrive, and the checks after it then fail.
  while (request->Progress() == 0 && std::chrono::steady_clock::now() < deadline) {
    runtime->Step(0.01);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GT(request->Progress(), 0.0);
  EXPECT_LT(request->Progress(), 1.0);
  EXPECT_FALSE(request->Done());

  request->Abort();
  EXPECT_TRUE(request->Done());
  EXPECT_EQ(request->Error(), "aborted");
  // Further frames give a late end of the transfer the chance to show up; it must neither replace
  // the error nor store anything.
  for (int i = 0; i < 5; ++i) runtime->Step(0.01);
  EXPECT_EQ(request->Error(), "aborted");
  EXPECT_FALSE(BundleRequest::IsCached("big", "1"));
}

TEST_F(BundleRequestTest, ScenesOfALoadedBundleAreLoadableUntilItIsUnloaded) {
  // Both sources offer a scene called Lobby with differently named roots, so the root found after
  // a load tells which source supplied it.
  BuiltinResources::Add(ResourceKind::Scene, "Lobby", ParseJson(R"({"roots":[{"name":"BuiltinRoot"}]})"));
  const std::string bytes = MakeBundle("scenes/lobby", "BundleRoot");
  server.Answer("/scenes/lobby", {.body = bytes});
  auto request = BundleRequest::Send({.url = server.Url("/scenes/lobby"),
                                      .bundleName = "scenes/lobby",
                                      .versionOrHash = Md5(bytes),
                                      .expectedHash = Md5(bytes)});
  ASSERT_TRUE(StepUntilDone(request));
  ASSERT_TRUE(request->Bundle());

  ASSERT_TRUE(SceneLoader::LoadScene("Lobby"));
  EXPECT_NE(runtime->Find("BundleRoot"), nullptr);
  // While the bundle is loaded, its scene takes precedence over the built-in one of the same name.
  EXPECT_EQ(runtime->Find("BuiltinRoot"), nullptr);
  EXPECT_FALSE(SceneLoader::LoadScene("greeting"));  // a text asset, not a scene

  request->Bundle()->Unload();
  // With the bundle unloaded, the same name resolves to the built-in scene again. The load gets at
  // most six frames and the loop stops as soon as it is done.
  auto load = SceneLoader::LoadSceneAsync("Lobby");
  for (int i = 0; i < 6 && !load->Done(); ++i) runtime->Step(0.01);
  ASSERT_TRUE(load->Done());
  EXPECT_EQ(load->Error(), "");
  EXPECT_NE(runtime->Find("BuiltinRoot"), nullptr);
}

}  // namespace
}  // namespace qemo::engine::test
