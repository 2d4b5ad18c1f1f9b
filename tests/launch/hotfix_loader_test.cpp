/*
 * Runs signed hotfix loaders through their Init routine, frame by frame, and checks what they
 * change. The fixture signs loader data with a key pair of its own and puts the public half where
 * the signature check looks for it. Effects show in the Greeter's patched methods, the stored
 * version code, the operation's state and result, the recorded boxes and progress reports, and the
 * count of forced quits. A second fixture adds a local HTTP server, a manifest and a bundle cache
 * for the pre-download tests. Much of this state is global, so it is set before each check and
 * undone when the fixture ends.
 */
#include "launch/hotfix_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/asset_bundle_manager.h"
#include "content/asset_bundle_util.h"
#include "content/resource_controller.h"
#include "core/file_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/resources/bundle_writer.h"
#include "patch/lua_behaviour.h"
#include "patch/patch_domain.h"
#include "patch/patch_signature.h"
#include "services/cache.h"
#include "services/configuration.h"
#include "store/loom.h"
#include "store/store.h"
#include "support/cached_bundles.h"
#include "support/data_folder_test.h"
#include "support/init_reports.h"
#include "support/patch_test_support.h"
#include "support/shown_boxes.h"
#include "support/step_until.h"
#include "support/test_http_server.h"

