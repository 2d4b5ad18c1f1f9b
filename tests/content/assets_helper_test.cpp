/*
 * Loads windows, atlases, fonts, textures, texts and templates through AssetsHelper, first with
 * built-in resources alone and then with a set of cached bundles. A test starts a load, steps
 * runtime frames, and reads what the callbacks left in a WindowLoad or what Await returned.
 * Windows have two sources, and the tests pin down which is asked first, when the other one steps
 * in and which loads finish within the call itself. Built-in resources are static state and are
 * reset after each test, while loaded bundles stay counted under the current scene until
 * navigation leaves it.
 */
#include "content/assets_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/asset_bundle_manager.h"
#include "content/asset_bundle_util.h"
#include "content/navigation.h"
#include "content/resource_controller.h"
#include "core/file_util.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/bundle_request.h"
#include "engine/resources/bundle_writer.h"
#include "engine/resources/image_codec.h"
#include "engine/resources/manifest.h"
#include "engine/resources/scene_loader.h"
#include "support/cached_bundles.h"
#include "support/data_folder_test.h"

namespace qemo {
namespace {

using engine::AssetKind;
using engine::LogLevel;
using test::CachedBundles;

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// What a window load reported: progress values and how it ended.
struct WindowLoad {
  std::vector<float> progress;
  // A count and not a flag, so that a callback running twice is noticed.
  int finished = 0;
  std::optional<JsonValue> window;

  // Both callbacks capture this, so a WindowLoad must stay where it is and outlive its load. The
  // tests keep it on the stack and step the frames before it goes out of scope.
  AssetsHelper::ProcessCallback Process() {
    return [this](float p) { progress.push_back(p); };
  }
  AssetsHelper::AssetCallback<JsonValue> Finish() {
    return [this](std::optional<JsonValue> w) {
      ++finished;
      window = std::move(w);
    };
  }
  // Also gives "none" while the callback has not run yet, so a test that must tell the two apart
  // checks finished too.
  std::string WindowName() const { return window ? JsonUtil::Get<std::string>(window->Object(), "name") : "none"; }
};

class AssetsHelperTest : public engine::test::DataFolderTest {
 protected:
  AssetsHelperTest() : DataFolderTest("assets_helper") {}
  // Without the reset, a window added by one test would still be found by the next.
  ~AssetsHelperTest() override { engine::BuiltinResources::Reset(); }

