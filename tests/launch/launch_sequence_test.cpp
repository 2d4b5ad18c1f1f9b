// The launch: scene "Main" (splash pictures, cached manifest and patch loader), scene
// "Init" (connection state, initialisation progress, the application object), the
// application object's first frame and quit box, the loading scene and the version label.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/navigation.h"
#include "content/resource_controller.h"
#include "content/resource_keys.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/input/input.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/image_codec.h"
#include "engine/resources/scene_loader.h"
#include "engine/widgets/label.h"
#include "engine/widgets/progress_bar.h"
#include "engine/widgets/texture_widget.h"
#include "launch/app.h"
#include "launch/init.h"
#include "launch/loading_scene.h"
#include "launch/main.h"
#include "launch/ui_version_code_setter.h"
#include "net/session/network_controller.h"
#include "patch/patch_domain.h"
#include "services/bridge.h"
#include "services/cache.h"
#include "services/configuration.h"
#include "store/loom.h"
#include "store/store.h"
#include "support/cached_bundles.h"
#include "support/call_journal.h"
#include "support/data_folder_test.h"
#include "support/patch_test_support.h"
#include "support/scripted_host.h"
#include "support/shown_boxes.h"
#include "support/step_until.h"
#include "support/test_http_server.h"
#include "ui/windows/controller/ui_game_event_listener_across_scenes.h"
#include "ui/windows/controller/ui_message_box.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/limit/overdose_preventor.h"

namespace qemo {
namespace {

using engine::GameObject;
using engine::test::TestHttpServer;

// The texture is never painted, because the tests look only at its size. The bytes come back as a
// string so that they can serve directly as an HTTP body.
std::string JpegOf(int width, int height) {
  engine::Texture texture(width, height, engine::TextureFormat::RGB24);
  const auto bytes = engine::EncodeJpeg(texture, 90);
  return {bytes.begin(), bytes.end()};
}

// Holds the process-wide settings these tests change, the fake web server and the recording
// callbacks. Each test starts from the constructor's run; NewRun replaces that run when a test
// needs what an earlier one left in the cache.
class LaunchSequenceTest : public engine::test::DataFolderTest {
 protected:
  LaunchSequenceTest() : DataFolderTest("launch_sequence") {
    savedUrls = Configuration::GATE_SERVER_URLS;
    Configuration::GATE_SERVER_URLS = {web.Url("/gate/entry")};
    savedKey = PatchSignature::PUBLIC_KEY;
    savedBuild = Configuration::VERSION_CODE;
    // The caller owns the host it receives, and the fixture keeps a plain pointer to the latest
    // one. That pointer stays null until a host has been made, and a later host replaces it.
    Bridge::UseHostFactory([this] {
      auto made = std::make_unique<test::ScriptedHost>();
      host = made.get();
      return made;
    });
    Loom::Instantiate();
  }
  // A new run of the client. The runner is made first, so that it is still known while
  // the services go at shutdown.
  void NewRun() {
    Restart();
    Loom::Instantiate();
  }
  ~LaunchSequenceTest() override {
    // The runtime belongs to the base class, so left alone it would outlive this class's members.
    // It goes first because patch slots and the host factory capture this and reach journal,
    // heldLoaders and host, and because shutdown should still run under the test's settings.
    runtime.reset();
    PatchDomain::Instance()->ResetDomain();
    PatchSlots::RemoveAll();
    Bridge::UseHostFactory({});
    Configuration::GATE_SERVER_URLS = savedUrls;
    PatchSignature::PUBLIC_KEY = savedKey;
    Configuration::VERSION_CODE = savedBuild;
    engine::BuiltinResources::Reset();
  }