namespace qemo {
namespace {

using engine::LogLevel;
using test::Greeter;

// An unpatched Greeter answers "hello ann", so "patched ann" proves that this script ran. The
// number passed as second argument to Greet is ignored here.
constexpr const char* kPatchGreet = R"(hotfix.install("Greeter.Greet", function(self, name) return "patched " .. name end))";

using Texts_ = std::vector<std::string>;
// Tests fill this by position, often stopping after the first lists, so the order of the members
// matters. The default version code is the lowest one that the tests expect to run.
struct LoaderData {
  Texts_ luaFiles;
  Texts_ dlls = {};
  Texts_ pdbs = {};
  Texts_ predownload = {};
  int32_t versionCode = 10800;
};

// The integer a script gave; -1 for anything else.
int64_t Int(const ScriptValue& value) {
  const int64_t* i = value.If<int64_t>();
  return i ? *i : -1;
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Shared ground for the loader tests. The recorders and the quit slot write into this object's
// members, so it must outlive whatever may still call them.
class HotfixLoaderTest : public engine::test::DataFolderTest {
 protected:
  HotfixLoaderTest() : DataFolderTest("hotfix_loader") {
    // The public key is global, so it is saved before it is replaced and put back at the end.
    // Loaders signed by this fixture's publisher then verify.
    savedKey = PatchSignature::PUBLIC_KEY;
    PatchSignature::PUBLIC_KEY = publisher.PublicKeyHex();
    Loom::Instantiate();
    test::RecordShownBoxes(boxes);
    test::RecordInitReports(progress);
    // The slot takes the place of the real quit, so a test can count quits and go on running.
    PatchSlots::Install("Bridge.ForceQuit", [this](const ScriptValue&, std::vector<ScriptValue>&) {
      ++forceQuits;
      return ScriptValue();
    });
  }
  ~HotfixLoaderTest() override {
    // Domain, slots and key are global and would otherwise carry patches into the next test. The
    // slots go after the domain, so that nothing scripts installed is left.
    PatchDomain::Instance()->ResetDomain();
    PatchSlots::RemoveAll();
    PatchSignature::PUBLIC_KEY = savedKey;
    // The runtime belongs to the base class and would outlive this class's members. Ending it here
    // stops its routines while the boxes, the reports and the handle still exist.
    runtime.reset();
  }

  JsonObjectPtr Signed(const LoaderData& d) {
    // The publisher takes the version code first, while LoaderData keeps it last, so the members
    // are passed one by one.
    return publisher.SignedLoader({d.versionCode, d.luaFiles, d.dlls, d.pdbs, d.predownload});
  }
  // A refused loader fails the test but is still returned as null; Run and Finish check for that.
  std::shared_ptr<HotfixLoader> Loader(const LoaderData& d) {
    auto loader = HotfixLoader::FromJson(Signed(d));
    EXPECT_TRUE(loader);
    return loader;
  }
  // Steps the loader's Init until it ends or maxFrames have passed; true when it ended.
  // Without a loader the test fails and nothing runs.
  bool Run(const std::shared_ptr<HotfixLoader>& loader, bool doesPredownload, const OperationPtr& operation,
           int maxFrames = 20) {
    if (!loader) {
      ADD_FAILURE() << "no loader to run";
      return false;
    }
    // The handle is a member so that a test can click a box after Run gave up and then step the
    // same routine further.
    handle = Loom::Instance()->StartRoutine(loader->Init(doesPredownload, operation));
    // Each step is a thirtieth of a second, so the default 20 frames cover about 0.67 s of game
    // time.
    for (int i = 0; i < maxFrames && !handle.Done(); ++i) runtime->Step(1.0 / 30);
    return handle.Done();
  }
  // Gives -1 when no code was ever stored, which differs from the 0 that tests store beforehand.
  static int32_t StoredVersionCode() { return Cache::GetInt(ResourceController::VERSION_CODE_KEY, -1); }
  void Click(const std::string& label) { test::ClickNewest(boxes, label); }
  // The labels of the newest box's buttons.
  std::vector<std::string> Labels() const {
    return boxes.empty() ? std::vector<std::string>() : test::ButtonLabels(*boxes.back());
  }

  test::TestPublisher publisher;
  std::string savedKey;
  test::ShownBoxes boxes;
  std::vector<test::InitReport> progress;
  int forceQuits = 0;
  engine::RoutineHandle handle;
  Greeter greeter;
};

// The cases lie below, at and above the build's own code. A loader for an older build ends without
// patching or storing anything, and that is no error: the operation stays pending, as it does
// after a successful run.
TEST_F(HotfixLoaderTest, OnlyALoaderForThisBuildOrLaterRunsAndStoresItsVersionCode) {
  struct Case {
    int32_t versionCode;
    bool runs;
  };
  const Case cases[] = {{10700, false}, {10800, true}, {10900, true}};
  for (const auto& c : cases) {
    // The patch of the previous case is removed and the code set to 0, so each case shows its own
    // effect.
    PatchSlots::Remove("Greeter.Greet");
    Cache::SetInt(ResourceController::VERSION_CODE_KEY, 0);
    auto loader = Loader({{kPatchGreet}, {}, {}, {}, c.versionCode});
    auto operation = std::make_shared<Operation>();
    ASSERT_TRUE(Run(loader, true, operation)) << c.versionCode;
    EXPECT_EQ(greeter.Greet("ann", 1), c.runs ? "patched ann" : "hello ann") << c.versionCode;
    EXPECT_EQ(StoredVersionCode(), c.runs ? c.versionCode : 0) << c.versionCode;
    EXPECT_EQ(operation->State(), OperationState::Pending) << c.versionCode;
  }
}

// Each case signs good data and then spoils one part of it. Init must still end, with one error
// line, but without a patch, a domain or a stored version code.
TEST_F(HotfixLoaderTest, NothingRunsOrIsStoredUnlessTheSignatureVerifies) {
  struct Case {
    const char* name;
    std::function<void(JsonObject&)> spoil;
  };
  const Case cases[] = {
      {"signature missing", [](JsonObject& data) { data.Remove("signature"); }},
      {"Lua file changed after signing",
       [](JsonObject& data) { data.Set("luaFiles", JsonUtil::ToJsonArray(Texts_{std::string(kPatchGreet) + " "})); }},
      {"pre-download list changed after signing",
       [](JsonObject& data) { data.Set("predownloadAssetBundles", JsonUtil::ToJsonArray(Texts_{"x"})); }},
      {"signature of another key", [](JsonObject& data) {
         // The contents match what was signed to the letter; the key alone is wrong, so the check
         // cannot rest on the contents.
         test::TestPublisher other;
         data.Set("signature", test::TestPublisher::Hex(other.Sign(PatchContents{10800, {kPatchGreet}, {"PatchHotfix.PatchUtil = {}"}, {}, {}})));
       }},
  };
  for (const auto& c : cases) {
    // A capture for each case keeps the count at one error, whatever earlier cases logged.
    engine::LogCapture caseLog;
    Cache::SetInt(ResourceController::VERSION_CODE_KEY, 0);
    // The loader also holds an assembly, so that a domain would exist if loading had begun.
    JsonObjectPtr data = Signed({{kPatchGreet}, {"PatchHotfix.PatchUtil = {}"}});
    c.spoil(*data);
    auto loader = HotfixLoader::FromJson(data);
    ASSERT_TRUE(loader) << c.name;
    ASSERT_TRUE(Run(loader, true, std::make_shared<Operation>())) << c.name;
    EXPECT_EQ(greeter.Greet("ann", 1), "hello ann") << c.name;
    EXPECT_FALSE(PatchDomain::Instance()->HasDomain()) << c.name;
    EXPECT_EQ(StoredVersionCode(), 0) << c.name;
    EXPECT_EQ(caseLog.Count(LogLevel::Error), 1u) << c.name;
  }
  // The same contents, signed, do run.
  ASSERT_TRUE(Run(Loader({{kPatchGreet}}), false, nullptr));
  EXPECT_EQ(greeter.Greet("ann", 1), "patched ann");
}

// Scene scripts come in unsigned bundles: only a verified loader's "sceneScripts" lets one
// run, and the list is signed in (the second form), so it can neither be added to a loader
// signed without it nor dropped from one signed with it.
TEST_F(HotfixLoaderTest, OnlyAVerifiedLoaderVouchesForSceneScriptsAndTheirListIsSigned) {
  const std::string script = "function oncreated() end";
  // The list names scripts by the SHA-256 of their text, so changing a script by one character
  // takes it off the list.
  const std::string digest = PatchSignature::Sha256Hex(script);
  PatchContents contents{Configuration::VERSION_CODE, {}, {}, {}, {}, std::vector<std::string>{digest}};
  // The signature covers signedOver, while `listed` decides whether the data carries the list.
  // Keeping the two apart lets a case sign one thing and deliver another.
  auto withList = [&](const PatchContents& signedOver, bool listed) {
    JsonObjectPtr data = MakeObject({{"versionCode", contents.versionCode}, {"signature", test::TestPublisher::Hex(publisher.Sign(signedOver))}});
    if (listed) data->Set("sceneScripts", JsonUtil::ToJsonArray(*contents.sceneScripts));
    return HotfixLoader::FromJson(data);
  };
  PatchContents withoutList = contents;
  // An absent list is not the same as an empty one: without it the older signed form is used, as
  // checked at the end of the test.
  withoutList.sceneScripts.reset();
  struct Case {
    const char* name;
    std::shared_ptr<HotfixLoader> loader;
    bool trusted;
  };
  const Case cases[] = {
      {"listed and signed with the list", withList(contents, true), true},
      {"listed, signed without it", withList(withoutList, true), false},
      {"signed with the list, which was dropped", withList(contents, false), false},
  };
  for (const auto& c : cases) {
    // The set of scripts that may run is global, so it is emptied before each case and once more
    // after the last.
    LuaBehaviour::TrustScripts({});
    ASSERT_TRUE(c.loader) << c.name;
    ASSERT_TRUE(Run(c.loader, false, nullptr)) << c.name;
    EXPECT_EQ(LuaBehaviour::MayRun(script), c.trusted) << c.name;
  }
  // The name of the form is 14 characters long and follows the first 8 characters. Since it is
  // part of the signed text, a signature for one form cannot pass for the other.
  EXPECT_EQ(PatchSignature::CanonicalForm(contents).substr(8, 14), "qemo-hotfix-v2");
  EXPECT_EQ(PatchSignature::CanonicalForm(withoutList).substr(8, 14), "qemo-hotfix-v1");
  LuaBehaviour::TrustScripts({});
}

TEST_F(HotfixLoaderTest, AFailingLuaFileIsLoggedAndTheNextOneStillRuns) {
  // The broken file stands between two good ones, so the first shows that its patch stays and the
  // third that the loop went on.
  auto loader = Loader({{kPatchGreet, "this is not lua", R"(hotfix.install("Greeter.Echo", function() return {third = true} end))"}});
  ASSERT_TRUE(Run(loader, false, nullptr));
  EXPECT_EQ(greeter.Greet("ann", 1), "patched ann");
  auto echoed = greeter.Echo(MakeObject());
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->Get("third"), JsonValue(true));
  ASSERT_EQ(log.Count(LogLevel::Error), 1u);
  const std::string line = log.Lines().back().text;
  EXPECT_EQ(line.rfind("LuaEnv.DoString: [string \"chunk\"]:1:", 0), 0u) << line;
}

// Each assembly reports where its code comes from, as its error positions name it.
std::string WhereAssembly(int index) {
  // Lua puts the chunk name and line in front of an error's text, and pcall hands that back as a
  // value. Index 1 makes the module PatchHotfix.Where1.
  return "PatchHotfix.Where" + std::to_string(index) +
         " = { Get = function() local ok, e = pcall(function() error('here') end) return e end }";
}

TEST_F(HotfixLoaderTest, AssembliesLoadInOrderWithTheirSymbolsAndTheEntryPointRunsOnce) {
  const std::string util = R"(
    local count = 0
    PatchHotfix.PatchUtil = {
      InitFromPatch = function() count = count + 1 end,
      Count = function() return count end,
    })";
  auto loader = Loader({{}, {util + "\n" + WhereAssembly(1), WhereAssembly(2)}, {"PatchAssembly.lua"}});
  // InitFromPatch raises the count, so a count of 1 proves that the entry point ran, and ran once,
  // although two assemblies were loaded.
  ASSERT_TRUE(Run(loader, false, nullptr));
  PatchDomain* domain = PatchDomain::Instance();
  EXPECT_EQ(Int(domain->InvokeMethod("PatchUtil", "Count", {}, {})), 1);
  EXPECT_EQ(FromScript<std::string>(domain->InvokeMethod("Where1", "Get", {}, {})), "PatchAssembly.lua:7: here");
  // There is one symbol name for two assemblies. The second falls back to a name made from its
  // position, counted from 1.
  EXPECT_EQ(FromScript<std::string>(domain->InvokeMethod("Where2", "Get", {}, {})), "assembly 2:1: here");
  EXPECT_EQ(loader->appdomain, domain->Domain());
}

TEST_F(HotfixLoaderTest, ASecondLoadUnloadsTheFirstDomainAndRunsInAFreshOne) {
  // The first patch sets a global and installs a greeting only when it is unloaded, so both the
  // unloading and the change of domain can be seen from outside.
  const std::string first = R"(
    leftover = "first"
    PatchHotfix.PatchUtil = {
      InitFromPatch = function() end,
      UnloadPatch = function()
        hotfix.install("Greeter.Greet", function() return "unloaded" end)
      end,
    })";
  const std::string second = R"(
    PatchHotfix.PatchUtil = { InitFromPatch = function() end }
    PatchHotfix.Probe = { Leftover = function() return leftover end })";
  ASSERT_TRUE(Run(Loader({{}, {first}}), false, nullptr));
  // Loading alone must not call UnloadPatch, so the greeting is still the plain one.
  EXPECT_EQ(greeter.Greet("ann", 1), "hello ann");
  ASSERT_TRUE(Run(Loader({{}, {second}}), false, nullptr));
  // The second load called UnloadPatch of the first, and the slot installed there still answers
  // afterwards. The global is gone, since the new domain shares no variables with the old one.
  EXPECT_EQ(greeter.Greet("ann", 1), "unloaded");
  EXPECT_TRUE(PatchDomain::Instance()->InvokeMethod("Probe", "Leftover", {}, {}).IsNull());
}