  static void AddBuiltinWindow(const std::string& name, const std::string& rootName) {
    // rootName goes into the JSON unescaped, so it must hold no quotes or backslashes. It is what
    // WindowName returns later, which lets a test tell the built-in copy from the bundled one.
    engine::BuiltinResources::Add(engine::ResourceKind::Window, name,
                                  ParseJson(R"({"name": ")" + rootName + R"(", "children": []})"));
  }
  // The default of ten steps of 1/30 s gives the pending loads a third of a second of runtime
  // time.
  void Frames(int count = 10) {
    for (int i = 0; i < count; ++i) runtime->Step(1.0 / 30);
  }
};

TEST_F(AssetsHelperTest, WindowBundleNameIsLowerCasedAndTheBuiltInNameIsNot) {
  EXPECT_EQ(AssetsHelper::GetWindowBundleName("ShopWindow"), "window/shopwindow");
  AddBuiltinWindow("ShopWindow", "built-in");
  WindowLoad lower;
  // The built-in lookup keeps the case, so "shopwindow" misses "ShopWindow", and there is no
  // bundle to fall back to.
  AssetsHelper::LoadWindowFromResource("shopwindow", lower.Process(), lower.Finish());
  Frames();
  EXPECT_EQ(lower.WindowName(), "none");
}

TEST_F(AssetsHelperTest, WithoutABundleTheBuiltInWindowIsTheFallback) {
  AddBuiltinWindow("ShopWindow", "built-in");

  WindowLoad fromResource;
  AssetsHelper::LoadWindowFromResource("ShopWindow", fromResource.Process(), fromResource.Finish());
  // At once, without progress.
  EXPECT_EQ(fromResource.finished, 1);
  EXPECT_EQ(fromResource.WindowName(), "built-in");
  EXPECT_TRUE(fromResource.progress.empty());

  WindowLoad fromBundle;
  // This fixture adds no bundles, so the bundle attempt fails first and the built-in window is
  // delivered some frames later.
  AssetsHelper::LoadWindow("ShopWindow", fromBundle.Process(), fromBundle.Finish());
  Frames();
  EXPECT_EQ(fromBundle.finished, 1);
  EXPECT_EQ(fromBundle.WindowName(), "built-in");
  // The failed bundle request's reports, then the built-in load's.
  ASSERT_FALSE(fromBundle.progress.empty());
  // A bundle that is found ends its reports at 1, so the last value tells the two outcomes apart.
  EXPECT_EQ(fromBundle.progress.back(), 0.0f);

  WindowLoad quiet;
  AssetsHelper::LoadWindow("ShopWindow", quiet.Finish());
  Frames();
  EXPECT_EQ(quiet.WindowName(), "built-in");
  // Empty because this overload was given no progress callback, not because the load skipped the
  // bundle attempt.
  EXPECT_TRUE(quiet.progress.empty());
}

TEST_F(AssetsHelperTest, AWindowFoundNowhereEndsWithNoneAfterBothAttempts) {
  WindowLoad viaBundle;
  AssetsHelper::LoadWindow("GhostWindow", viaBundle.Process(), viaBundle.Finish());
  WindowLoad viaResource;
  AssetsHelper::LoadWindowFromResource("GhostWindow", viaResource.Process(), viaResource.Finish());
  // A built-in hit finishes within the call, but a miss goes on to the bundle attempt, which needs
  // frames.
  EXPECT_EQ(viaResource.finished, 0);
  Frames();
  for (const WindowLoad* load : {&viaBundle, &viaResource}) {
    EXPECT_EQ(load->finished, 1);
    EXPECT_EQ(load->window, std::nullopt);
    EXPECT_FALSE(load->progress.empty());
  }
  // The reports are the same whichever source is asked first.
  EXPECT_EQ(viaBundle.progress, viaResource.progress);
}

TEST_F(AssetsHelperTest, WindowNamesThatAreNotPlainIdentifiersAreRefusedAtOnce) {
  // Registered under a refused name, so that a lookup made without the name check would have
  // something to find.
  AddBuiltinWindow("../ShopWindow", "sneaky");
  for (const char* name : {"../ShopWindow", "a/b", "", "Shop Window", "Shop.Window", "Shop\\Window"}) {
    SCOPED_TRACE(name);
    // Cleared for each name, so that the count of 2 below covers just the two loads of this round.
    log.Clear();
    WindowLoad a;
    WindowLoad b;
    AssetsHelper::LoadWindow(name, a.Process(), a.Finish());
    AssetsHelper::LoadWindowFromResource(name, b.Process(), b.Finish());
    for (const WindowLoad* load : {&a, &b}) {
      EXPECT_EQ(load->finished, 1);
      EXPECT_EQ(load->window, std::nullopt);
      EXPECT_TRUE(load->progress.empty());
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, "not a plain identifier"), 2u);
    // The extra frames show that neither callback runs again: the sum stays at 1 + 1 = 2.
    Frames(3);
    EXPECT_EQ(a.finished + b.finished, 2);
  }
}

// Adds bundles whose names are lower case while the assets in them keep their case, such as "Logo"
// in "texture/logo". The loads therefore have to lower only the bundle part of a name.
class BundledAssetsTest : public AssetsHelperTest {
 protected:
  BundledAssetsTest() {
    bundles.Add("window/shopwindow", "ShopWindow", AssetKind::Template, ToBytes(R"({"name": "bundle"})"));
    bundles.Add("atlas/common", "Common", AssetKind::Atlas,
                ToBytes(R"({"name": "Common", "sprites": [{"name": "btn_ok", "width": 120, "height": 48}]})"));
    bundles.Add("font/fzy4", "Fzy4", AssetKind::Font, ToBytes(R"({"name": "Fzy4", "size": 26})"));
    engine::Texture picture(4, 2, engine::TextureFormat::RGB24);
    // A real JPEG, so the load has to decode it. The encoding is lossy, which is why only the size
    // is compared later.
    bundles.Add("texture/logo", "Logo", AssetKind::Texture, engine::EncodeJpeg(picture, 90));
    bundles.Add("texts/readme", "Readme", AssetKind::Text, ToBytes("hello"));
    bundles.Add("prefabs/card", "Card", AssetKind::Template, ToBytes(R"({"name": "Card"})"));
    // The JSON stops after the colon, so the asset is found but cannot be parsed.
    bundles.Add("prefabs/broken", "Broken", AssetKind::Template, ToBytes(R"({"name": )"));
    // Comes after the Add calls, so that the manifest can list their bundles.
    EXPECT_TRUE(bundles.LoadManifest(*runtime));
  }