  // The gate is not asked: the tests of the scenes look at them alone.
  void WithoutGate() {
    // The slot answers in place of the real method, so no request reaches the web server. Each
    // call leaves the word "gate" in the journal.
    PatchSlots::Install("NetworkController.ConnectWithGate", [this](const ScriptValue&, std::vector<ScriptValue>&) {
      journal.push_back("gate");
      return ScriptValue();
    });
  }
  // The cached patch loader's load waits until the test reports it.
  void HoldLoader() {
    // Argument 0 is the bundle's name and argument 2 the completion callback. The callback is only
    // stored, so the load stays pending for as long as the test wishes.
    PatchSlots::Install("AssetBundleManager.GetAsset", [this](const ScriptValue&, std::vector<ScriptValue>& args) {
      EXPECT_EQ(FromScript<std::string>(args.at(0)), Main::HOTFIX_LOADER_BUNDLE_NAME);
      heldLoaders.push_back(FromScript<OperationCallback>(args.at(2)));
      return ScriptValue();
    });
  }
  // The index counts loader requests in the order they were made. The load is reported as failed,
  // so a scene that goes on afterwards shows that it needs the loader to be finished, not to
  // succeed. A failing ASSERT here leaves only this helper, not the calling test.
  void ReleaseLoader(size_t index) {
    ASSERT_LT(index, heldLoaders.size());
    auto failed = std::make_shared<Operation>();
    failed->Result = std::string("no cached loader");
    failed->SetState(OperationState::Errored);
    heldLoaders[index](failed);
  }

  // Deley is set after the scene is loaded but before the caller's next frame. The checks are
  // EXPECTs because ASSERT cannot be used in a function that returns a value, so null can come
  // back and callers that use the result must test it.
  Main* LoadMain(float deley) {
    EXPECT_TRUE(engine::SceneLoader::LoadScene("Main"));
    GameObject* root = runtime->Find("Main Root");
    Main* main = root ? root->GetComponent<Main>() : nullptr;
    EXPECT_NE(main, nullptr);
    if (main) main->Deley = deley;
    return main;
  }
  // This is the scene Navigation was asked for, which can differ from the one on screen. A test
  // that needs "Init" to be active has to step more frames and ask SceneLoader.
  static bool InitOpened() { return Navigation::Instance()->CurrentSceneName() == Navigation::INIT_SCENE_NAME; }
  void Frames(int count, double seconds = 0.1) {
    for (int i = 0; i < count; ++i) runtime->Step(seconds);
  }
  // The virtual time of the frame in which scene "Init" was asked for; -1 when it was
  // not within maxSeconds.
  double StepUntilInitOpens(double maxSeconds, const std::function<void()>& eachFrame = {}) {
    // maxSeconds is a point on the runtime's clock, not a duration, so a caller well into a run
    // adds the current time. eachFrame runs after the step and before the check, and so also sees
    // the frame in which "Init" is opened.
    while (runtime->Time() < maxSeconds) {
      runtime->Step(0.1);
      if (eachFrame) eachFrame();
      if (InitOpened()) return runtime->Time();
    }
    return -1;
  }
  // Null means either that no object has this path or that the object lacks the component.
  template <class T>
  T* Find(const std::string& path) const {
    GameObject* object = runtime->Find(path);
    return object ? object->GetComponent<T>() : nullptr;
  }