TEST_F(HotfixLoaderTest, AFailingAssemblyStopsTheLoadAndEndsTheOperationErrored) {
  // The entry point would change the greeting if it were called, and the third assembly would
  // install Echo. Neither may happen once the second assembly fails to parse.
  const std::string util = R"(PatchHotfix.PatchUtil = { InitFromPatch = function()
    hotfix.install("Greeter.Greet", function() return "initialised" end) end })";
  const std::string third = R"(hotfix.install("Greeter.Echo", function() return {third = true} end))";
  auto loader = Loader({{}, {util, "PatchHotfix.Broken = (", third}});
  auto operation = std::make_shared<Operation>();
  Cache::SetInt(ResourceController::VERSION_CODE_KEY, 0);
  ASSERT_TRUE(Run(loader, true, operation));
  EXPECT_EQ(operation->State(), OperationState::Errored);
  const auto* result = std::any_cast<std::string>(&operation->Result);
  ASSERT_TRUE(result);
  // The message carries the position of the failing assembly, counted from 1, so a broken patch
  // can be found from the result alone.
  EXPECT_EQ(result->rfind("Patch load error: assembly 2:", 0), 0u) << *result;
  EXPECT_EQ(greeter.Greet("ann", 1), "hello ann");  // the entry point did not run
  EXPECT_FALSE(PatchSlots::IsInstalled("Greeter.Echo"));
  EXPECT_EQ(StoredVersionCode(), 0);
  EXPECT_TRUE(boxes.empty());
  // Without an operation (the cached loader) the failure is only logged.
  engine::LogCapture mainLog;
  // The same loader can be run again; with no operation to hold the result, one error line is what
  // remains of the failure.
  ASSERT_TRUE(Run(loader, false, nullptr));
  EXPECT_EQ(mainLog.Count(LogLevel::Error), 1u);
}