  // Runs frames until the callback has run; the value it got.
  template <class T>
  std::optional<T> Await(const std::function<void(AssetsHelper::AssetCallback<T>)>& load) {
    std::optional<T> got;
    int calls = 0;
    // The callback writes to locals of this call, so the load has to answer within the frames
    // stepped below.
    load([&](std::optional<T> asset) {
      ++calls;
      got = std::move(asset);
    });
    // Stops at the first answer, and steps no frame if the load answered at once. Twenty steps of
    // 1/30 s bound the wait to two thirds of a second, after which calls is still 0 and the check
    // below fails.
    for (int i = 0; i < 20 && calls == 0; ++i) runtime->Step(1.0 / 30);
    EXPECT_EQ(calls, 1);
    return got;
  }

  CachedBundles bundles;
};

TEST_F(BundledAssetsTest, LoadWindowPrefersTheBundleAndLoadWindowFromResourceTheBuiltInTemplate) {
  AddBuiltinWindow("ShopWindow", "built-in");
  WindowLoad bundle;
  AssetsHelper::LoadWindow("ShopWindow", bundle.Process(), bundle.Finish());
  WindowLoad builtin;
  AssetsHelper::LoadWindowFromResource("ShopWindow", builtin.Process(), builtin.Finish());
  Frames();
  EXPECT_EQ(bundle.WindowName(), "bundle");
  EXPECT_EQ(builtin.WindowName(), "built-in");
  EXPECT_TRUE(builtin.progress.empty());
  // Every report of the bundle request, the last one complete, before the template.
  ASSERT_FALSE(bundle.progress.empty());
  EXPECT_EQ(bundle.progress.back(), 1.0f);
  // Sorted means that the progress never went backwards.
  EXPECT_TRUE(std::is_sorted(bundle.progress.begin(), bundle.progress.end()));

  // Without a built-in template the resource form falls back to the bundle.
  engine::BuiltinResources::Remove(engine::ResourceKind::Window, "ShopWindow");
  WindowLoad fallbackToBundle;
  AssetsHelper::LoadWindowFromResource("ShopWindow", fallbackToBundle.Process(), fallbackToBundle.Finish());
  Frames();
  EXPECT_EQ(fallbackToBundle.WindowName(), "bundle");
  EXPECT_FALSE(fallbackToBundle.progress.empty());
}

TEST_F(BundledAssetsTest, EachKindArrivesConvertedFromItsLowerCasedBundle) {
  auto atlas = Await<engine::AtlasPtr>([](auto done) { AssetsHelper::LoadAtlas("Common", done); });
  // The optional says whether an asset arrived, the pointer inside it whether it is set.
  ASSERT_TRUE(atlas && *atlas);
  ASSERT_NE((*atlas)->Find("btn_ok"), nullptr);
  EXPECT_EQ((*atlas)->Find("btn_ok")->width, 120);

  auto font = Await<engine::FontPtr>([](auto done) { AssetsHelper::LoadUIFont("Fzy4", done); });
  ASSERT_TRUE(font && *font);
  EXPECT_EQ((*font)->Size(), 26);

  auto texture = Await<engine::TexturePtr>([](auto done) { AssetsHelper::LoadTexture("Logo", done); });
  ASSERT_TRUE(texture && *texture);
  EXPECT_EQ((*texture)->Width(), 4);
  EXPECT_EQ((*texture)->Height(), 2);

  auto text = Await<std::string>([](auto done) { AssetsHelper::LoadAssets<std::string>("texts/readme", "Readme", done); });
  // Comparing the optional with the text also fails when nothing arrived.
  EXPECT_EQ(text, "hello");

  // Asked for as AssetPtr, the same asset arrives unconverted, with its kind still readable.
  auto asset = Await<engine::AssetPtr>(
      [](auto done) { AssetsHelper::LoadAssets<engine::AssetPtr>("texts/readme", "Readme", done); });
  ASSERT_TRUE(asset && *asset);
  EXPECT_EQ((*asset)->kind, AssetKind::Text);

  auto card = Await<JsonValue>([](auto done) { AssetsHelper::LoadSceneObject("prefabs/card", "Card", done); });
  ASSERT_TRUE(card);
  EXPECT_EQ(WriteJson(*card), R"({"name":"Card"})");
}

TEST_F(BundledAssetsTest, AnAssetOfAnotherKindOrThatDoesNotConvertGivesNone) {
  // The template argument decides the kind that is wanted. The bundle and the asset both exist
  // here, so the mismatch alone makes the load fail.
  auto fontAsAtlas = Await<engine::AtlasPtr>([](auto done) { AssetsHelper::LoadAssets<engine::AtlasPtr>("font/fzy4", "Fzy4", done); });
  EXPECT_EQ(fontAsAtlas, std::nullopt);
  EXPECT_EQ(log.Count(LogLevel::Warning, "is a font, not a atlas"), 1u);

  auto broken = Await<JsonValue>([](auto done) { AssetsHelper::LoadSceneObject("prefabs/broken", "Broken", done); });
  EXPECT_EQ(broken, std::nullopt);
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Broken\" does not load"), 1u);

  // Here the bundle exists but holds no such asset; in the next load the bundle itself is absent.
  // The caller gets none in both cases.
  auto missing = Await<std::string>([](auto done) { AssetsHelper::LoadAssets<std::string>("texts/readme", "Other", done); });
  EXPECT_EQ(missing, std::nullopt);
  auto noBundle = Await<std::string>([](auto done) { AssetsHelper::LoadAssets<std::string>("texts/none", "Other", done); });
  EXPECT_EQ(noBundle, std::nullopt);
}

