/*
 * Requests navigations, steps frames and then compares what can be seen from outside: the active
 * scene, the NAVIGATED events, the back stack, the progress values and the log. Loads pass one at
 * a time through a slot, so a later request waits until the earlier one has shown its scene,
 * failed or been released by its hook. The base fixture works with built-in scenes. The derived
 * one brings some of the same names in asset bundles, to check which copy is shown and when a
 * bundle is released.
 */
#include "content/navigation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "content/asset_bundle_manager.h"
#include "content/asset_bundle_util.h"
#include "core/data_util.h"
#include "core/file_util.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/bundle_request.h"
#include "engine/resources/bundle_writer.h"
#include "engine/resources/manifest.h"
#include "engine/resources/scene_loader.h"
#include "store/store.h"
#include "support/cached_bundles.h"
#include "support/call_journal.h"
#include "support/data_folder_test.h"

namespace qemo {
namespace {

using engine::AssetKind;
using engine::LogLevel;
using test::CachedBundles;

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A post-loading hook that holds the scene until *release, then ends the operation.
engine::Routine Hold(OperationPtr operation, const bool* release, OperationState end) {
  while (!*release) co_await engine::NextFrame();
  // The flag is read through the pointer once a frame, so it has to outlive this routine. Until
  // the state is set here, the navigation that ran the hook stays held.
  operation->SetState(end);
}

// Starts each test with "Main" shown by a direct load rather than a navigation, so the journal and
// the back stack begin empty. Each NAVIGATED event is noted as "previous>current", for example
// "Main>Lobby".
class NavigationTest : public engine::test::DataFolderTest {
 protected:
  NavigationTest() : DataFolderTest("navigation") {
    for (const char* name : {"Main", "Init", "Login", "Lobby", "Shop", "Loading"}) AddScene(name);
    engine::SceneLoader::LoadScene("Main");
    Store::Root()->Register(this, Navigation::NAVIGATED, [this](Store*, ObserverCallbackEventArgs& args) {
      events.push_back(JsonUtil::Get<std::string>(args.Context.Object(), "previousScene") + ">" +
                       JsonUtil::Get<std::string>(args.Context.Object(), "currentScene"));
    });
  }
  // Built-in resources live outside the fixture, so without the reset the scenes added here would
  // still be registered in the next test.
  ~NavigationTest() override { engine::BuiltinResources::Reset(); }

  static void AddScene(const std::string& name) {
    engine::BuiltinResources::Add(engine::ResourceKind::Scene, name,
                                  ParseJson(R"({"roots": [{"name": ")" + name + R"( Root"}]})"));
  }
  // Twelve frames of 1/30 s make 0.4 s. A load needs several frames, so its outcome is checked
  // after this call, while names and context that change with the request can be checked before
  // it.
  void Frames(int count = 12) {
    for (int i = 0; i < count; ++i) runtime->Step(1.0 / 30);
  }
  // Taking empties the journal, so a check sees just the events since the one before it, and ""
  // means that no change was announced.
  std::string Events() { return events.Take(); }
  static Navigation* Nav() { return Navigation::Instance(); }
  static std::string Active() { return engine::SceneLoader::ActiveSceneName(); }

