/*
 * Runs the static AssetBundleManager against a local HTTP server and checks downloads, the version
 * cache, hold counts, scenes and error texts. A test sets the host, publishes bundles and then
 * loads the manifest; publishing fills both the server's answers and the entries from which the
 * manifest is built, so a bundle must be listed before the manifest is loaded. Results come
 * through callbacks while the runtime steps, which is why requests go through Finish or StepUntil.
 * Restart begins a new run: host, manifest and loaded bundles are gone, while the version cache
 * and the server's answers stay.
 */
#include "content/asset_bundle_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/file_util.h"
#include "core/json_util.h"
#include "engine/resources/bundle_writer.h"
#include "engine/resources/scene_loader.h"
#include "services/cache.h"
#include "support/data_folder_test.h"
#include "support/step_until.h"
#include "support/test_http_server.h"

namespace qemo {
namespace {

using engine::AssetKind;
using engine::test::TestHttpServer;
using Fault = TestHttpServer::Fault;
using ::testing::HasSubstr;
using BundlePtr = std::shared_ptr<engine::AssetBundle>;

// Copies byte for byte, zero bytes included, so a binary bundle passes unchanged through the
// string that the server takes as a body.
std::string ToText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string Md5(const std::string& text) {
  const Bytes bytes = ToBytes(text);
  return *FileUtil::GetMD5Hash(&bytes);
}

// The pointer form of any_cast gives null instead of throwing, so an empty result or one of
// another type reads as "" and shows up as a plain mismatch in the check.
std::string Text(const std::any& value) {
  const auto* text = std::any_cast<std::string>(&value);
  return text ? *text : "";
}

// A content host on the test server: bundles under "/Android/", with the manifest bundle
// "Android" listing them.
class AssetBundleManagerTest : public engine::test::DataFolderTest {
 protected:
  AssetBundleManagerTest() : DataFolderTest("asset_bundle_manager") {}
  // The runtime's transfers end before the server goes.
  ~AssetBundleManagerTest() override { runtime.reset(); }

  std::string Url(const std::string& bundleName) const { return server.Url("/Android/" + bundleName); }

  // Serves a bundle with a text asset "greeting" (and a scene "Lobby" when asked) and
  // lists it in the next manifest.
  void Publish(const std::string& name, std::vector<std::string> dependencies = {}, bool withScene = false) {
    engine::BundleWriter writer(name);
    writer.AddAsset("greeting", AssetKind::Text, "greeting.txt", ToBytes("hello from " + name));
    // The scene has a single root object, "Hall". Finding it after a load proves that the scene
    // came from this bundle and not from the built-in one.
    if (withScene) writer.AddAsset("Lobby", AssetKind::Scene, "lobby.json", ToBytes(R"({"roots":[{"name":"Hall"}]})"));
    PublishBytes(name, ToText(writer.Write()), std::move(dependencies));
  }
  // Serves these bytes; the manifest lists listedHash (by default their MD5).
  void PublishBytes(const std::string& name, const std::string& bytes, std::vector<std::string> dependencies = {},
                    std::optional<std::string> listedHash = std::nullopt, int status = 200) {
    // Answer and entry are both kept by name, so publishing a name again replaces the bundle. The
    // failure test relies on this to put a bad "b" over a good one.
    server.Answer("/Android/" + name, {.status = status, .body = bytes});
    // A listed hash that differs from the served bytes makes a damaged download; without one the
    // hash always fits, whatever the bytes are.
    entries[name] = {name, listedHash.value_or(Md5(bytes)), std::move(dependencies)};
  }
  // Serves the manifest bundle of everything published so far.
  void PublishManifest(const std::string& manifestName = "Android") {
    std::vector<engine::Manifest::Entry> list;
    for (const auto& [name, entry] : entries) list.push_back(entry);
    engine::BundleWriter writer(manifestName);
    // The manifest travels as a text asset inside a bundle of its own. That bundle is not among
    // its own entries.
    writer.AddAsset(AssetBundleManager::MANIFEST_NAME, AssetKind::Text, "manifest.json",
                    ToBytes(engine::Manifest(list).ToJson()));
    server.Answer("/Android/" + manifestName, {.body = ToText(writer.Write())});
  }