TEST_F(HotfixLoaderTest, ThePatchDomainGivesNullWithoutADomainAndRaisesForABadAssembly) {
  PatchDomain* domain = PatchDomain::Instance();
  // InvokeMethod on an empty PatchDomain returns null and creates nothing, whereas Domain() makes
  // a domain when there is none.
  domain->ResetDomain();
  EXPECT_FALSE(domain->HasDomain());
  EXPECT_TRUE(domain->InvokeMethod("PatchUtil", "InitFromPatch", {}, {}).IsNull());
  EXPECT_FALSE(domain->HasDomain());
  auto made = domain->Domain();
  made->LoadAssembly("PatchHotfix.Calc = { Add = function(a, b) return a + b end, Self = function(self) return self end }",
                     std::nullopt);
  // Two script arguments and no object: 2 + 3 = 5.
  EXPECT_EQ(Int(domain->InvokeMethod("Calc", "Add", {}, ScriptArgs(2, 3))), 5);
  // The object passed as third argument becomes the method's self, and the same pointer comes back
  // through the script.
  EXPECT_EQ(FromScript<Greeter*>(domain->InvokeMethod("Calc", "Self", ToScript(&greeter), {})), &greeter);
  EXPECT_TRUE(domain->InvokeMethod("Calc", "Missing", {}, {}).IsNull());
  // An escape character followed by "Lua" opens a precompiled Lua chunk. Assemblies must be source
  // text, so this raises just as the syntax error below does.
  EXPECT_THROW(made->LoadAssembly("\x1bLua", std::nullopt), std::runtime_error);
  EXPECT_THROW(made->LoadAssembly("PatchHotfix.X = {", std::nullopt), std::runtime_error);
  // Defining G does not run its body, so the error is raised by the call and reaches the caller as
  // an exception.
  EXPECT_THROW(made->LoadAssembly("PatchHotfix.F = { G = function() error('inside') end }", std::nullopt);
               domain->InvokeMethod("F", "G", {}, {}), std::runtime_error);
  // Failed loads and calls leave the domain in place.
  EXPECT_EQ(domain->Domain(), made);
}