  // The gate, and the host of the splash pictures.
  TestHttpServer web;
  // The process-wide values found at the start, which the destructor puts back so that later tests
  // in the same program are not affected.
  std::vector<std::string> savedUrls;
  std::string savedKey;
  int32_t savedBuild = 0;
  test::ScriptedHost* host = nullptr;
  test::CallJournal journal;
  // One entry for each loader request, in order, holding the callback that ReleaseLoader answers.
  std::vector<OperationCallback> heldLoaders;
};

// ---- Scene "Main"

TEST_F(LaunchSequenceTest, WithoutSplashScreensInitOpensOnceBothTheInfoWaitAndTheLoaderAreDone) {
  WithoutGate();
  struct Case {
    const char* name;
    double releaseLoaderAt;
    double opensFrom;  // Deley is 1 s
  };
  // "Init" opens at the later of the two waits: with Deley at 1 s, a loader done at 0.3 gives 1.0,
  // and one done at 2.5 gives 2.5.
  const Case cases[] = {
      {"the splash takes longer", 0.3, 1.0},
      {"the loader takes longer", 2.5, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun();
    // The callbacks kept so far belong to the previous run. Left in, they would make the count
    // below 2 in the second case, and index 0 would answer a scene that is gone.
    heldLoaders.clear();
    HoldLoader();
    Main* main = LoadMain(1.0f);
    ASSERT_TRUE(main);
    runtime->Step(0.1);
    ASSERT_EQ(heldLoaders.size(), 1u);  // the manifest is not cached: the loader is asked for at once
    GameObject* info = runtime->Find("Main Root/Info");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->ActiveSelf());
    bool released = false;
    // The loader is answered in the first frame at or after releaseLoaderAt, and the flag keeps it
    // from being answered twice. Info is not checked in the frame that opens "Init", since the
    // callback still runs in that frame.
    const double opened = StepUntilInitOpens(5, [&] {
      if (!released && runtime->Time() >= c.releaseLoaderAt) {
        ReleaseLoader(0);
        released = true;
      }
      if (!InitOpened()) {
        EXPECT_TRUE(info->ActiveSelf());  // and it stays shown
      }
    });
    // A result of -1, meaning "Init" never opened, fails here. The upper bound leaves about two
    // frames of 0.1 s for the change to be noticed.
    EXPECT_GE(opened, c.opensFrom);
    EXPECT_LT(opened, c.opensFrom + 0.25);
    // So far "Init" has only been asked for; these frames give the navigation time to make it the
    // active scene.
    Frames(10);
    EXPECT_EQ(engine::SceneLoader::ActiveSceneName(), "Init");
  }
}

TEST_F(LaunchSequenceTest, ThreeCachedAddressesWithOneFailingShowTheTwoPicturesInTurnOnceAllHaveFinished) {
  WithoutGate();
  web.Answer("/small.jpg", {.body = JpegOf(4, 3)});
  // Arrives over many frames.
  web.Answer("/large.jpg", {.body = JpegOf(6, 5), .parts = 5});
  // No answer is set up for /missing.jpg, which makes it the failing address. It stands between
  // the two good ones, so a failure must not stop the address after it.
  Main::SetSplashScreens(ParseJson(R"([")" + web.Url("/large.jpg") + R"(", ")" + web.Url("/missing.jpg") +
                                   R"(", ")" + web.Url("/small.jpg") + R"("])")
                             .Array());
  NewRun();  // a later run finds the list
  ASSERT_TRUE(Main::SplashScreens());
  EXPECT_EQ(Main::SplashScreens()->size(), 3u);

  // Handles: with a fault the scene may be gone early.
  const engine::Handle<Main> main = LoadMain(1.0f);
  ASSERT_TRUE(main);
  const engine::Handle<GameObject> splash = runtime->Find("Main Root/Splash");
  ASSERT_TRUE(splash);
  // Reads the active children afresh on each call, and gives an empty list once the splash object
  // is gone.
  const auto shown = [&] {
    std::vector<engine::TextureWidget*> active;
    if (!splash) return active;
    for (GameObject* child : splash->Children()) {
      if (child->ActiveSelf()) active.push_back(child->GetComponent<engine::TextureWidget>());
    }
    return active;
  };
  // Nothing is shown before every download has finished. Frames of whole binary fractions,
  // so that however many the downloads take, the times below add up exactly.
  size_t madeAtFirstShow = 0;
  // If the scene disappears, the condition ends the wait instead of touching it, and the ASSERT
  // after the loop reports the loss. madeAtFirstShow is rewritten on every check, so it ends as
  // the number of pictures that existed when the first became visible.
  ASSERT_TRUE(test::StepUntil(
      *runtime,
      [&] {
        if (!main) return true;
        madeAtFirstShow = main->Images.size();
        return !shown().empty();
      },
      30, 1.0 / 128));
  ASSERT_TRUE(main);
  ASSERT_EQ(madeAtFirstShow, 2u);
  GameObject* root = runtime->Find("Main Root");
  ASSERT_TRUE(root);
  GameObject* info = root->FindChild("Info");
  ASSERT_TRUE(info);
  // With pictures to show, Info gives way to them; without any it stays visible, as the previous
  // test expects.
  EXPECT_FALSE(info->ActiveSelf());
  // The failed address leaves no empty child behind: three addresses, two pictures.
  EXPECT_EQ(splash->ChildCount(), 2u);