  // Frames of the manual clock (secondsPerFrame each, with a little real time for the
  // transfer thread) until the condition holds; false after 10 s of real time.
  bool StepUntil(const std::function<bool()>& condition, double secondsPerFrame = 0.01, int realMs = 1) {
    return test::StepUntil(*runtime, condition, 10, secondsPerFrame, std::chrono::milliseconds(realMs));
  }

  // Starts a request and runs frames until its final report. When none came the test
  // fails, and a pending operation without a result stands in for the report.
  OperationPtr Finish(const std::function<void(OperationCallback)>& start) {
    // Shared with the callback rather than captured by reference, because after a timeout the
    // request may still report when this function has already returned.
    auto done = std::make_shared<OperationPtr>();
    start([done](const OperationPtr& operation) {
      // Progress reports pass by unrecorded; only a finished operation ends the wait.
      if (operation && operation->Done()) *done = operation;
    });
    if (StepUntil([&] { return *done != nullptr; })) return *done;
    ADD_FAILURE() << "the request never reported its end";
    return std::make_shared<Operation>();
  }
  OperationPtr GetBundle(const std::string& name, bool onlyDownload = false) {
    return Finish([&](OperationCallback callback) { AssetBundleManager::GetBundle(name, callback, onlyDownload); });
  }
  // An empty name leaves the choice to the manager, which then asks for "Android".
  OperationPtr InitManifest(uint32_t version = 3, const std::string& name = "") {
    return Finish([&](OperationCallback callback) { AssetBundleManager::InitManifest(version, callback, name); });
  }
  // Publishes the manifest and loads it.
  void LoadManifest() {
    PublishManifest();
    const OperationPtr manifest = InitManifest();
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->State(), OperationState::Successful) << Text(manifest->Result);
  }

  // "name:referenceCount/directReferenceCount" of each name, "name:-" when not loaded.
  static std::string Counts(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
      const JsonObjectPtr record = AssetBundleManager::LoadedRecord(name);
      // The first number counts all holds, those through a depending bundle included, the second
      // only the requests by name. After asking for A, which needs B, the text is "a:1/1 b:1/0".
      text += (text.empty() ? "" : " ") + name + ":";
      text += record ? std::to_string(JsonUtil::Get<int32_t>(record, "referenceCount")) + "/" +
                           std::to_string(JsonUtil::Get<int32_t>(record, "directReferenceCount"))
                     : "-";
    }
    return text;
  }
  int RequestsFor(const std::string& bundleName) const {
    int count = 0;
    // Counts what reached the server, answered well or not, so an unchanged number proves that a
    // bundle came from the cache or was refused before sending.
    for (const auto& request : server.Requests()) count += request.target == "/Android/" + bundleName;
    return count;
  }

  TestHttpServer server;
  // What the next manifest will list. Changes here reach the manager only after PublishManifest
  // and another InitManifest.
  std::map<std::string, engine::Manifest::Entry> entries;
};

TEST_F(AssetBundleManagerTest, BundleUrlJoinsHostPlatformFolderAndName) {
  struct Case {
    std::optional<std::string> host;
    std::string url;
  };
  // Without a host the result is a relative path, and a slash at the end of the host is not
  // doubled.
  const Case cases[] = {
      {std::nullopt, "Android/scenes/init"},
      {"http://cdn.example/assets", "http://cdn.example/assets/Android/scenes/init"},
      {"http://cdn.example/assets/", "http://cdn.example/assets/Android/scenes/init"},
  };
  for (const Case& c : cases) {
    AssetBundleManager::SetHost(c.host);
    EXPECT_EQ(AssetBundleManager::GetBundleUrl("scenes/init"), c.url);
  }
  // Scene bundles sit under "scenes/" with the scene name in lower case, so "Lobby" is published
  // as "scenes/lobby" further down.
  EXPECT_EQ(AssetBundleManager::GetSceneBundleName("MahjongRoom"), "scenes/mahjongroom");
}