TEST_F(HotfixLoaderTest, MalformedLoaderDataIsRefusedWithAnErrorLine) {
  // In turn: an array in place of an object, no version code, a code given as text, a number among
  // the Lua files, text in place of a list, a signature that is not hex, and a code too large for
  // 32 bits.
  const char* texts[] = {
      R"([])",
      R"({"luaFiles": []})",
      R"({"versionCode": "10800"})",
      R"({"versionCode": 10800, "luaFiles": [1]})",
      R"({"versionCode": 10800, "dlls": "x"})",
      R"({"versionCode": 10800, "signature": "xyz"})",
      R"({"versionCode": 1e20})",
  };
  for (const char* text : texts) {
    engine::LogCapture caseLog;
    auto asset = std::make_shared<engine::Asset>(engine::Asset{"HotfixLoader", engine::AssetKind::Text, ToBytes(text)});
    EXPECT_FALSE(HotfixLoader::FromAsset(asset)) << text;
    EXPECT_EQ(caseLog.Count(LogLevel::Error), 1u) << text;
  }
  auto asset = std::make_shared<engine::Asset>(
      engine::Asset{"HotfixLoader", engine::AssetKind::Text, ToBytes(R"({"versionCode": 10800})")});
  // The version code alone is enough to parse. Parsing and verifying are separate steps, so an
  // unsigned loader exists but fails its check.
  auto loader = HotfixLoader::FromAsset(asset);
  ASSERT_TRUE(loader);
  EXPECT_FALSE(loader->VerifySignature());
}