  // Each picture alone, sized to its pixels, for Deley seconds.
  std::vector<std::string> sizes;
  for (int picture = 0; picture < 2; ++picture) {
    ASSERT_TRUE(main);
    std::vector<engine::TextureWidget*> now = shown();
    ASSERT_EQ(now.size(), 1u);
    ASSERT_TRUE(now[0]);
    ASSERT_TRUE(now[0]->MainTexture());
    ASSERT_GT(main->Images.size(), static_cast<size_t>(picture));
    EXPECT_EQ(now[0]->Width(), now[0]->MainTexture()->Width());
    EXPECT_EQ(now[0]->Height(), now[0]->MainTexture()->Height());
    sizes.push_back(std::to_string(now[0]->Width()) + "x" + std::to_string(now[0]->Height()));
    EXPECT_EQ(now[0], main->Images[static_cast<size_t>(picture)].Get());
    const double from = runtime->Time();
    // Steps until the set of visible pictures changes, at most 30 frames or 3.75 s, so a picture
    // that never goes away fails the upper bound instead of hanging. With Deley at 1 s, 8 frames
    // (1.0) or 9 (1.125) pass, and 10 (1.25) do not.
    for (int frame = 0; frame < 30 && shown() == now; ++frame) runtime->Step(0.125);
    EXPECT_GE(runtime->Time() - from, 1.0);
    EXPECT_LT(runtime->Time() - from, 1.25);
    // Only the first picture is checked, because "Init" may open in the very frame in which the
    // last one is hidden.
    if (picture == 0) {
      EXPECT_FALSE(InitOpened());
    }
  }
  // Sorted because the test does not prescribe which picture comes first.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::string>{"4x3", "6x5"}));
  EXPECT_TRUE(shown().empty());
  const double hidden = runtime->Time();
  // "Init" may already have been asked for in the frame that hid the last picture. Stepping on
  // would then report a later frame, so the present time is taken.
  const double opened = InitOpened() ? hidden : StepUntilInitOpens(hidden + 1);
  EXPECT_GE(opened, hidden);
  EXPECT_LT(opened, hidden + 0.25);
}

TEST_F(LaunchSequenceTest, AMainLeftWhileLoadingDoesNotKeepTheNextOneFromOpeningInit) {
  WithoutGate();
  HoldLoader();
  LoadMain(1.0f);
  // Three frames are 0.3 s, less than Deley, so the scene is left with both its waits still
  // unfinished.
  Frames(3);
  ASSERT_EQ(heldLoaders.size(), 1u);
  ASSERT_TRUE(engine::SceneLoader::LoadScene("Empty"));
  Frames(2);
  ReleaseLoader(0);  // its answer reaches no scene
  // 1.5 s is longer than the first scene's Deley. Both of its waits would be over by now, so a
  // leftover of that scene would have had time to open "Init".
  Frames(15);
  EXPECT_FALSE(InitOpened());

  LoadMain(1.0f);
  Frames(2);
  // The second scene has to make a request of its own rather than count on the one the first scene
  // left.
  ASSERT_EQ(heldLoaders.size(), 2u);
  ReleaseLoader(1);
  EXPECT_GT(StepUntilInitOpens(runtime->Time() + 2), 0);
}

TEST_F(LaunchSequenceTest, TheCachedPatchLoaderIsInForceWhenInitOpens) {
  WithoutGate();
  test::TestPublisher publisher;
  // The loader below is signed by this publisher, so its key must be the one in force for the
  // signature to match. The fixture's destructor puts the former key back.
  PatchSignature::PUBLIC_KEY = publisher.PublicKeyHex();
  const std::string loader = WriteJson(JsonValue(publisher.SignedLoader(
      {Configuration::VERSION_CODE,
       {R"(hotfix.install("Greeter.Greet", function(self, name) return "patched " .. name end))"},
       {},
       {},
       {}})));
  test::CachedBundles bundles;
  bundles.Add(Main::HOTFIX_LOADER_BUNDLE_NAME, Main::HOTFIX_LOADER_NAME, engine::AssetKind::Text,
              Bytes(loader.begin(), loader.end()));
  ASSERT_TRUE(bundles.LoadManifest(*runtime));
  NewRun();  // the next run finds manifest and loader in the cache

  test::Greeter greeter;
  EXPECT_EQ(greeter.Greet("x", 1), "hello x");
  std::string greetingAtInit;
  // Only the first greeting is kept, so the patch must already work at the first navigation event.
  // A patch that came into force later would leave "hello x" here.
  Store::Root()->Register(this, Navigation::NAVIGATED, [&](Store*, ObserverCallbackEventArgs&) {
    if (greetingAtInit.empty()) greetingAtInit = greeter.Greet("x", 1);
  });
  LoadMain(0.2f);
  EXPECT_GT(StepUntilInitOpens(5), 0);
  Frames(10);
  EXPECT_EQ(greetingAtInit, "patched x");
}