TEST_F(AssetBundleManagerTest, ManifestIsRecordedAndLoadsFromTheVersionCacheInTheNextRunWithoutHost) {
  AssetBundleManager::SetHost(server.Url(""));
  Publish("a");
  LoadManifest();
  EXPECT_TRUE(AssetBundleManager::ContainsBundle("a"));
  EXPECT_FALSE(AssetBundleManager::ContainsBundle("b"));
  EXPECT_EQ(AssetBundleManager::CachedManifestBundleName(), "Android");
  EXPECT_EQ(AssetBundleManager::CachedManifestBundleVersion(), 3u);
  // Compared as text, so the order of the keys counts too. The manifest's record carries the
  // version it was asked with, where an ordinary bundle's record carries a hash.
  EXPECT_EQ(WriteJson(AssetBundleManager::CacheInfos()->Get("Android")),
            R"({"name":"Android","dependencies":[],"url":")" + Url("Android") + R"(","version":3})");
  // The manifest bundle is held like any other bundle, with one direct hold.
  EXPECT_EQ(Counts({"Android"}), "Android:1/1");

  Restart();
  EXPECT_EQ(AssetBundleManager::Host(), std::nullopt);
  EXPECT_EQ(AssetBundleManager::Manifest(), nullptr);
  const OperationPtr cached =
      Finish([](OperationCallback callback) { AssetBundleManager::InitManifestFromCache(callback); });
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->State(), OperationState::Successful) << Text(cached->Result);
  EXPECT_TRUE(AssetBundleManager::ContainsBundle("a"));
  // Still the one request of the first run: the second load took the manifest from the version
  // cache.
  EXPECT_EQ(RequestsFor("Android"), 1);

  // Not cached and no host: nothing can fetch it.
  const OperationPtr a = GetBundle("a");
  EXPECT_EQ(Text(a->Result),
            "Asset bundle download error: not cached, and 'Android/a' names no host.   name: a   url: "
            "Android/a");
  EXPECT_EQ(RequestsFor("a"), 0);
}

TEST_F(AssetBundleManagerTest, ANewManifestNameReplacesTheOldRecord) {
  AssetBundleManager::SetHost(server.Url(""));
  Publish("a");
  LoadManifest();
  // Served beside the old one with the same content, so only the name and the version tell them
  // apart.
  PublishManifest("Other");
  const OperationPtr other = InitManifest(4, "Other");
  ASSERT_EQ(other->State(), OperationState::Successful) << Text(other->Result);
  EXPECT_FALSE(AssetBundleManager::CacheInfos()->Contains("Android"));
  EXPECT_TRUE(AssetBundleManager::CacheInfos()->Contains("Other"));
  // The old manifest bundle gives up its hold as well as its record, so just one manifest stays
  // loaded.
  EXPECT_EQ(Counts({"Android", "Other"}), "Android:- Other:1/1");
  EXPECT_EQ(AssetBundleManager::CachedManifestBundleName(), "Other");
  EXPECT_EQ(AssetBundleManager::CachedManifestBundleVersion(), 4u);
}

TEST_F(AssetBundleManagerTest, WithoutManifestOnlyTheManifestCanBeAsked) {
  AssetBundleManager::SetHost(server.Url(""));
  Publish("a");
  const OperationPtr none =
      Finish([](OperationCallback callback) { AssetBundleManager::InitManifestFromCache(callback); });
  EXPECT_EQ(none->State(), OperationState::Errored);
  EXPECT_EQ(Text(none->Result), "No asset bundle manifest is cached.");

  // Each way of asking for content has to end in the same error through its callback, and none may
  // reach the server.
  const std::function<void(OperationCallback)> requests[] = {
      [](OperationCallback c) { AssetBundleManager::GetBundle("a", c); },
      [](OperationCallback c) { AssetBundleManager::GetBundle("a", c, true); },
      [](OperationCallback c) { AssetBundleManager::GetAsset("a", "greeting", c); },
      [](OperationCallback c) { AssetBundleManager::GetScene("Lobby", c); },
  };
  for (const auto& request : requests) {
    const OperationPtr operation = Finish(request);
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->State(), OperationState::Errored);
    EXPECT_EQ(Text(operation->Result), "Asset bundle manifest is null.");
  }
  EXPECT_FALSE(AssetBundleManager::ContainsBundle("a"));
  // Unlike ContainsBundle, which answers false without a manifest, this one throws, so a caller
  // has to load the manifest first.
  EXPECT_THROW(AssetBundleManager::IsDownloaded("a"), std::logic_error);
  EXPECT_EQ(RequestsFor("a"), 0);

  PublishManifest();
  EXPECT_EQ(InitManifest()->State(), OperationState::Successful);
  // With a manifest loaded, a name it does not list gets an error of its own, different from the
  // one for a missing manifest.
  EXPECT_EQ(Text(GetBundle("nope")->Result), "No asset bundle 'nope'.");
}

