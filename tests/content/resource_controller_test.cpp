/*
 * Checks how configuration messages reach the "resource" part of the store and how they are read
 * back: by plain key, by scene, or through the current navigation context. Most tests feed JSON to
 * the controller and compare store entries or typed reads. The version code is also followed
 * across a restart, and a second fixture puts a scripted host behind the bridge to watch the timed
 * reachability poll.
 */
#include "content/resource_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/navigation.h"
#include "engine/resources/builtin_resources.h"
#include "services/bridge.h"
#include "services/cache.h"
#include "store/store.h"
#include "support/data_folder_test.h"
#include "support/scripted_host.h"

namespace qemo {
namespace {

using engine::LogLevel;

class ResourceControllerTest : public engine::test::DataFolderTest {
 protected:
  ResourceControllerTest() : DataFolderTest("resource_controller") {}
  ~ResourceControllerTest() override { engine::BuiltinResources::Reset(); }

  static ResourceController* Resources() { return ResourceController::Instance(); }
  static Store* Root() { return Store::Root(); }
  // Comparing the written JSON checks types and nesting along with the values.
  static std::string Json(std::string_view path) { return WriteJson(Root()->GetObj(path)); }
};

// Both objects are written under "resource", with "userEnv" winning, so "a" ends as 2. Replacement
// is by top-level member: the second message brings a new "alms", and the old "tag" and "n" inside
// it are gone.
TEST_F(ResourceControllerTest, UserEnvWinsAndEachMemberIsReplacedWhole) {
  Resources()->ProcessMessage(ParseJsonObject(
      R"({"env": {"a": 1, "alms": {"tag": true, "config": {"n": 1}}, "hosts": ["h1"]}, "userEnv": {"a": 2}})"));
  EXPECT_EQ(Json("resource.a"), "2");
  EXPECT_EQ(Json("resource.alms"), R"({"tag":true,"config":{"n":1}})");

  // Members neither object carries stay; an object member is not merged into the old one.
  Resources()->ProcessMessage(ParseJsonObject(R"({"env": {"alms": {"config": {"m": 2}}}})"));
  EXPECT_EQ(Json("resource.a"), "2");
  EXPECT_EQ(Json("resource.hosts"), R"(["h1"])");
  EXPECT_EQ(Json("resource.alms"), R"({"config":{"m":2}})");

  // Missing, empty or non-object configuration changes nothing.
  for (const char* message : {R"({})", R"({"env": {}, "userEnv": {}})", R"({"env": 5, "userEnv": null})"}) {
    SCOPED_TRACE(message);
    Resources()->ProcessMessage(ParseJsonObject(message));
    EXPECT_EQ(Json("resource.a"), "2");
  }
  Resources()->ProcessMessage(nullptr);
  EXPECT_EQ(Json("resource.version"), R"("p:10800 r:0")");
}

// Member names become store paths, so "alms.tag" would reach inside "alms" and "items[0]" into an
// array. Such names and the empty one are skipped singly, and "ok" beside them is still stored.
TEST_F(ResourceControllerTest, MemberNamesThatAreNotPlainKeysAreSkippedWithALogLine) {
  Resources()->ProcessMessage(ParseJsonObject(
      R"({"env": {"alms.tag": true, "items[0]": 1, "x]": 2, "": 3, "ok": 4}, "userEnv": {"enables.fcm": true}})"));
  EXPECT_EQ(Json("resource.ok"), "4");
  // Nothing reached a deeper path or an array element, and the store saw no bad path.
  for (const char* path : {"resource.alms", "resource.items", "resource.x", "resource.enables"}) {
    EXPECT_TRUE(Root()->GetObj(path).IsNull()) << path;
  }
  // Four members of "env" and one of "userEnv" are refused, with one line for each.
  EXPECT_EQ(log.Count(LogLevel::Warning, "not a plain key"), 5u);
  EXPECT_EQ(log.Count(LogLevel::Warning, "userEnv member \"enables.fcm\""), 1u);
  EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// The per-scene member is chosen because it exists, not because it has a usable value: a null one
// still hides the plain 1 and reads as 0.
TEST_F(ResourceControllerTest, PerSceneValueOverridesThePlainOneWhenItsMemberExists) {
  struct Case {
    const char* name;
    const char* resource;
    int32_t expected;
  };
  const Case cases[] = {
      {"per-scene member", R"({"sceneVersion": 1, "qemo": {"sceneVersion": 3}})", 3},
      {"no per-scene member", R"({"sceneVersion": 1, "qemo": {"other": 3}})", 1},
      {"no per-scene object", R"({"sceneVersion": 1})", 1},
      {"per-scene member null", R"({"sceneVersion": 1, "qemo": {"sceneVersion": null}})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resources()->SetResource(ParseJsonObject(c.resource));
    EXPECT_EQ(Resources()->GetEnvironmentVariable<int32_t>("qemo", "sceneVersion"), c.expected);
    // Without a scene id the plain key is read.
    EXPECT_EQ(Resources()->GetEnvironmentVariable<int32_t>("", "sceneVersion"), 1);
  }
}

// No frame is stepped after Navigate: the context and its content can be read as soon as the call
// returns. "alms.config" is then found under resource.sy, while "sceneVersion" is missing there
// and falls back to the plain 1. Reading that number as text gives an empty string.
TEST_F(ResourceControllerTest, KeyAloneUsesTheCurrentSceneContextsSceneId) {
  engine::BuiltinResources::Add(engine::ResourceKind::Scene, "Lobby", ParseJson(R"({"roots": []})"));
  Resources()->SetResource(ParseJsonObject(R"({"alms": {"config": {"n": 1}}, "sceneVersion": 1})"));
  EXPECT_EQ(Resources()->GetEnvironmentVariable<int32_t>("sceneVersion"), 1);

  Navigation::Instance()->Navigate(
      "Lobby", false, ParseJsonObject(R"({"sceneId": "sy", "content": {"alms": {"config": {"n": 2}}}})"));
  // A dotted key, and the typed reads of objects and numbers.
  EXPECT_EQ(WriteJson(Resources()->GetEnvironmentVariable<JsonObjectPtr>("alms.config")), R"({"n":2})");
  EXPECT_EQ(Resources()->GetEnvironmentVariable<int32_t>("sceneVersion"), 1);
  EXPECT_EQ(Resources()->GetEnvironmentVariable<std::string>("sceneVersion"), "");
}

// The question is whether the parent has the member, so a null value counts as present. An index
// is dropped first: "items[7]" is true with three elements. A parent that is missing or is an
// array gives false, and case matters.
TEST_F(ResourceControllerTest, HasKeyAsksTheParentObjectAndIgnoresAnIndex) {
  Root()->Set("resource", ParseJsonObject(R"({"items": [1, 2, 3], "gone": null, "qemo": {"Rank": {}}})"));
  Root()->Set("topNull", JsonValue());
  struct Case {
    const char* key;
    bool expected;
  };
  const Case cases[] = {
      {"resource.items[2]", true},   {"resource.items[7]", true},  {"resource.other[0]", false},
      {"resource.gone", true},       {"resource.qemo.Rank", true}, {"resource.qemo.rank", false},
      {"resource.none.Rank", false}, {"resource.items.x", false},  {"resource", true},
      {"resource[0]", true},         {"topNull", true},            {"nothing", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Resources()->hasKey(c.key), c.expected) << c.key;
}

// The code set here shows after "r:" in the text and is mirrored in the store at once. It is also
// kept in the cache, which is how it survives the restart.
TEST_F(ResourceControllerTest, VersionTextCarriesBuildAndResourceVersionCodes) {
  EXPECT_EQ(Resources()->Version(), "p:10800 r:0");
  EXPECT_EQ(Resources()->VersionCode(), 0);
  Resources()->SetVersionCode(12);
  EXPECT_EQ(Resources()->Version(), "p:10800 r:12");
  EXPECT_EQ(Root()->GetString("resource.version"), "p:10800 r:12");

  // The next run reads the stored code when it starts.
  Restart();
  EXPECT_EQ(Cache::GetInt(ResourceController::VERSION_CODE_KEY), 12);
  EXPECT_EQ(Resources()->Version(), "p:10800 r:12");
}

class ReachabilityTest : public ResourceControllerTest {
 protected:
  // The factory captures this fixture, so it has to be cleared before the fixture is gone.
  ~ReachabilityTest() override { Bridge::UseHostFactory({}); }
  // The host is made when the bridge starts, which takes a step. Calls made during the start are
  // taken away so that later checks see just the poll. ASSERT leaves this function alone, so
  // callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void UseHost() {
    Bridge::UseHostFactory([this]() -> std::unique_ptr<INativeHost> {
      auto made = std::make_unique<test::ScriptedHost>();
      host = made.get();
      return made;
    });
    Bridge::Instance();
    runtime->Step(0.1);  // the bridge starts
    ASSERT_NE(host, nullptr) << "the bridge made no host";
    host->Take();
  }
  // Owned by whoever received it from the factory; this is a plain view of it, null until the
  // factory has run.
  test::ScriptedHost* host = nullptr;
};

// The first poll comes with the first step after the controller is created. One second later
// nothing is asked, and after two the next call goes out. Its answer lacks "type", so "wifi" stays
// while the strength goes from 3 to 1.
TEST_F(ReachabilityTest, PolledEveryTwoSecondsAndUpdatedMemberByMember) {
  ASSERT_NO_FATAL_FAILURE(UseHost());
  host->answers["getInternetReachability"] = JsonValue(R"({"type": "wifi", "signalStrength": 3})");
  Resources();
  runtime->Step(0.1);
  EXPECT_EQ(host->Take(), "getInternetReachability()");
  EXPECT_EQ(WriteJson(Resources()->InternetReachability()), R"({"type":"wifi","signalStrength":3})");

  host->answers["getInternetReachability"] = JsonValue(R"({"signalStrength": 1})");
  runtime->Step(1.0);
  EXPECT_EQ(host->Take(), "");
  runtime->Step(1.0);
  EXPECT_EQ(host->Take(), "getInternetReachability()");
  EXPECT_EQ(WriteJson(Resources()->InternetReachability()), R"({"type":"wifi","signalStrength":1})");

  // An answer that is no JSON object changes nothing.
  host->answers["getInternetReachability"] = JsonValue("none");
  runtime->Step(2.0);
  EXPECT_EQ(host->Take(), "getInternetReachability()");
  EXPECT_EQ(WriteJson(Resources()->InternetReachability()), R"({"type":"wifi","signalStrength":1})");
}

// Each step is a full poll interval. The poll has to look for an existing bridge without creating
// one, so the value stays null.
TEST_F(ReachabilityTest, WithoutABridgeThePollMakesNone) {
  Resources();
  for (int i = 0; i < 3; ++i) runtime->Step(2.0);
  EXPECT_EQ(Bridge::InstanceIfAny(), nullptr);
  EXPECT_EQ(Resources()->InternetReachability(), nullptr);
}

}  // namespace
}  // namespace qemo