TEST_F(HotfixLoaderTest, InstantiateRunsTheLoaderOfATemplateAndSkipsUnusableData) {
  const std::string data = WriteJson(JsonValue(Signed({{kPatchGreet}})));
  struct Case {
    std::string text;
    const char* greeting;
  };
  // The unusable text comes first, since a patch left by the good data would hide whether the bad
  // data did nothing.
  const Case cases[] = {{"not json", "hello ann"}, {data, "patched ann"}};
  for (const auto& c : cases) {
    auto asset = std::make_shared<engine::Asset>(engine::Asset{"HotfixLoader", engine::AssetKind::Text, ToBytes(c.text)});
    // Instantiate is a routine that parses the asset and runs the loader it gets. With unusable
    // data it must still end, or the launch would wait for ever.
    handle = Loom::Instance()->StartRoutine(HotfixLoader::Instantiate(asset, false, nullptr));
    for (int i = 0; i < 3 && !handle.Done(); ++i) runtime->Step(1.0 / 30);
    EXPECT_TRUE(handle.Done());
    EXPECT_EQ(greeter.Greet("ann", 1), c.greeting);
  }
}

TEST_F(HotfixLoaderTest, TheUpdateBoxListsTheNotesAndItsAnswerDecidesTheUpdate) {
  Store::Root()->Set("resource.assetBundle.info", ParseJson(R"([
      {"ver": "1.8.1", "context": "fixes", "createTime": "2024-05-01"},
      {"ver": "1.8.2", "createTime": "2024-06-01"}])"));
  struct Case {
    const char* choice;
    OperationState state;
    int32_t stored;
    int forceQuits;
  };
  // The first button updates: the code is stored and nobody quits. The second cancels: the stored
  // code stays 0 and one quit is forced.
  const Case cases[] = {{"更新", OperationState::Pending, 10800, 0}, {"取消", OperationState::Canceled, 0, 1}};
  for (const auto& c : cases) {
    boxes.clear();
    forceQuits = 0;
    Cache::SetInt(ResourceController::VERSION_CODE_KEY, 0);
    auto operation = std::make_shared<Operation>();
    auto loader = Loader({{}});
    // Run must give up after 3 frames, because Init waits for an answer to the box. The later
    // steps carry on with the same handle.
    EXPECT_FALSE(Run(loader, true, operation, 3)) << c.choice;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->Type, "update");
    EXPECT_EQ(boxes[0]->Title, "版本更新");
    EXPECT_FALSE(boxes[0]->Cancelable);
    // A note is its version, text and date, with a line break after each and one more to close it.
    // The second note has no "context", which leaves an empty line between 1.8.2 and its date.
    EXPECT_EQ(boxes[0]->Message, "1.8.1\r\nfixes\r\n2024-05-01\r\n\r\n1.8.2\r\n\r\n2024-06-01\r\n\r\n");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"更新", "取消"}));
    Click(c.choice);
    for (int i = 0; i < 5 && !handle.Done(); ++i) runtime->Step(1.0 / 30);
    EXPECT_EQ(operation->State(), c.state) << c.choice;
    EXPECT_EQ(StoredVersionCode(), c.stored) << c.choice;
    EXPECT_EQ(forceQuits, c.forceQuits) << c.choice;
    if (c.state == OperationState::Canceled) {
      const auto* result = std::any_cast<std::string>(&operation->Result);
      // The operation's result gives the reason for the cancellation as text.
      ASSERT_TRUE(result) << c.choice;
      EXPECT_EQ(*result, "Predownload is canceled.");
    }
  }
}