// "+x" asks for bundle x, "-x" releases one hold by name. A depends on B.
TEST_F(AssetBundleManagerTest, HoldsAreCountedForTheBundleAndItsDependencies) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;
    std::string counts;
  };
  // In "A released keeps B", A brings B to 1/0, asking for B makes it 2/1, and releasing A takes
  // back only the hold that came through A, leaving 1/1. "-b" after "+a" changes nothing, since B
  // has no direct hold to release. The lone "-" releases an empty name.
  const Case cases[] = {
      {"A loads B", {"+a"}, "a:1/1 b:1/0"},
      {"B asked as well", {"+a", "+b"}, "a:1/1 b:2/1"},
      {"A released keeps B", {"+a", "+b", "-a"}, "a:- b:1/1"},
      {"both released", {"+a", "+b", "-a", "-b"}, "a:- b:-"},
      {"B by name while only a dependency", {"+a", "-b"}, "a:1/1 b:1/0"},
      {"A twice", {"+a", "+a"}, "a:2/2 b:2/0"},
      {"A twice, released once", {"+a", "+a", "-a"}, "a:1/1 b:1/0"},
      {"release of what was never asked", {"-a", "-x", "-"}, "a:- b:-"},
  };
  AssetBundleManager::SetHost(server.Url(""));
  Publish("b");
  Publish("a", {"b"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the holds of the case before. The host does not survive a restart, so it is set again
    // before the manifest is asked for.
    Restart();
    AssetBundleManager::SetHost(server.Url(""));
    LoadManifest();
    std::map<std::string, BundlePtr> seen;
    for (const std::string& step : c.steps) {
      const std::string name = step.substr(1);
      if (step[0] == '-') {
        AssetBundleManager::UnloadBundle(name);
        continue;
      }
      const OperationPtr operation = GetBundle(name);
      ASSERT_EQ(operation->State(), OperationState::Successful) << Text(operation->Result);
      // Keeps the bundle object alive after the manager has let go of it, so that it can still be
      // asked below whether it was unloaded.
      seen[name] = std::any_cast<BundlePtr>(operation->Result);
      EXPECT_EQ(seen[name]->Name(), name);
    }
    EXPECT_EQ(Counts({"a", "b"}), c.counts);
    // A bundle that is no longer held is unloaded, one still held is not.
    for (const auto& [name, bundle] : seen) {
      EXPECT_EQ(bundle->IsUnloaded(), AssetBundleManager::LoadedRecord(name) == nullptr) << name;
    }
  }
  // Each bundle crossed the network once; every later run loaded it from the version cache.
  EXPECT_EQ(RequestsFor("a"), 1);
  EXPECT_EQ(RequestsFor("b"), 1);
}

TEST_F(AssetBundleManagerTest, TwoRequestsInOneFrameShareOneTransfer) {
  AssetBundleManager::SetHost(server.Url(""));
  Publish("a");
  LoadManifest();
  std::vector<OperationPtr> done;
  // Both requests are made before any frame runs, so the second one meets the first still on its
  // way.
  for (int i = 0; i < 2; ++i) {
    AssetBundleManager::GetBundle("a", [&done](const OperationPtr& operation) {
      if (operation->Done()) done.push_back(operation);
    });
  }
  ASSERT_TRUE(StepUntil([&] { return done.size() == 2; }));
  for (const OperationPtr& operation : done) EXPECT_EQ(operation->State(), OperationState::Successful);
  EXPECT_EQ(std::any_cast<BundlePtr>(done[0]->Result), std::any_cast<BundlePtr>(done[1]->Result));
  EXPECT_EQ(RequestsFor("a"), 1);
  // One transfer, but two holds: each caller has to release its own.
  EXPECT_EQ(Counts({"a"}), "a:2/2");
}