// ---- Scene "Init"

TEST_F(LaunchSequenceTest, InitShowsTheConnectionStateAndTheInitialisationProgress) {
  WithoutGate();
  ASSERT_TRUE(engine::SceneLoader::LoadScene("Init"));
  auto* label = Find<engine::Label>("Init Root/Content");
  auto* bar = Find<engine::ProgressBar>("Init Root/Progress");
  Init* init = Find<Init>("Init Root");
  ASSERT_TRUE(label && bar && init);
  EXPECT_EQ(bar->Value(), 0.0f);
  EXPECT_EQ(label->Text(), "");  // no state before the first connection

  struct StateCase {
    const char* state;
    const char* label;
  };
  // The order matters: state 2 writes nothing, so its expected text is the one state 1 left. Each
  // label is read straight after Set, without a frame, so the scene has to react within the call.
  const StateCase states[] = {
      {"1", "连接中..."}, {"2", "连接中..."},  // Connected leaves it
      {"3", "网络错误..."}, {"null", "网络错误..."}, {"0", "网络关闭"},
  };
  for (const StateCase& c : states) {
    SCOPED_TRACE(c.state);
    Store::Root()->Set(NetworkController::STATE_PATH, ParseJson(c.state));
    EXPECT_EQ(label->Text(), c.label);
  }

  struct InitingCase {
    JsonObjectPtr args;
    float progress;
    const char* label;
  };
  // The second case follows one with text, so its empty label shows that missing content clears
  // the old words. The third has no arguments at all and must behave the same way.
  const InitingCase initing[] = {
      {MakeObject({{"content", "正在检测版本..."}}), 0.4f, "正在检测版本..."},
      {MakeObject(), 0.75f, ""},
      {nullptr, 1.0f, ""},
  };
  for (const InitingCase& c : initing) {
    auto operation = std::make_shared<Operation>();
    if (c.args) operation->Args = c.args;
    operation->Progress = c.progress;
    Store::Root()->Do(ResourceKeys::INITING, operation);
    EXPECT_EQ(label->Text(), c.label);
    EXPECT_FLOAT_EQ(bar->Value(), c.progress);
  }

  // The last case left the label empty. State 1 would write its text if the disabled component
  // still listened, so an empty label proves that it does not.
  init->SetEnabled(false);
  Store::Root()->Set(NetworkController::STATE_PATH, JsonValue(1));
  EXPECT_EQ(label->Text(), "");
}

TEST_F(LaunchSequenceTest, InitAnswersItsControlsAndShowsTheVersion) {
  WithoutGate();
  int agreements = 0;
  Store::Root()->Register(this, "user.show.agreement", [&](Store*, ObserverCallbackEventArgs& e) {
    EXPECT_TRUE(e.Context.IsNull());
    ++agreements;
  });
  ASSERT_TRUE(engine::SceneLoader::LoadScene("Init"));
  Frames(1);
  engine::Input::Tap("Init Root/Agreement");
  Frames(1);
  EXPECT_EQ(agreements, 1);

  Init* init = Find<Init>("Init Root");
  ASSERT_TRUE(init);
  EXPECT_FALSE(init->GuestAllowed());
  // Only a real boolean true allows guests. A missing value, the text "yes" and false all refuse,
  // so a non-empty value is not enough.
  for (const char* value : {R"("yes")", "false"}) {
    Store::Root()->Set("resource.enables.guestLogin", ParseJson(value));
    EXPECT_FALSE(init->GuestAllowed()) << value;
  }
  Store::Root()->Set("resource.enables.guestLogin", JsonValue(true));
  EXPECT_TRUE(init->GuestAllowed());

  auto* version = Find<engine::Label>("Init Root/Version");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Text(), "Ver.1.8.0.r0");
}