TEST_F(BundledAssetsTest, AssetsAreHeldUnderTheCurrentSceneUntilNavigationLeavesIt) {
  for (const char* scene : {"Main", "Lobby"}) {
    engine::BuiltinResources::Add(engine::ResourceKind::Scene, scene, ParseJson(R"({"roots": []})"));
  }
  engine::SceneLoader::LoadScene("Main");
  WindowLoad first;
  AssetsHelper::LoadWindow("ShopWindow", first.Finish());
  WindowLoad second;
  AssetsHelper::LoadWindow("ShopWindow", second.Finish());
  Frames();
  ASSERT_EQ(second.WindowName(), "bundle");
  JsonObjectPtr record = AssetBundleManager::LoadedRecord("window/shopwindow");
  ASSERT_NE(record, nullptr);
  // Loading the same window twice shares one record and adds a reference for each load.
  EXPECT_EQ(JsonUtil::Get<int32_t>(record, "directReferenceCount"), 2);

  Navigation::Instance()->Navigate("Lobby");
  Frames();
  EXPECT_EQ(engine::SceneLoader::ActiveSceneName(), "Lobby");
  // Looked up afresh, because the pointer taken above cannot show whether the manager still lists
  // the record. Leaving Main gave back both references.
  EXPECT_EQ(AssetBundleManager::LoadedRecord("window/shopwindow"), nullptr);

  // Released by hand under the scene now current.
  AssetsHelper::LoadWindow("ShopWindow", first.Finish());
  Frames();
  ASSERT_NE(AssetBundleManager::LoadedRecord("window/shopwindow"), nullptr);
  // One call is enough, as the window was loaded once since the scene changed.
  ResourceController::Instance()->UnloadBundle("window/shopwindow");
  EXPECT_EQ(AssetBundleManager::LoadedRecord("window/shopwindow"), nullptr);
}

}  // namespace
}  // namespace qemo