// A content host with a manifest listing bundles, some of them already in the bundle cache.
class PredownloadTest : public HotfixLoaderTest {
 protected:
  static Bytes Greeting(const std::string& name) { return ToBytes("hello from " + name); }
  // Puts the bundle into the cache, so that the loader finds it there and has nothing to fetch.
  void Cached(const std::string& name) { bundles.Add(name, "greeting", engine::AssetKind::Text, Greeting(name)); }
  // The bytes served and the bytes listed in the manifest are the same, so a download matches its
  // entry. With a status such as 404 the bundle is still listed, which makes the failure one of
  // the download.
  void Served(const std::string& name, int status = 200) {
    engine::BundleWriter writer(name);
    writer.AddAsset("greeting", engine::AssetKind::Text, "greeting.txt", Greeting(name));
    const Bytes bytes = writer.Write();
    server.Answer("/" + platform + "/" + name, {.status = status, .body = std::string(bytes.begin(), bytes.end())});
    bundles.List(name, bytes);
  }
  void LoadManifest() {
    // Call this after the Cached and Served calls, because the manifest loaded here holds the
    // bundles listed so far. An ASSERT in a helper ends the helper, not the test that called it.
    ASSERT_TRUE(bundles.LoadManifest(*runtime));
    // Downloads then go to the local server, where Served placed its answers.
    AssetBundleManager::SetHost(server.Url(""));
  }
  // Steps Init until it ends; false after 10 s of real time.
  bool Finish(const std::shared_ptr<HotfixLoader>& loader, const OperationPtr& operation, double realSeconds = 10) {
    if (!loader) {
      ADD_FAILURE() << "no loader to run";
      return false;
    }
    handle = Loom::Instance()->StartRoutine(loader->Init(true, operation));
    // Downloads take real time, so the limit is in seconds and not in frames as in Run.
    return test::StepUntil(*runtime, [this] { return handle.Done(); }, realSeconds);
  }

  engine::test::TestHttpServer server;
  // The platform's name is a folder in the served paths; the fallback keeps the path well formed
  // where there is no name.
  std::string platform = AssetBundleUtil::CurrentPlatformName().value_or("no platform");
  test::CachedBundles bundles;
};