TEST_F(LaunchSequenceTest, TheVersionLabelShowsBuildAndResourceVersionsOnceAtStart) {
  struct Case {
    int32_t build;
    int32_t resource;
    bool ownLabel;
    const char* text;
  };
  // The build number is split into its last two pairs of digits and what stands before them: 20103
  // is 2, 01, 03 and reads 2.1.3, while 10800 reads 1.8.0. The cached resource version follows the
  // r.
  const Case cases[] = {
      {10800, 0, true, "Ver.1.8.0.r0"},
      {10800, 12, false, "Ver.1.8.0.r12"},
      {20103, 3, true, "Ver.2.1.3.r3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Configuration::VERSION_CODE = c.build;
    Cache::SetInt(ResourceController::VERSION_CODE_KEY, c.resource);
    GameObject* object = runtime->CreateObject("Version");
    auto* own = object->AddComponent<engine::Label>();
    auto* other = runtime->CreateObject("Other")->AddComponent<engine::Label>();
    auto* setter = object->AddComponent<UIVersionCodeSetter>();
    // An assigned label takes precedence over the one on the setter's own object, which then stays
    // empty. It is assigned before the first frame, since the text is written only once, at start.
    if (!c.ownLabel) setter->VersionCodeLabel = other;
    Frames(1);
    EXPECT_EQ((c.ownLabel ? own : other)->Text(), c.text);
    EXPECT_EQ((c.ownLabel ? other : own)->Text(), "");
    Cache::SetInt(ResourceController::VERSION_CODE_KEY, c.resource + 1);
    Frames(1);
    EXPECT_EQ((c.ownLabel ? own : other)->Text(), c.text);  // not refreshed
  }
}

// ---- The application object

TEST_F(LaunchSequenceTest, InitMakesTheAppOnceWhoseFirstFrameSetsTheScreenAndAsksTheGate) {
  web.Answer("/gate/entry", {.fault = TestHttpServer::Fault::Stall});
  // Checked beforehand so that the values found later can be put down to the application object.
  EXPECT_NE(runtime->TargetFrameRate(), 30);
  EXPECT_FALSE(runtime->NeverSleep());
  ASSERT_TRUE(engine::SceneLoader::LoadScene("Init"));
  Frames(1);
  App* app = App::InstanceIfAny();
  ASSERT_TRUE(app);
  EXPECT_TRUE(app->gameObject()->IsPersistent());
  EXPECT_EQ(app->gameObject()->Name(), "App");
  // The object exists after the previous frame; this one lets its own first frame run, which
  // applies the screen settings and makes the bridge.
  Frames(1);
  EXPECT_EQ(runtime->TargetFrameRate(), 30);
  EXPECT_TRUE(runtime->NeverSleep());
  GameObject* bridge = runtime->Find("Bridge");
  ASSERT_TRUE(bridge);
  EXPECT_TRUE(bridge->IsPersistent());
  ASSERT_TRUE(test::StepUntil(*runtime, [&] { return !web.Requests().empty(); }));
  EXPECT_EQ(web.Requests()[0].method, "POST");
  EXPECT_EQ(web.Requests()[0].target, "/gate/entry");

  ASSERT_TRUE(engine::SceneLoader::LoadScene("Init"));
  Frames(3);
  EXPECT_EQ(App::InstanceIfAny(), app);
  int apps = 0;
  // Each comparison adds 0 or 1. A duplicate that is already marked as destroyed does not count,
  // even if it is still among the roots.
  for (GameObject* root : runtime->Roots()) apps += root->Name() == "App" && !root->IsDestroyed();
  EXPECT_EQ(apps, 1);
}

TEST_F(LaunchSequenceTest, TheAppsFirstFrameMakesBridgeAndGateRequestBeforeTheServicesInOrder) {
  // The entry records the state at the moment of the call: "bridge " appears only if the Bridge
  // object already exists, and "(url)" only if an address was passed. The expected "bridge gate"
  // thus also says that the address is null or empty.
  PatchSlots::Install("NetworkController.ConnectWithGate", [this](const ScriptValue&, std::vector<ScriptValue>& args) {
    journal.push_back(std::string(runtime->Find("Bridge") ? "bridge " : "") + "gate" +
                      (args.at(0).IsNull() || FromScript<std::string>(args.at(0)).empty() ? "" : "(url)"));
    return ScriptValue();
  });
  for (const char* service :
       {"ResourceController", "CommandController", "UserController", "OverdosePreventor", "SpeechController",
        "MessageBoxController"}) {
    // A slot with the class name on both sides of the dot reports the making of that service, so
    // the journal shows the order of creation. Capturing the pointer by value is enough, because
    // it points to a string literal.
    PatchSlots::Install(std::string(service) + "." + service, [this, service](const ScriptValue&, std::vector<ScriptValue>&) {
      journal.push_back(service);
      return ScriptValue();
    });
  }
  // The player's audio settings reach the mixer once, after the services.
  PatchSlots::Install("SettingController.Init", [this](const ScriptValue&, std::vector<ScriptValue>&) {
    journal.push_back("settings");
    return ScriptValue();
  });
  App::Instantiate();
  // Instantiate alone starts nothing; the work waits for the object's first frame. Take also
  // empties the journal, so each later check sees only what was added since.
  EXPECT_EQ(journal.Take(), "");
  Frames(1);
  EXPECT_EQ(journal.Take(),
            "bridge gate ResourceController CommandController UserController OverdosePreventor SpeechController "
            "MessageBoxController settings");
  // The online-time limit asks the account service whether the player is an adult.
  EXPECT_TRUE(OverdosePreventor::Instance()->ReadAdult);
  // Neither further frames nor a second Instantiate may repeat the start-up work.
  Frames(3);
  App::Instantiate();
  Frames(1);
  EXPECT_EQ(journal.Take(), "");
}

// The quit box, as the player sees it: a window controller and the cross-scene listener.
class QuitConfirmationTest : public LaunchSequenceTest {
 protected:
  // The gate is patched out before the application object exists, because its first frame would
  // ask it. The listener, the window controller and the recorder are also in place by then, so the
  // first quit box can be both shown and counted.
  QuitConfirmationTest() {
    WithoutGate();
    runtime->CreateObject("Listener")->AddComponent<UIGameEventListenerAcrossScenes>();
    GameObject* root = runtime->CreateObject("UI Root");
    runtime->CreateObject("WindowController", root)->AddComponent<UIWindowController>()->LoadFromResource = true;
    test::RecordShownBoxes(boxes);
    App::Instantiate();
    Frames(2);
  }
  // A box that is closing can still be in the list, so it is left out; otherwise a box just
  // dismissed would count as open.
  static std::vector<UIMessageBox*> Open() {
    std::vector<UIMessageBox*> open;
    for (UIMessageBox* box : UIMessageBox::MessageBoxes()) {
      if (!box->IsClosing()) open.push_back(box);
    }
    return open;
  }
  // A step is either the Escape key or the text of a button in the one open box. The button is
  // found through its label, and the tap goes to the label's parent.
  void Press(const std::string& step) {
    if (step == "Escape") {
      engine::Input::KeyPress("Escape");
    } else {
      std::vector<UIMessageBox*> open = Open();
      ASSERT_EQ(open.size(), 1u);
      for (engine::Label* label : open[0]->gameObject()->GetComponentsInChildren<engine::Label>()) {
        if (label->Text() == step) return engine::Input::Tap(label->gameObject()->Parent());
      }
      FAIL() << "no button " << step;
    }
  }

  // Every box asked for since the last clear, including those closed again, so its size counts
  // requests and not open boxes.
  test::ShownBoxes boxes;
};

TEST_F(QuitConfirmationTest, EscapeShowsTheBoxAndCloseForgetsItOnlyOnEscape) {
  struct Case {
    std::vector<std::string> steps;
    // After each step: boxes asked for so far, and whether one is open.
    std::vector<std::pair<size_t, bool>> after;
    bool quits;
  };
  // In the second case the cancel button closes the box, but the application object still
  // remembers it. The third step therefore only forgets it and shows nothing, and the fourth asks
  // for box number 2. In the first case the second Escape closes and forgets in one step.
  const Case cases[] = {
      {{"Escape", "Escape"}, {{1, true}, {1, false}}, false},
      {{"Escape", "取消", "Escape", "Escape"}, {{1, true}, {1, false}, {1, false}, {2, true}}, false},
      {{"Escape", "退出"}, {{1, true}, {1, false}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps.size() == 2 ? c.steps[0] + "," + c.steps[1] : "Escape,取消,Escape,Escape");
    // From a clean state: no box shown, none remembered.
    if (App::Instance()->_quitConfirmation) {
      // The second case ends with its box open. One Escape closes and forgets it, and the ten
      // frames let the closing finish before the next case counts.
      engine::Input::KeyPress("Escape");
      Frames(10);
    }
    boxes.clear();
    ASSERT_NE(host, nullptr) << "the bridge made no host";
    // Drops the host calls recorded so far, so a forceQuit() found at the end belongs to this case
    // alone.
    host->Take();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      Press(c.steps[i]);
      Frames(10);
      EXPECT_EQ(boxes.size(), c.after[i].first) << "after step " << i;
      EXPECT_EQ(Open().size(), c.after[i].second ? 1u : 0u) << "after step " << i;
    }
    ASSERT_FALSE(boxes.empty());
    const MessageBox& box = *boxes.back();
    EXPECT_EQ(box.Message, "退出游戏？");
    EXPECT_FALSE(box.Cancelable);
    ASSERT_EQ(box.Buttons.size(), 2u);
    EXPECT_EQ(box.Buttons[0]->Text, "退出");
    EXPECT_EQ(box.Buttons[1]->Text, "取消");
    EXPECT_EQ(host->Take().find("forceQuit()") != std::string::npos, c.quits);
  }
}

// ---- The loading scene

TEST_F(LaunchSequenceTest, TheLoadingSceneShowsTheNavigationProgressTruncated) {
  ASSERT_TRUE(engine::SceneLoader::LoadScene("Loading"));
  Frames(1);
  auto* label = Find<engine::Label>("Loading Root/Progress");
  auto* bar = Find<engine::ProgressBar>("Loading Root/Progress Bar");
  ASSERT_TRUE(label && bar);
  EXPECT_EQ(bar->Value(), 0.0f);
  EXPECT_EQ(label->Text(), "载入中（0%）");  // null at first

  struct Case {
    double progress;
    const char* text;
  };
  // The percentage is cut off, not rounded: 0.999 gives 99.9 and shows 99, and 0.004 gives 0.4 and
  // shows 0. The bar takes the exact value. The last case also goes backwards, so the display must
  // follow a falling value.
  const Case cases[] = {{0.5, "载入中（50%）"}, {0.999, "载入中（99%）"}, {1.0, "载入中（100%）"}, {0.004, "载入中（0%）"}};
  for (const Case& c : cases) {
    Store::Root()->Set(Navigation::LOADING_PROGRESS_PATH, JsonValue(c.progress));
    EXPECT_EQ(label->Text(), c.text);
    EXPECT_FLOAT_EQ(bar->Value(), static_cast<float>(c.progress));
  }

  // Once the scene is gone its observer is too.
  ASSERT_TRUE(engine::SceneLoader::LoadScene("Empty"));
  Frames(1);
  // There is no widget left to compare. The test passes if this change and the next frame go by
  // without an observer reaching for the destroyed label and bar.
  Store::Root()->Set(Navigation::LOADING_PROGRESS_PATH, JsonValue(0.25));
  Frames(1);
}

TEST_F(LaunchSequenceTest, ALoadingSceneWithoutItsBarLeavesItsLabel) {
  GameObject* object = runtime->CreateObject("Loading");
  auto* label = object->AddComponent<engine::Label>();
  label->SetText("kept");
  // Only the label is assigned and the bar stays unset. The scene then writes to neither, so even
  // a valid progress value leaves the label's text as it was.
  object->AddComponent<LoadingScene>()->Progress = label;
  Store::Root()->Set(Navigation::LOADING_PROGRESS_PATH, JsonValue(0.5));
  Frames(1);
  EXPECT_EQ(label->Text(), "kept");
}

}  // namespace
}  // namespace qemo