TEST_F(AssetBundleManagerTest, ATransferWithoutProgressFor10SecondsTimesOut) {
  AssetBundleManager::SetHost(server.Url(""));
  // Answered and listed by hand, because Publish would also serve a proper bundle under this name.
  server.Answer("/Android/stuck", {.fault = Fault::Stall});
  entries["stuck"] = {"stuck", Md5("whatever"), {}};
  Publish("a");
  LoadManifest();

  OperationPtr done;
  AssetBundleManager::GetBundle("stuck", [&done](const OperationPtr& operation) {
    if (operation->Done()) done = operation;
  });
  // Nine seconds on the runtime's clock, just short of the limit, take only some 45 ms of real
  // time. The short sleep lets the transfer thread run between frames.
  for (int i = 0; i < 9; ++i) {
    runtime->Step(1.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(done);
  ASSERT_TRUE(StepUntil([&] { return done != nullptr; }, 1.0));
  EXPECT_EQ(done->State(), OperationState::Errored);
  EXPECT_EQ(Text(done->Result), "Asset bundle download timeout.   name: stuck   url: " + Url("stuck"));
  // The timeout also closes the connection; the server sees the client hang up.
  EXPECT_TRUE(StepUntil([&] { return server.Hangups() == 1; }));
  EXPECT_FALSE(AssetBundleManager::CacheInfos()->Contains("stuck"));
  // The slot is free again.
  EXPECT_EQ(GetBundle("a")->State(), OperationState::Successful);
}

TEST_F(AssetBundleManagerTest, ATransferThatKeepsProgressingNeverTimesOut) {
  AssetBundleManager::SetHost(server.Url(""));
  engine::BundleWriter writer("big");
  writer.AddAsset("greeting", AssetKind::Bytes, "data.bin", Bytes(400000, 7));
  const std::string bytes = ToText(writer.Write());
  entries["big"] = {"big", Md5(bytes), {}};
  LoadManifest();
  // 12 pieces 30 ms apart, seen in frames of 3 s each: more than 10 s in all, but never
  // two frames in a row without new bytes.
  server.Answer("/Android/big", {.body = bytes, .parts = 12});
  const double start = runtime->UnscaledTime();
  OperationPtr done;
  AssetBundleManager::GetBundle("big", [&done](const OperationPtr& operation) {
    if (operation->Done()) done = operation;
  });
  // Each frame waits 35 ms of real time, longer than the 30 ms between pieces, so new bytes arrive
  // in each frame while the clock moves 3 s. The 12 pieces take about 30 s on that clock.
  ASSERT_TRUE(StepUntil([&] { return done != nullptr; }, 3.0, 35));
  EXPECT_EQ(done->State(), OperationState::Successful) << Text(done->Result);
  // Guards the test itself: a transfer that ended within the limit would prove nothing about
  // progress resetting it.
  EXPECT_GT(runtime->UnscaledTime() - start, AssetBundleManager::TIMEOUT);
}

// A depends on B and C, fetched in that order; something goes wrong on the way.
TEST_F(AssetBundleManagerTest, AFailedFetchLeavesNothingLoadedAndNoRecords) {
  struct Case {
    const char* what;
    std::string failing;    // served badly
    std::string preloaded;  // held before A is asked
    std::string bytes;
    std::optional<std::string> listedHash;
    int status;
    std::string error;
  };
  // "B damaged" is listed with the hash of other bytes and fails the hash check. "B no bundle" is
  // listed with the hash of what is served, so it passes that check and fails only when it is
  // opened. In the last case B already has a hold, which A's failure must not take away.
  const Case cases[] = {
      {"B missing", "b", "", "not found", std::nullopt, 404, "Asset bundle download error: HTTP 404."},
      {"B damaged", "b", "", "damaged bytes", Md5("the real bytes"), 200,
       "Asset bundle download error: content hash mismatch."},
      {"B no bundle", "b", "", "no zip at all", std::nullopt, 200, "Asset bundle load error:"},
      {"B held, C missing", "c", "b", "not found", std::nullopt, 404, "Asset bundle download error: HTTP 404."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    // The cache outlives Restart, so a good "b" or "c" stored by an earlier case would otherwise
    // be used instead of the broken answer.
    Cache::ClearCache();
    entries.clear();
    AssetBundleManager::SetHost(server.Url(""));
    Publish("b");
    Publish("c");
    Publish("a", {"b", "c"});
    // Comes after the three good bundles and replaces one of them, in the server's answers as well
    // as in the manifest.
    PublishBytes(c.failing, c.bytes, {}, c.listedHash, c.status);
    LoadManifest();
    if (!c.preloaded.empty()) {
      ASSERT_EQ(GetBundle(c.preloaded)->State(), OperationState::Successful);
    }
    // Taken after the manifest and the preloaded bundle are in, so the comparison covers just what
    // asking for A leaves behind. With B held, the counts before and after are "a:- b:1/1 c:-".
    const std::string before = WriteJson(AssetBundleManager::CacheInfos());
    const std::string countsBefore = Counts({"a", "b", "c"});

    const OperationPtr a = GetBundle("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->State(), OperationState::Errored);
    // The error tells the name and address of the dependency that failed, not those of A.
    EXPECT_EQ(Text(a->Result), c.error + "   name: " + c.failing + "   url: " + Url(c.failing));
    EXPECT_EQ(Counts({"a", "b", "c"}), countsBefore);
    EXPECT_EQ(WriteJson(AssetBundleManager::CacheInfos()), before);
    EXPECT_FALSE(AssetBundleManager::IsDownloaded(c.failing));
  }
}

TEST_F(AssetBundleManagerTest, OnlyDownloadStoresWithoutHoldingAndFailsOnAnErrorStatus) {
  AssetBundleManager::SetHost(server.Url(""));
  Publish("a");
  PublishBytes("gone", "not found", {}, std::nullopt, 404);
  LoadManifest();
  EXPECT_FALSE(AssetBundleManager::IsDownloaded("a"));
  const OperationPtr a = GetBundle("a", true);
  EXPECT_EQ(a->State(), OperationState::Successful);
  // Nothing was opened, so there is no bundle to hand over, and the count below stays at "-".
  EXPECT_FALSE(a->Result.has_value());
  EXPECT_TRUE(AssetBundleManager::IsDownloaded("a"));
  EXPECT_EQ(Counts({"a"}), "a:-");
  // The record keeps the hash from the manifest.
  EXPECT_EQ(JsonUtil::Get<std::string>(AssetBundleManager::CacheInfos()->Get("a").Object(), "hash"), entries["a"].hash);

  const OperationPtr gone = GetBundle("gone", true);
  EXPECT_EQ(gone->State(), OperationState::Errored);
  EXPECT_EQ(Text(gone->Result), "Asset bundle download error: HTTP 404.   name: gone   url: " + Url("gone"));
  // The body of an error answer is not stored, so a later request does not take it for the bundle.
  EXPECT_FALSE(AssetBundleManager::IsDownloaded("gone"));
  EXPECT_FALSE(AssetBundleManager::CacheInfos()->Contains("gone"));
}

TEST_F(AssetBundleManagerTest, NamesThatCouldLeaveTheCacheFolderAreRefused) {
  AssetBundleManager::SetHost(server.Url(""));
  PublishBytes("a/../../x", "whatever");
  Publish("a", {"../b"});
  // Listed in the manifest, so the request gets past the check for unknown bundles and is turned
  // down for its name. Here the bad name comes in as a dependency of "a", whose own name is fine.
  entries["../b"] = {"../b", Md5("whatever"), {}};
  LoadManifest();
  struct Case {
    std::function<void(OperationCallback)> request;
    std::string name;
  };
  const Case cases[] = {
      {[](OperationCallback c) { AssetBundleManager::GetBundle("a/../../x", c); }, "a/../../x"},
      {[](OperationCallback c) { AssetBundleManager::GetBundle("a", c); }, "../b"},
      {[](OperationCallback c) { AssetBundleManager::InitManifest(1, c, "..\\evil"); }, "..\\evil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the count below shows that one refusal logs one error.
    log.Clear();
    const OperationPtr operation = Finish(c.request);
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->State(), OperationState::Errored);
    EXPECT_EQ(Text(operation->Result), "Asset bundle download error: unsafe bundle name.   name: " + c.name +
                                           "   url: " + AssetBundleManager::GetBundleUrl(c.name));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.name), 1u);
  }
  // "a" was fetched before its dependency was refused, yet it keeps no hold.
  EXPECT_EQ(Counts({"a"}), "a:-");
  EXPECT_EQ(server.Requests().size(), 2u);  // the manifest and the "a" of the second case
}

TEST_F(AssetBundleManagerTest, AssetsTakeHoldsUnderTheirBlock) {
  AssetBundleManager::SetHost(server.Url(""));
  Publish("a");
  LoadManifest();
  // The block is a label under which holds are grouped, so that they can be released together.
  auto getAsset = [&](const std::string& asset, const std::string& block) {
    return Finish([&](OperationCallback callback) { AssetBundleManager::GetAsset("a", asset, callback, block); });
  };

  std::vector<float> progress;
  const OperationPtr first = Finish([&](OperationCallback callback) {
    AssetBundleManager::GetAsset(
        "a", "greeting",
        [&progress, callback](const OperationPtr& operation) {
          // Notes the progress of each report, then passes the report on, since Finish needs the
          // last one to end its wait.
          progress.push_back(operation->Progress);
          callback(operation);
        },
        "Lobby");
  });
  ASSERT_EQ(first->State(), OperationState::Successful) << Text(first->Result);
  const auto asset = std::any_cast<engine::AssetPtr>(first->Result);
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->name, "greeting");
  EXPECT_EQ(asset->kind, AssetKind::Text);
  EXPECT_EQ(ToText(asset->bytes), "hello from a");
  // Progress may repeat a value but never goes back, and it ends at exactly 1.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.0f);

  EXPECT_EQ(getAsset("greeting", "Lobby")->State(), OperationState::Successful);
  ASSERT_EQ(GetBundle("a")->State(), OperationState::Successful);  // a hold in no block
  const OperationPtr missing = getAsset("nope", "Lobby");
  EXPECT_EQ(Text(missing->Result), "No asset 'nope' in bundle 'a'");
  // Two holds come from "greeting" under "Lobby" and one from the plain request. The missing asset
  // opened the bundle too, but its hold was given back with the error.
  EXPECT_EQ(Counts({"a"}), "a:3/3");

  AssetBundleManager::UnloadBundle("a", "Lobby");  // one block entry goes with its hold
  EXPECT_EQ(Counts({"a"}), "a:2/2");
  AssetBundleManager::UnloadBlockBundles("Lobby");
  // One "Lobby" hold was left after the single release, so the block takes the count from 2 to 1.
  // What remains is the hold in no block, which a block release does not touch.
  EXPECT_EQ(Counts({"a"}), "a:1/1");
  AssetBundleManager::UnloadBlockBundles("Lobby");  // gone with its first release
  EXPECT_EQ(Counts({"a"}), "a:1/1");
}

TEST_F(AssetBundleManagerTest, SceneBundlesGiveTheirFirstSceneWhichLoadsWhileHeld) {
  AssetBundleManager::SetHost(server.Url(""));
  Publish("scenes/lobby", {}, true);
  // A proper bundle with a text asset but no scene, so the request below fails after the bundle
  // has loaded.
  Publish("scenes/empty");
  LoadManifest();

  const OperationPtr lobby =
      Finish([](OperationCallback callback) { AssetBundleManager::GetScene("Lobby", callback); });
  ASSERT_EQ(lobby->State(), OperationState::Successful) << Text(lobby->Result);
  // The result is the name of the scene, not the bundle. The scene itself is loaded separately,
  // and the hold must last until then.
  EXPECT_EQ(Text(lobby->Result), "Lobby");
  ASSERT_TRUE(engine::SceneLoader::LoadScene("Lobby"));
  EXPECT_NE(runtime->Find("Hall"), nullptr);
  AssetBundleManager::UnloadScene("Lobby");
  EXPECT_EQ(Counts({"scenes/lobby"}), "scenes/lobby:-");
  // Released, the bundle's scene is gone; the name now finds the built-in stand-in.
  ASSERT_TRUE(engine::SceneLoader::LoadScene("Lobby"));
  EXPECT_EQ(runtime->Find("Hall"), nullptr);
  EXPECT_NE(runtime->Find("Lobby Root/Built-in"), nullptr);

  const OperationPtr empty =
      Finish([](OperationCallback callback) { AssetBundleManager::GetScene("Empty", callback); });
  EXPECT_EQ(empty->State(), OperationState::Errored);
  EXPECT_EQ(Text(empty->Result), "No scene in asset bundle 'scenes/empty'.");
  // The hold taken to look for a scene is given back when there is none, so the caller has nothing
  // to release after the error.
  EXPECT_EQ(Counts({"scenes/empty"}), "scenes/empty:-");
}

}  // namespace
}  // namespace qemo