  test::CallJournal events;
};

// "Login" counts as the last target before any navigation, though "Main" is shown. Navigate pushes
// the last target and not the scene on screen, so going back from "Lobby" leads to "Login".
TEST_F(NavigationTest, FirstNavigatePushesLoginSoGoingBackLoadsLogin) {
  EXPECT_EQ(Nav()->CurrentSceneName(), "Main");
  EXPECT_EQ(Nav()->LastNavigateSceneName(), "Login");
  EXPECT_FALSE(Nav()->CanGoBack());

  Nav()->Navigate("Lobby");
  Frames();
  EXPECT_EQ(Events(), "Main>Lobby");
  EXPECT_EQ(Active(), "Lobby");
  EXPECT_NE(runtime->Find("Lobby Root"), nullptr);
  EXPECT_EQ(runtime->Find("Main Root"), nullptr);
  ASSERT_TRUE(Nav()->CanGoBack());

  Nav()->GoBack();
  Frames();
  EXPECT_EQ(Events(), "Lobby>Login");
  EXPECT_EQ(Nav()->LastNavigateSceneName(), "Login");
  // Going back pushes nothing.
  EXPECT_FALSE(Nav()->CanGoBack());
  Nav()->GoBack();
  Frames();
  EXPECT_EQ(Events(), "");
}

// Going to "Init" empties the history: the "Login" pushed by the first Navigate is dropped and no
// last target is left. The move to "Shop" therefore has nothing to push.
TEST_F(NavigationTest, NavigateToInitClearsTheLastTargetSoTheNextNavigatePushesNothing) {
  Nav()->Navigate("Lobby");
  Frames();
  Nav()->NavigateToInit();
  EXPECT_EQ(Nav()->CurrentSceneName(), "Init");
  Nav()->NavigateToInit();  // already the current scene
  Frames();
  EXPECT_EQ(Events(), "Main>Lobby Lobby>Init");
  EXPECT_EQ(Nav()->LastNavigateSceneName(), std::nullopt);
  EXPECT_FALSE(Nav()->CanGoBack());

  Nav()->Navigate("Shop");
  Frames();
  EXPECT_FALSE(Nav()->CanGoBack());
  EXPECT_EQ(Events(), "Init>Shop");

  // An ordinary Navigate would push "Shop" here. This call leaves nothing to go back to, and
  // repeating it adds no second load.
  Nav()->NavigateToLogin();
  Nav()->NavigateToLogin();
  Frames();
  EXPECT_EQ(Events(), "Shop>Login");
  EXPECT_FALSE(Nav()->CanGoBack());
  EXPECT_EQ(Nav()->LastNavigateSceneName(), "Login");
}

// The first call takes the slot at once and the second is queued with its own callback. Each
// pushes the target before it, so the stack becomes "Login", "Lobby" and going back visits them in
// reverse.
TEST_F(NavigationTest, TwoNavigatesInOneFrameLoadOneAfterTheOtherInCallOrder) {
  std::vector<std::string> shown;
  Nav()->Navigate("Lobby", false, nullptr, [&] { shown.push_back("Lobby:" + Active()); });
  Nav()->Navigate("Shop", false, nullptr, [&] { shown.push_back("Shop:" + Active()); });
  EXPECT_EQ(Nav()->CurrentSceneName(), "Lobby");  // the second waits for the slot
  Frames(30);
  EXPECT_EQ(Events(), "Main>Lobby Lobby>Shop");
  EXPECT_EQ(shown, (std::vector<std::string>{"Lobby:Lobby", "Shop:Shop"}));
  EXPECT_EQ(Nav()->CurrentSceneName(), "Shop");

  Nav()->GoBack();
  Frames();
  EXPECT_EQ(Events(), "Shop>Lobby");
  Nav()->GoBack();
  Frames();
  EXPECT_EQ(Events(), "Lobby>Login");
}

// The context's "content" is stored under "resource" by its "sceneId". Asking for the scene
// already shown swaps the context and writes the new entry beside the old one, but causes no load,
// event, push or callback.
TEST_F(NavigationTest, SameTargetWithANewContextWritesItButLoadsNothing) {
  int navigated = 0;
  Nav()->Navigate("Lobby", false, ParseJsonObject(R"({"sceneId": "qemo", "content": {"sceneVersion": 3}})"),
                  [&] { ++navigated; });
  Frames();
  EXPECT_EQ(Events(), "Main>Lobby");
  EXPECT_EQ(navigated, 1);

  JsonObjectPtr context = ParseJsonObject(R"({"sceneId": "sy", "content": {"x": 2}})");
  Nav()->Navigate("Lobby", false, context, [&] { ++navigated; });
  Frames();
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(navigated, 1);
  EXPECT_EQ(Nav()->CurrentSceneContextSceneId(), "sy");
  EXPECT_EQ(WriteJson(Nav()->CurrentSceneContextContent()), R"({"x":2})");
  EXPECT_EQ(WriteJson(Store::Root()->GetObj("resource.sy")), R"({"x":2})");
  EXPECT_EQ(WriteJson(Store::Root()->GetObj("resource.qemo")), R"({"sceneVersion":3})");
  // The per-scene configuration is a copy: changing it leaves the context as it was.
  Store::Root()->Set("resource.sy.x", 5);
  EXPECT_EQ(WriteJson(Nav()->CurrentSceneContextContent()), R"({"x":2})");

  // Only one name was pushed.
  Nav()->GoBack();
  Frames();
  EXPECT_FALSE(Nav()->CanGoBack());
}

// The second argument asks for "Loading" to be shown in between. It is announced like other
// scenes, and each event comes after the scene it names has become active.
TEST_F(NavigationTest, WithTheLoadingSceneObserversSeeTwoChanges) {
  std::vector<std::string> activeAtEvent;
  Store::Root()->Register(&activeAtEvent, Navigation::NAVIGATED,
                          [&](Store*, ObserverCallbackEventArgs&) { activeAtEvent.push_back(Active()); });
  Nav()->Navigate("Lobby", true);
  Frames(30);
  EXPECT_EQ(Events(), "Main>Loading Loading>Lobby");
  EXPECT_EQ(activeAtEvent, (std::vector<std::string>{"Loading", "Lobby"}));
}

// With no bundle to fetch, the whole range belongs to the scene load. The second pass checks that
// progress starts from 0 again instead of staying at the 1 left by the first.
TEST_F(NavigationTest, BuiltInSceneProgressRunsToNinetyPercentThenToOne) {
  std::vector<double> series;
  Store::Root()->Updated(&series, "navigation.loadingProgress", [&](Store*, ObserverCallbackEventArgs& args) {
    if (args.Context.Json().IsNumber()) series.push_back(args.Context.Json().NumberAsDouble());
  });
  for (const char* scene : {"Lobby", "Shop"}) {
    SCOPED_TRACE(scene);
    series.clear();
    Nav()->Navigate(scene);
    Frames();
    // The comparison is exact, and 0.3f widened to double differs from the double 0.3, so the
    // float suffixes are part of the expectation.
    const std::vector<double> expected{0, 0.3f, 0.6f, 0.9f, 1};
    EXPECT_EQ(series, expected);
    EXPECT_EQ(Nav()->LoadingProgress(), 1);
  }
}

// A hook runs with the load at 0.9 and the old scene still active, and its routine ends the
// operation it was given. While "Lobby" is held, "Shop" waits behind it, and the current name and
// context go on describing "Lobby".
TEST_F(NavigationTest, AHookHoldsTheSceneAndEveryLaterNavigationUntilItEnds) {
  bool releaseLobby = false;
  bool releaseShop = false;
  std::vector<std::string> hooks;
  Nav()->Postloading(this, "Lobby", [&](Store*, ObserverCallbackEventArgs& args) {
    hooks.push_back("Lobby hook in " + Active());
    return Hold(args.Context.Operation(), &releaseLobby, OperationState::Errored);
  });
  Nav()->Postloading(this, "Shop", [&](Store*, ObserverCallbackEventArgs& args) {
    return Hold(args.Context.Operation(), &releaseShop, OperationState::Successful);
  });
  // Progress is sampled inside the event, because the next load moves it on soon afterwards.
  std::vector<double> progressAtEvent;
  Store::Root()->Register(&progressAtEvent, Navigation::NAVIGATED,
                          [&](Store*, ObserverCallbackEventArgs&) { progressAtEvent.push_back(Nav()->LoadingProgress()); });

  Nav()->Navigate("Lobby", false, ParseJsonObject(R"({"sceneId": "qemo"})"));
  // The target's context is read from the moment its load takes the slot.
  EXPECT_EQ(Nav()->CurrentSceneContextSceneId(), "qemo");
  Frames(60);
  Nav()->Navigate("Shop", false, ParseJsonObject(R"({"sceneId": "nn"})"));
  Frames(60);
  EXPECT_EQ(hooks, std::vector<std::string>{"Lobby hook in Main"});
  EXPECT_EQ(Active(), "Main");
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(Nav()->CurrentSceneName(), "Lobby");
  EXPECT_EQ(Nav()->CurrentSceneContextSceneId(), "qemo");
  EXPECT_EQ(Nav()->LoadingProgress(), 0.9f);

  // An errored hook still shows the scene, with the progress below 1.
  releaseLobby = true;
  Frames();
  EXPECT_EQ(Events(), "Main>Lobby");
  // "Shop" has taken the freed slot, so its context is current already, though its own hook still
  // keeps it from being shown.
  EXPECT_EQ(Nav()->CurrentSceneContextSceneId(), "nn");
  releaseShop = true;
  Frames();
  EXPECT_EQ(Events(), "Lobby>Shop");
  EXPECT_EQ(progressAtEvent, (std::vector<double>{0.9f, 1}));
}

// A sceneId serves as a store key, so "a.b" would lead to resource.a.b instead of one entry under
// "resource". Scene names with separators, dots, brackets or spaces are refused too, as are an
// empty name and a sceneId that is not text.
TEST_F(NavigationTest, NamesThatAreNotPlainIdentifiersAreRefused) {
  struct Case {
    const char* scene;
    const char* context;
  };
  const Case cases[] = {
      {"../Lobby", nullptr},
      {"Lobby/x", nullptr},
      {"", nullptr},
      {"Lob by", nullptr},
      {"Lobby.x", nullptr},
      {"Lobby[0]", nullptr},
      {"Lobby", R"({"sceneId": "a.b", "content": {"x": 1}})"},
      {"Lobby", R"({"sceneId": "q[0]"})"},
      {"Lobby", R"({"sceneId": 5, "content": {}})"},
  };
  // The cases share one fixture: a refused call changes no state, so just the log has to be
  // cleared between them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    log.Clear();
    Nav()->Navigate(c.scene, true, c.context ? ParseJsonObject(c.context) : nullptr);
    Frames();
    EXPECT_EQ(log.Count(LogLevel::Warning, "not a plain identifier"), 1u);
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(Nav()->CurrentSceneName(), "Main");
    EXPECT_EQ(Nav()->LastNavigateSceneName(), "Login");
    EXPECT_FALSE(Nav()->CanGoBack());
    EXPECT_TRUE(Store::Root()->GetObj("navigation").IsNull());
    EXPECT_TRUE(Store::Root()->GetObj("resource").IsNull());
  }
}

// The name has a valid form but no scene answers to it. The request must undo its name changes and
// give the slot back, or "Lobby" further down would wait for ever.
TEST_F(NavigationTest, ASceneFoundNowhereFreesTheSlotAndKeepsTheShownScene) {
  Nav()->Navigate("Nowhere");
  Frames();
  EXPECT_EQ(log.Count(LogLevel::Error, "Navigation: no scene \"Nowhere\""), 1u);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(Active(), "Main");
  EXPECT_EQ(Nav()->CurrentSceneName(), "Main");
  // The names are as before the request.
  EXPECT_EQ(Nav()->LastNavigateSceneName(), "Login");
  EXPECT_FALSE(Nav()->CanGoBack());

  // A retry loads again, and other navigations are not held.
  Nav()->Navigate("Nowhere");
  Frames();
  // The log is not cleared, so 2 means one more error: the failed target did not become the
  // current scene, which would have made the retry do nothing.
  EXPECT_EQ(log.Count(LogLevel::Error, "Navigation: no scene \"Nowhere\""), 2u);
  Nav()->Navigate("Lobby");
  Frames();
  EXPECT_EQ(Events(), "Main>Lobby");
}

// With the loading scene shown, a target found nowhere gives the player back the scene the
// loading scene replaced, and the names are as before the request.
TEST_F(NavigationTest, ASceneFoundNowhereBehindTheLoadingSceneLoadsBackTheSceneItReplaced) {
  // This first move puts "Login" on the stack and makes "Lobby" the last target, so a wrong
  // restore of either would show below.
  Nav()->Navigate("Lobby");
  Frames();
  ASSERT_EQ(Events(), "Main>Lobby");
  bool navigated = false;
  Nav()->Navigate("Nowhere", true, nullptr, [&] { navigated = true; });
  Frames();
  EXPECT_EQ(log.Count(LogLevel::Error, "Navigation: no scene \"Nowhere\""), 1u);
  EXPECT_EQ(Events(), "Lobby>Loading Loading>Lobby");
  EXPECT_EQ(Active(), "Lobby");
  EXPECT_NE(runtime->Find("Lobby Root"), nullptr);
  EXPECT_EQ(runtime->Find("Loading Root"), nullptr);
  EXPECT_EQ(Nav()->CurrentSceneName(), "Lobby");
  EXPECT_EQ(Nav()->LastNavigateSceneName(), "Lobby");
  EXPECT_FALSE(navigated) << "the callback belongs to the scene that was never shown";

  // The back stack holds "Login" alone, as before; the slot is free.
  Nav()->GoBack();
  Frames();
  EXPECT_EQ(Events(), "Lobby>Login");
  EXPECT_FALSE(Nav()->CanGoBack());
}

// The callback's exception is logged once and goes no further, so the navigation still ends and
// the next request gets the slot.
TEST_F(NavigationTest, ACallbackThatFailsDoesNotHoldTheSlot) {
  Nav()->Navigate("Lobby", false, nullptr, [] { throw std::runtime_error("boom"); });
  Frames();
  EXPECT_EQ(log.Count(LogLevel::Exception, "boom"), 1u);
  EXPECT_EQ(Events(), "Main>Lobby");
  Nav()->Navigate("Shop");
  Frames();
  EXPECT_EQ(Events(), "Lobby>Shop");
}

// Scenes "Main", "Loading" and "Lobby" also come in bundles; "Main" is shown from its bundle.
class BundledNavigationTest : public NavigationTest {
 protected:
  // The order matters: the bundles are added, the manifest is loaded, and then a scene can be
  // asked for by name; the operation's result is the path to load it by. Failures use EXPECT and
  // null checks because ASSERT macros return a way out that a constructor does not allow.
  BundledNavigationTest() {
    for (const char* scene : {"Main", "Loading", "Lobby"}) {
      bundles.Add(AssetBundleManager::GetSceneBundleName(scene), scene, AssetKind::Scene,
                  ToBytes(R"({"roots": [{"name": ")" + std::string(scene) + R"( Bundle Root"}]})"));
    }
    EXPECT_TRUE(bundles.LoadManifest(*runtime));
    OperationPtr main;
    AssetBundleManager::GetScene("Main", [&](const OperationPtr& op) { main = op; });
    Frames();
    EXPECT_TRUE(main && main->State() == OperationState::Successful);
    if (const auto* path = main ? std::any_cast<std::string>(&main->Result) : nullptr) {
      engine::SceneLoader::LoadScene(*path);
    }
    EXPECT_NE(runtime->Find("Main Bundle Root"), nullptr);
  }
  // The scene bundles loaded now.
  static std::string Held() {
    std::string text;
    for (const char* scene : {"Main", "Loading", "Lobby"}) {
      if (AssetBundleManager::LoadedRecord(AssetBundleManager::GetSceneBundleName(scene))) {
        text += (text.empty() ? "" : " ") + std::string(scene);
      }
    }
    return text;
  }