TEST_F(PredownloadTest, DownloadsWhatIsNotCachedReportingProgressThenStoresTheVersionCode) {
  struct Case {
    bool reviewing;
    const char* working;
    const char* finished;
  };
  const Case cases[] = {{false, "正在下载中，请稍候...", "下载完成。"}, {true, "正在加载...", "加载完成。"}};
  for (const auto& c : cases) {
    progress.clear();
    // Both the fresh bundle set and the prefix of the names keep the second case from finding the
    // first case's downloads in the cache.
    bundles = test::CachedBundles();
    Store::Root()->Set("resource.appStoreReviewing", c.reviewing);
    const std::string prefix = c.reviewing ? "r" : "d";
    Cached(prefix + "/first");
    Served(prefix + "/second");
    Served(prefix + "/third");
    LoadManifest();
    Cache::SetInt(ResourceController::VERSION_CODE_KEY, 0);
    auto operation = std::make_shared<Operation>();
    ASSERT_TRUE(Finish(Loader({{}, {}, {}, {prefix + "/first", prefix + "/second", prefix + "/third"}}), operation));
    EXPECT_EQ(operation->State(), OperationState::Pending);
    EXPECT_EQ(StoredVersionCode(), 10800);
    EXPECT_TRUE(AssetBundleManager::IsDownloaded(prefix + "/third"));
    ASSERT_GE(progress.size(), 3u);
    // One of the three bundles is cached from the start, so progress begins no lower than 1/3.
    float previous = 1.0f / 3;
    // The last report is left out because its text is the finished one. The others must not fall
    // back or pass 1, with a small tolerance for float rounding.
    for (size_t i = 0; i + 1 < progress.size(); ++i) {
      EXPECT_GE(progress[i].value, previous - 1e-6f) << i;
      EXPECT_LE(progress[i].value, 1.0f + 1e-6f) << i;
      EXPECT_EQ(progress[i].content, c.working) << i;
      previous = progress[i].value;
    }
    EXPECT_FLOAT_EQ(progress.back().value, 1.0f);
    EXPECT_EQ(progress.back().content, c.finished);
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(PredownloadTest, EverythingCachedStoresAtOnceWithoutProgressOrRestart) {
  // A restart is asked for in the settings, yet nothing was downloaded, so no box may appear and
  // the code is stored at once.
  Store::Root()->Set("resource.assetBundle.needRestart", true);
  Cached("a/one");
  Cached("a/two");
  LoadManifest();
  ASSERT_TRUE(Finish(Loader({{}, {}, {}, {"a/one", "a/two"}}), std::make_shared<Operation>()));
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(StoredVersionCode(), 10800);
}

TEST_F(PredownloadTest, AFailedBundleEndsTheLoopAndStoresNothing) {
  // The failing bundle comes first, so the good one after it shows whether the loop stopped.
  Served("b/missing", 404);
  Served("b/after");
  LoadManifest();
  // The 7 stands for an earlier code; finding it again shows that a failed download did not
  // overwrite it.
  Cache::SetInt(ResourceController::VERSION_CODE_KEY, 7);
  auto operation = std::make_shared<Operation>();
  ASSERT_TRUE(Finish(Loader({{}, {}, {}, {"b/missing", "b/after"}}), operation));
  EXPECT_EQ(operation->State(), OperationState::Errored);
  const auto* result = std::any_cast<std::string>(&operation->Result);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->rfind("Predownload error: ", 0), 0u) << *result;
  // Beyond the fixed prefix there must be some detail, whose wording is left open.
  EXPECT_GT(result->size(), std::string("Predownload error: ").size());
  EXPECT_FALSE(AssetBundleManager::IsDownloaded("b/after"));
  EXPECT_EQ(StoredVersionCode(), 7);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PredownloadTest, ADemandedRestartKeepsTheLaunchWaitingAndTheOldVersionCode) {
  Store::Root()->Set("resource.assetBundle.needRestart", true);
  Served("c/one");
  LoadManifest();
  Cache::SetInt(ResourceController::VERSION_CODE_KEY, 7);
  // Init is expected to hang here, so the wait is cut to 1.5 s. The bundle itself has arrived by
  // then; it is the restart box that holds the routine.
  EXPECT_FALSE(Finish(Loader({{}, {}, {}, {"c/one"}}), std::make_shared<Operation>(), 1.5));
  EXPECT_TRUE(AssetBundleManager::IsDownloaded("c/one"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->Message, "更新完成，需重启。");
  EXPECT_FALSE(boxes[0]->Cancelable);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"重启"}));
  Click("重启");
  // The quit slot merely counts, so the program goes on after the click. Init must not use that to
  // continue: it stays unfinished and the old code 7 is kept.
  for (int i = 0; i < 10; ++i) runtime->Step(1.0 / 30);
  EXPECT_EQ(forceQuits, 1);
  EXPECT_FALSE(handle.Done());
  EXPECT_EQ(StoredVersionCode(), 7);
}

TEST_F(HotfixLoaderTest, AnEmptyNoteListStillShowsTheBoxAndNoListShowsNone) {
  // An empty list counts as a list, so the box appears with an empty message. The tests that leave
  // this setting out finish without any box.
  Store::Root()->Set("resource.assetBundle.info", MakeArray());
  auto loader = Loader({{}});
  EXPECT_FALSE(Run(loader, true, std::make_shared<Operation>(), 3));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->Message, "");
  // Accepting lets the routine end within three frames, as there is nothing to download.
  Click("更新");
  for (int i = 0; i < 3 && !handle.Done(); ++i) runtime->Step(1.0 / 30);
  EXPECT_TRUE(handle.Done());
}

}  // namespace
}  // namespace qemo