  CachedBundles bundles;
};

// At each event one scene bundle is held, that of the scene just shown: "Main" is gone by the time
// "Loading" is announced, and "Loading" by the time "Lobby" is. The list is read inside the event,
// since later just the final state is left.
TEST_F(BundledNavigationTest, TheLoadingSceneReleasesTheOldSceneAtOnceAndIsReleasedItselfAtTheEnd) {
  std::vector<std::string> heldAtEvent;
  Store::Root()->Register(&heldAtEvent, Navigation::NAVIGATED,
                          [&](Store*, ObserverCallbackEventArgs&) { heldAtEvent.push_back(Held()); });
  EXPECT_EQ(Held(), "Main");
  Nav()->Navigate("Lobby", true);
  Frames(30);
  EXPECT_EQ(Events(), "Main>Loading Loading>Lobby");
  EXPECT_EQ(heldAtEvent, (std::vector<std::string>{"Loading", "Lobby"}));
  // The bundle's scenes win over the built-in ones of the same name.
  EXPECT_NE(runtime->Find("Lobby Bundle Root"), nullptr);
  EXPECT_EQ(runtime->Find("Lobby Root"), nullptr);

  // Leaving a built-in scene releases nothing else.
  Nav()->Navigate("Shop");
  Frames();
  EXPECT_EQ(Events(), "Lobby>Shop");
  EXPECT_EQ(Held(), "");
}

// The scene load's own 0.3, 0.6 and 0.9 are squeezed into the upper half of the range, giving
// about 0.65, 0.8 and 0.95 after the 0.5 for the bundle.
TEST_F(BundledNavigationTest, BundleSceneProgressRunsOverTwoSteps) {
  std::vector<double> series;
  Store::Root()->Updated(&series, "navigation.loadingProgress", [&](Store*, ObserverCallbackEventArgs& args) {
    if (args.Context.Json().IsNumber()) series.push_back(args.Context.Json().NumberAsDouble());
  });
  Nav()->Navigate("Lobby");
  Frames();
  // Half for the bundle (here at once from the version cache), half for the scene load.
  const std::vector<double> expected{0,
                                     0.5,
                                     DataUtil::CalculateProgress(2, 1, 0.3f),
                                     DataUtil::CalculateProgress(2, 1, 0.6f),
                                     DataUtil::CalculateProgress(2, 1, 0.9f),
                                     1};
  EXPECT_EQ(series, expected);
}

}  // namespace
}  // namespace qemo
