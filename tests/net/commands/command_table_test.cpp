/*
 * Exercises the built-in commands one by one: a URL or a dic goes in, and the test looks at the
 * place where its effect comes out. That place is a replaced hook, a key on the root store, the
 * scripted native host, a recorded message box, the scene navigation or a waiting network request.
 * The base fixture installs the client and host factories before it builds the controller, and
 * takes things down in a fixed order. Effects are mostly compared as journal text that Take
 * empties, and failures by counting log lines, since a command that throws is logged and leaves
 * the others running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/navigation.h"
#include "core/json.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/game_object.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "services/bridge.h"
#include "services/message_box.h"
#include "store/loom.h"
#include "store/store.h"
#include "support/call_journal.h"
#include "support/data_folder_test.h"
#include "support/fake_pomelo_client.h"
#include "support/scripted_host.h"
#include "support/shown_boxes.h"
#include "support/types_environment.h"
#include "ui/windows/controller/ui_game_event_listener_across_scenes.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/notices/register_ui_windows_notices_types.h"
#include "ui/windows/notices/ui_game_toast.h"
#include "ui/windows/notices/ui_game_toast_controller.h"

namespace qemo {
namespace {

// Its scenes name toasts as well.
[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(RegisterUIWindowsNoticesTypes);

// The table without the push registration and the link-tap handler.
class UnconnectedCommandController : public CommandController {
 public:
  UnconnectedCommandController() : CommandController(false) {}
};

// Tells a null object ("none") from an empty one ("{}"), a difference that matters where a
// processor receives null for missing arguments.
std::string Json(const JsonObjectPtr& object) { return object ? WriteJson(object) : "none"; }

// Base of the tests below. The commands under test come with the controller itself; the fixture
// replaces their outward hooks and adds processors only through Note. The runtime and the log
// capture are inherited from DataFolderTest.
class CommandTableTest : public engine::test::DataFolderTest {
 protected:
  CommandTableTest() : DataFolderTest("command_table") {
    Loom::Instantiate();
    // Nothing drives these fakes to a connection, so a request made by a command stays in the
    // pending queue, where a test can inspect it.
    NetworkController::UseClientFactory([] { return std::make_shared<test::FakePomeloClient>(); });
    Bridge::UseHostFactory([this]() -> std::unique_ptr<INativeHost> {
      auto made = std::make_unique<test::ScriptedHost>();
      // The pointer is taken before ownership leaves through the return. It stays null until a
      // bridge asks for a host, and is valid only as long as that host lives.
      host = made.get();
      return made;
    });
    // Built here and not as a plain member, so that the factories above are in place first and the
    // destructor can end it before the runtime.
    commands.emplace();
    commands->OpenBrowser = [this](const std::string& url) { calls.push_back("browser " + url); };
    commands->OpenInAppBrowser = [this](const std::string& url) { calls.push_back("inApp " + url); };
    commands->PlaySound = [this](const std::string& name) { calls.push_back("sound " + name); };
  }
  // The controller goes before the runtime it works with. Both go while the journal and the box
  // list still exist, since members die after this body; a late callback therefore still finds
  // them. The host factory captures this fixture and must not outlast it.
  ~CommandTableTest() override {
    PatchSlots::RemoveAll();
    commands.reset();
    runtime.reset();
    Bridge::UseHostFactory({});
    NetworkController::UseClientFactory({});
  }

  void Run(const std::string& url) { commands->ProcessCommand(std::string_view(url)); }
  // Notes the context of every invocation of that key on the root.
  void Listen(const std::string& key) {
    // The context is written out as JSON at once, so a later change to the object does not alter
    // what was noted.
    Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs& args) {
      calls.push_back(key + " " + Json(args.Context.Object()));
    });
  }
  // A processor that notes its type and the dic's "n".
  void Note(const std::string& type) {
    commands->RegisterProcessor(type, [this, type](const JsonObjectPtr& dic) {
      calls.push_back(type + std::to_string(JsonUtil::GetDicValue<int32_t>(dic, "n")));
    });
  }
  // The message boxes shown from now on.
  test::ShownBoxes& Boxes() {
    // The recorder fills this same list, so a reference taken before a command sees the boxes
    // shown after it.
    test::RecordShownBoxes(boxes);
    return boxes;
  }
  Bridge* TheBridge() {
    // Asking for the instance is what makes the host, so tests that read HostCalls call this
    // first.
    Bridge* bridge = Bridge::Instance();
    runtime->Step(0.1);  // started: the host's start-up calls are out of the way
    if (host) host->Take();
    return bridge;
  }
  // What the host was asked since the last look; a bridge that made no host fails the test.
  std::string HostCalls() {
    if (!host) {
      // Reports without leaving, because a gtest ASSERT cannot be used in a function that returns
      // a string.
      ADD_FAILURE() << "the bridge made no host";
      return "";
    }
    return host->Take();
  }
  size_t Failures() const { return log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Exception); }
  void Frames(int count) {
    // Steps of a thirtieth of a second: Frames(30) is one second of game time.
    for (int i = 0; i < count; ++i) runtime->Step(1.0 / 30);
  }

  test::ScriptedHost* host = nullptr;
  std::optional<UnconnectedCommandController> commands;
  test::CallJournal calls;
  test::ShownBoxes boxes;
};

// ---- gate, url, play

TEST_F(CommandTableTest, GateLooksUpTheGivenAddressUnlessItIsEmpty) {
  // Takes the place of the connecting method, so no connection is attempted and the address it was
  // given can be read. The destructor removes the patch.
  PatchSlots::Install("NetworkController.ConnectWithGate", [this](const ScriptValue&, std::vector<ScriptValue>& args) {
    // A missing address would be noted as "gate none". The rows expect no entry at all, so the
    // command stops before the call.
    calls.push_back("gate " + FromScript<std::optional<std::string>>(args.at(0)).value_or("none"));
    return ScriptValue();
  });
  struct Case {
    const char* url;
    const char* calls;
  };
  const Case cases[] = {
      {"gate://url=http%3A%2F%2F127.0.0.1%3A3010", "gate http://127.0.0.1:3010"},
      {"gate://url=", ""},
      {"gate://", ""},
      {"gate://url=5", ""},  // an integer is not the text argument
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Run(c.url);
    EXPECT_EQ(calls.Take(), c.calls);
  }
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(CommandTableTest, UrlOpensTheInAppBrowserUnlessInAppIsSet) {
  struct Case {
    const char* url;
    const char* calls;
  };
  // A nonzero inApp, 1 or -3 alike, sends the address to OpenBrowser; 0 or no inApp uses
  // OpenInAppBrowser. The address is escaped because a bare '/' would end the segment, as the text
  // after "https:" would then be lost. An empty or missing path opens neither.
  const Case cases[] = {
      {"url://path=https%3A%2F%2Fexample.com%2Fa%3Fb%3D1", "inApp https://example.com/a?b=1"},
      {"url://path=https%3A%2F%2Fexample.com/inApp=0", "inApp https://example.com"},
      {"url://path=https%3A%2F%2Fexample.com/inApp=1", "browser https://example.com"},
      {"url://path=https%3A%2F%2Fexample.com/inApp=-3", "browser https://example.com"},
      {"url://path=/inApp=1", ""},
      {"url://inApp=1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Run(c.url);
    EXPECT_EQ(calls.Take(), c.calls);
  }
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(CommandTableTest, PlayPlaysANamedSoundAndTheDefaultPlayerLogsIt) {
  Run("play://SFX=coin");
  Run("play://SFX=");
  Run("play://");
  // Three commands ran, one sound was noted: an empty or missing name plays nothing.
  EXPECT_EQ(calls.Take(), "sound coin");

  // The fixture has replaced the hooks of its own controller, so the defaults are looked at on a
  // fresh one.
  UnconnectedCommandController plain;
  plain.ProcessCommand(std::string_view("play://SFX=coin"));
  plain.ProcessCommand(std::string_view("url://path=x"));
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "play sound: coin"), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Log, "open in app: x"), 1u);
  EXPECT_EQ(Failures(), 0u);
}

// ---- goto

class CommandGotoTest : public CommandTableTest {
 protected:
  CommandGotoTest() {
    for (const char* name : {"Main", "GameTable", "Loading"}) {
      // The name is spliced between two raw strings, giving for example {"roots": [{"name": "Main
      // Root"}]}: a scene with one object.
      engine::BuiltinResources::Add(engine::ResourceKind::Scene, name,
                                    ParseJson(std::string(R"({"roots": [{"name": ")") + name + R"( Root"}]})"));
    }
    engine::SceneLoader::LoadScene("Main");
  }
  // The added scenes are static state shared by the whole test program. They are taken out here,
  // before the base destructor ends the runtime.
  ~CommandGotoTest() override { engine::BuiltinResources::Reset(); }
};

TEST_F(CommandGotoTest, GotoNavigatesWithTheSceneContextAndRunsCmdOnceTheSceneIsShown) {
  // A toast area that stays across the scene change shows what "cmd" does.
  const std::optional<JsonValue> tree = engine::BuiltinResources::FindWindow("ToastArea");
  ASSERT_TRUE(tree);
  engine::GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
  ASSERT_NE(object, nullptr);
  // Has to happen before the scene changes, or the area would be gone by the time the toast is
  // due.
  runtime->DontDestroyOnLoad(object);
  auto* area = object->GetComponent<UIGameToastController>();
  ASSERT_NE(area, nullptr);
  auto toastTexts = [area] {
    std::string text;
    for (engine::GameObject* child : area->gameObject()->Children()) {
      auto* toast = child->GetComponent<UIGameToast>();
      if (toast && child->ActiveSelf() && !child->IsDestroyed()) {
        // A toast without data shows up as "<no record>" in the comparison instead of being read
        // through a null pointer.
        text += (toast->DataContext() ? toast->DataContext()->Content : "<no record>") + ";";
      }
    }
    return text;
  };

  Run("goto://scene=GameTable/sceneId=qemo/cmd=toast%3A%2F%2Fcontent%3Dhi");
  // The navigation's own name and context change at once, while the scene itself needs frames to
  // load. The toast list is still empty here, so "cmd" waits for the scene and does not run with
  // the goto.
  EXPECT_EQ(Navigation::Instance()->CurrentSceneName(), "GameTable");
  // Only sceneId goes into the context; "scene" and "cmd" steer the command and are not handed on.
  EXPECT_EQ(Json(Navigation::Instance()->CurrentSceneContext()), R"({"sceneId":"qemo"})");
  EXPECT_EQ(toastTexts(), "");
  // One second of game time: long enough for the scene to load, and short enough for the toast to
  // be still on show.
  Frames(30);
  EXPECT_EQ(engine::SceneLoader::ActiveSceneName(), "GameTable");
  EXPECT_EQ(toastTexts(), "hi;");
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(CommandGotoTest, GotoPutsTheParsedContextUnderContentAndNeedsAScene) {
  // The escaped context reads {"room":7}. It lands under "content" as an object, not as text,
  // beside the sceneId.
  Run("goto://scene=GameTable/sceneId=gold/context=%7B%22room%22%3A7%7D");
  EXPECT_EQ(Json(Navigation::Instance()->CurrentSceneContext()), R"({"sceneId":"gold","content":{"room":7}})");
  Frames(30);
  EXPECT_EQ(engine::SceneLoader::ActiveSceneName(), "GameTable");

  // No scene, or a context that is not JSON: no navigation.
  Run("goto://sceneId=x");
  // Unescapes to "{room", which does not parse, so the command throws before it navigates,
  // although "Main" is a scene that exists.
  Run("goto://scene=Main/context=%7Broom");
  EXPECT_EQ(Navigation::Instance()->CurrentSceneName(), "GameTable");
  EXPECT_EQ(log.Count(engine::LogLevel::Exception, "argument \"context\" is not a JSON object"), 1u);
}

TEST_F(CommandGotoTest, GotoToALaunchSceneIsRefusedAndThePlayerStaysWhereTheyAre) {
  // Brings the player to a scene that is not one of the refused ones, so that staying there can be
  // told from arriving somewhere new.
  Run("goto://scene=GameTable/sceneId=qemo");
  Frames(30);
  ASSERT_EQ(engine::SceneLoader::ActiveSceneName(), "GameTable");
  // "Init" was not added as a scene, yet it gets the same warning as the two that were: the name
  // alone decides.
  for (const char* scene : {"Main", "Init", "Loading"}) {
    SCOPED_TRACE(scene);
    Run(std::string("goto://scene=") + scene + "/sceneId=qemo/cmd=play%3A%2F%2FSFX%3Dx");
    Frames(30);
    EXPECT_EQ(engine::SceneLoader::ActiveSceneName(), "GameTable");
    EXPECT_EQ(Navigation::Instance()->CurrentSceneName(), "GameTable");
    // The last requested name is checked beside the current one, so a refused scene must not leave
    // a trace as a pending target either.
    EXPECT_EQ(Navigation::Instance()->LastNavigateSceneName(), "GameTable");
    EXPECT_EQ(Json(Navigation::Instance()->CurrentSceneContext()), R"({"sceneId":"qemo"})");
    // The warning names the scene, so the count is 1 for each round although the log is kept
    // across the loop.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, std::string("goto command: refused the launch scene \"") + scene +
                                                       "\"; the player stays in \"GameTable\""),
              1u);
  }
  EXPECT_EQ(calls.Take(), "");  // no "cmd" ran either
  // Any other scene is still the server's to choose.
  Run("goto://scene=Lobby/sceneId=qemo");
  // "Lobby" has no scene here and no frames are run. The recorded target alone shows that the
  // request was accepted.
  EXPECT_EQ(Navigation::Instance()->LastNavigateSceneName(), "Lobby");
}

// ---- msgbox and pay

TEST_F(CommandTableTest, MsgboxWithoutButtonsShowsOneOkWithoutAction) {
  auto& shown = Boxes();
  Run("msgbox://content=Hello");
  // An ASSERT, because the next line reads the first box and must not run on an empty list.
  ASSERT_EQ(shown.size(), 1u);
  const MessageBox& box = *shown[0];
  EXPECT_EQ(box.Message, "Hello");
  EXPECT_EQ(box.Type, "");
  EXPECT_FALSE(box.Cancelable);
  ASSERT_EQ(box.Buttons.size(), 1u);
  EXPECT_EQ(box.Buttons[0]->Text, "确定");
  // The default button has no callback at all, so pressing it runs no command.
  EXPECT_FALSE(box.Buttons[0]->Callback);
}

TEST_F(CommandTableTest, MsgboxTakesEveryFieldAndEachButtonRunsItsOwnCommand) {
  TheBridge();
  auto& shown = Boxes();
  // The btn lists are matched by position, and btn.text sets the number of buttons. "No" and
  // "Later" have no btn.click entry and "Later" no level, which gives them no command and level 0.
  Run("msgbox://type=ann/title=T/content=Hi/signature=S/contentSize=30/width=600/cancelable=1"
      "/btn.text=OK&No&Later/btn.click=quit%3A%2F%2F/btn.level=1&-1");
  ASSERT_EQ(shown.size(), 1u);
  const MessageBox& box = *shown[0];
  EXPECT_EQ(box.Type, "ann");
  EXPECT_EQ(box.Title, "T");
  EXPECT_EQ(box.Message, "Hi");
  EXPECT_EQ(box.Signature, "S");
  EXPECT_EQ(box.ContentSize, 30);
  EXPECT_EQ(box.Width, 600);
  EXPECT_TRUE(box.Cancelable);
  ASSERT_EQ(box.Buttons.size(), 3u);
  const char* texts[] = {"OK", "No", "Later"};
  const int32_t levels[] = {1, -1, 0};  // the level list is shorter: 0
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(box.Buttons[i]->Text, texts[i]);
    EXPECT_EQ(box.Buttons[i]->Level, levels[i]);
    // Without btn.auto a button has no date at which it would press itself.
    EXPECT_FALSE(box.Buttons[i]->AutoClickDate());
  }
  // The buttons without a command are pressed first. Had the single btn.click entry been given to
  // the wrong button, the host would have been called by now.
  box.Buttons[1]->Click();
  box.Buttons[2]->Click();
  EXPECT_EQ(HostCalls(), "");
  box.Buttons[0]->Click();
  EXPECT_EQ(HostCalls(), "forceQuit()");
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(CommandTableTest, MsgboxButtonsWithAutoClickThemselvesThatManySecondsLater) {
  Note("a");
  auto& shown = Boxes();
  // Read before the command with no step in between, so the clock stands still and the difference
  // checked below is exactly three seconds.
  const DateTime start = runtime->Now();
  Run("msgbox://content=x/btn.text=A&B/btn.click=a%3A%2F%2Fn%3D1&a%3A%2F%2Fn%3D2/btn.auto=0&3");
  ASSERT_EQ(shown.size(), 1u);
  // An entry of 0 means no automatic click, the same as leaving it out.
  EXPECT_FALSE(shown[0]->Buttons[0]->AutoClickDate());
  ASSERT_TRUE(shown[0]->Buttons[1]->AutoClickDate());
  EXPECT_EQ(shown[0]->Buttons[1]->AutoClickDate()->ticks - start.ticks, 3 * DateTime::kTicksPerSecond);
  // Five half-second steps reach 2.5 s, before the date; the two that follow reach 3.5 s, just
  // past it. "a2" then shows that the second button pressed itself, once, with its own command.
  for (int i = 0; i < 5; ++i) runtime->Step(0.5);
  EXPECT_EQ(calls.Take(), "");
  for (int i = 0; i < 2; ++i) runtime->Step(0.5);
  EXPECT_EQ(calls.Take(), "a2");
}

TEST_F(CommandTableTest, PayShowsTheOutcomeOfThePayment) {
  TheBridge();
  auto& shown = Boxes();
  struct Case {
    const char* answer;
    const char* text;
  };
  // Code 0 is a success and -2 a cancellation. Code -1 and an answer that cannot be parsed both
  // show the failure text, so a broken answer does not leave the player without a message.
  const Case cases[] = {
      {R"({"code":0,"result":"r"})", "支付成功。"},
      {R"({"code":-2})", "支付取消。"},
      {R"({"code":-1})", "支付失败。"},
      {R"(not json)", "支付失败。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    shown.clear();
    Run("pay://type=wechat/data=%7B%22order%22%3A%22A1%22%7D");
    // The unescaped data reaches the host as text, with its quotes escaped again only in the noted
    // call. No box may be shown yet, since the outcome is not known before the answer.
    EXPECT_EQ(HostCalls(), R"(pay("wechat","{\"order\":\"A1\"}"))");
    EXPECT_TRUE(shown.empty());
    // Plays the part of the host answering. The box appears during this call, without a step of
    // the runtime.
    test::ScriptedHost::Send("OnPayed", c.answer);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->Message, c.text);
    ASSERT_EQ(shown[0]->Buttons.size(), 1u);
    EXPECT_EQ(shown[0]->Buttons[0]->Text, "确定");
    EXPECT_FALSE(shown[0]->Buttons[0]->Callback);
  }
}

// ---- Root keys: window, broadcast, roomAction, ads, entry

TEST_F(CommandTableTest, CommandsInvokeTheirRootKeysWithTheirArguments) {
  for (const char* key : {"window.show", "window.hide", "command.broadcasted", "board.do", "user.enter.lobby"}) {
    Listen(key);
  }
  struct Case {
    const char* url;
    const char* calls;
  };
  // An empty context reads as null for "window", which parses it as an object. "entry" takes it as
  // plain text: empty stays "", and a missing one leaves the member out. Missing arguments of
  // "broadcast" become "" and 0, and "exec" is passed over without touching a key or logging a
  // failure.
  const Case cases[] = {
      {"window://name=ShopWindow/context=%7B%22tab%22%3A2%7D",
       R"(window.show {"name":"ShopWindow","context":{"tab":2}})"},
      {"window://name=ShopWindow/hide=1", R"(window.hide {"name":"ShopWindow","context":null})"},
      {"window://name=ShopWindow/hide=0/context=", R"(window.show {"name":"ShopWindow","context":null})"},
      {"broadcast://text=Hi+all/type=sys/times=-1/speed=120",
       R"(command.broadcasted {"text":"Hi all","type":"sys","times":-1,"speed":120})"},
      {"broadcast://", R"(command.broadcasted {"text":"","type":"","times":0,"speed":0})"},
      {"roomAction://type=discard/action=%7B%22tile%22%3A3%7D",
       R"(board.do {"type":"discard","action":{"tile":3}})"},
      {"roomAction://type=ready", R"(board.do {"type":"ready","action":null})"},
      {"entry://scene=Lobby/sceneId=gold", R"(user.enter.lobby {"sceneId":"gold","scene":"Lobby"})"},
      {"entry://scene=Lobby/sceneId=gold/context=vip",
       R"(user.enter.lobby {"sceneId":"gold","scene":"Lobby","context":"vip"})"},
      {"entry://scene=Lobby/context=", R"(user.enter.lobby {"sceneId":"","scene":"Lobby","context":""})"},
      {"exec://a=1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Run(c.url);
    EXPECT_EQ(calls.Take(), c.calls);
  }
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(CommandTableTest, AdsShowsAnAdvertWithANewIdentityEachTime) {
  std::vector<int32_t> identities;
  Store::Root()->Register(this, "ads.show", [&](Store*, ObserverCallbackEventArgs& args) {
    // In a lambda this ASSERT leaves only the callback. The test itself goes on and then stops at
    // the count of identities.
    ASSERT_TRUE(args.Context.Object()) << "an advert without its arguments";
    // The identity is the single member in both runs, so the placementId of the second URL is not
    // handed on.
    EXPECT_EQ(args.Context.Object()->size(), 1u);
    identities.push_back(JsonUtil::GetIdentity(args.Context.Object()));
  });
  Run("ads://");
  Run("ads://placementId=x");
  ASSERT_EQ(identities.size(), 2u);
  // Zero is ruled out separately, because comparing the two identities would still pass if one of
  // them were 0.
  EXPECT_NE(identities[0], 0);
  EXPECT_NE(identities[1], 0);
  EXPECT_NE(identities[0], identities[1]);
}

TEST_F(CommandTableTest, QuitForcesTheAppToQuit) {
  TheBridge();
  Run("quit://");
  EXPECT_EQ(HostCalls(), "forceQuit()");
}

// ---- toast

TEST_F(CommandTableTest, ToastShowsTheTextForDurationMilliseconds) {
  const std::optional<JsonValue> tree = engine::BuiltinResources::FindWindow("ToastArea");
  ASSERT_TRUE(tree);
  struct Case {
    const char* url;
    const char* type;
    const char* content;
    float lifeTime;
  };
  // The command takes milliseconds and the toast keeps seconds: 1500 becomes 1.5 and 250 becomes
  // 0.25.
  const Case cases[] = {
      {"toast://content=a+b/duration=1500", "", "a b", 1.5f},
      {"toast://content=x/type=voice/duration=250", "voice", "x", 0.25f},
      // A duration in the wrong bucket reads 0: the area's own duration.
      {"toast://content=y/duration=1.5", "", "y", 1.0f},
      {"toast://content=z", "", "z", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // A new area for each row, so that exactly one active toast is expected and an earlier row
    // cannot supply it.
    engine::GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
    ASSERT_NE(object, nullptr);
    auto* area = object->GetComponent<UIGameToastController>();
    ASSERT_NE(area, nullptr);
    // Differs from the two given durations, so a life time of 1.0 can only have come from the
    // area.
    area->Duration = 1.0f;
    Run(c.url);
    std::vector<UIGameToast*> toasts;
    for (engine::GameObject* child : object->Children()) {
      auto* toast = child->GetComponent<UIGameToast>();
      if (toast && child->ActiveSelf()) toasts.push_back(toast);
    }
    ASSERT_EQ(toasts.size(), 1u);
    const GameToastDataPtr data = toasts[0]->DataContext();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Type, c.type);
    EXPECT_EQ(data->Content, c.content);
    EXPECT_FLOAT_EQ(data->LifeTime, c.lifeTime);
    runtime->Destroy(object);
    // Lets the runtime carry out the removal, so the old area cannot take the next row's toast.
    runtime->Step(0.1);
  }
  EXPECT_EQ(Failures(), 0u);
}

// ---- badge and currency: services made later, reached through their hooks

TEST_F(CommandTableTest, BadgeHandsTheDicToTheBadgeService) {
  Run("badge://key=mail/value=3");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "badge command: there is no badge service"), 1u);

  JsonObjectPtr received;
  commands->ProcessBadge = [&](const JsonObjectPtr& dic) { received = dic; };
  JsonObjectPtr dic = CommandController::ParseCommand("badge://key=mail/value=3/valueType=1/hold=1");
  // Passes a dic and not a URL, so that the test holds the object and can check that the hook
  // receives that same one and not a copy.
  commands->ProcessCommand(dic);
  EXPECT_EQ(received, dic);
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(CommandTableTest, CurrencyGivesEachListedAmountToTheAccountService) {
  std::string received;
  commands->ProcessCurrency = [&](const JsonObjectPtr& message, bool isDelta) {
    // The flag is written behind the message, so one text covers both the amounts and whether they
    // are added or set. Without "delta" they are set.
    received = Json(message) + (isDelta ? " delta" : " set");
  };
  struct Case {
    const char* url;
    const char* received;
    size_t warnings;
  };
  // The amounts are handed on as doubles: both 5 and 5.0 arrive as 5.0. The warnings column counts
  // listed keys without an amount. An amount that is not listed is dropped without a warning, so a
  // URL with no "keys" gives an empty object and a count of 0.
  const Case cases[] = {
      {"currency://keys=cash/cash=5.0/delta=1", R"({"currency":{"cash":5.0}} delta)", 0},
      // A whole number parses as an integer and counts as well.
      {"currency://keys=cash/cash=5/delta=1", R"({"currency":{"cash":5.0}} delta)", 0},
      {"currency://keys=cash&luck&PkCard/cash=1.5/luck=-2/PkCard=0/delta=0",
       R"({"currency":{"cash":1.5,"luck":-2.0,"PkCard":0.0}} set)", 0},
      // Only listed keys; a listed key without an amount (or with text) is left out.
      {"currency://keys=luck&practiceScore/cash=9.0/luck=2.5/practiceScore=lots",
       R"({"currency":{"luck":2.5}} set)", 1},
      {"currency://keys=cash", R"({"currency":{}} set)", 1},
      {"currency://cash=5.0", R"({"currency":{}} set)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The log is kept across rows, so a row is judged by how much the count grew.
    const size_t before = log.Count(engine::LogLevel::Warning, "currency command: no amount");
    received.clear();
    Run(c.url);
    EXPECT_EQ(received, c.received);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "currency command: no amount") - before, c.warnings);
  }

  // A server sending the dic directly puts the amounts into the double bucket.
  JsonObjectPtr dic = JsonUtil::CreateDic("currency");
  JsonUtil::AddDicValue(dic, "keys", JsonValue("cash"));
  JsonUtil::AddDicValue(dic, "cash", JsonValue(7.0));
  // The same key now has 7.0 in the double bucket and 1 in the integer bucket. The result is 7.0,
  // so the double is preferred and the integer is used when there is none.
  JsonUtil::AddDicValue(dic, "cash", JsonValue(int32_t{1}));
  commands->ProcessCommand(dic);
  EXPECT_EQ(received, R"({"currency":{"cash":7.0}} set)");
  EXPECT_EQ(Failures(), 0u);

  // An unset hook is a normal state: the command warns and returns, and does not call an empty
  // function.
  commands->ProcessCurrency = nullptr;
  Run("currency://keys=cash/cash=1.0");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "currency command: there is no account service"), 1u);
}

// ---- env and call

TEST_F(CommandTableTest, EnvReplacesEachTopLevelMemberUnderResourceExceptUpdateType) {
  // "a" starts with two members so that replacing can be told from merging: afterwards it is
  // {"b":3}, and "c" is gone. "keep" is not named in the data and survives, while updateType is
  // not stored.
  Store::Root()->Set("resource.a", JsonValue(ParseJsonObject(R"({"b":1,"c":2})")));
  Store::Root()->Set("resource.keep", JsonValue("k"));
  // {"updateType":1,"a":{"b":3},"n":4}
  Run("env://data=%7B%22updateType%22%3A1%2C%22a%22%3A%7B%22b%22%3A3%7D%2C%22n%22%3A4%7D");
  EXPECT_EQ(WriteJson(Store::Root()->GetObj("resource")), R"({"a":{"b":3},"keep":"k","n":4})");
  // Missing and empty data are both accepted and change nothing; neither counts as malformed.
  Run("env://");
  Run("env://data=");
  EXPECT_EQ(WriteJson(Store::Root()->GetObj("resource")), R"({"a":{"b":3},"keep":"k","n":4})");
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(CommandTableTest, CallReachesTheProcessorOfItsKeyWithTheParsedArgs) {
  Run("call://key=k/args=%7B%22a%22%3A1%7D");  // an empty table: nothing
  commands->RegisterCallProcessor("k", [this](const JsonObjectPtr& args) { calls.push_back("k " + Json(args)); });
  struct Case {
    const char* url;
    const char* calls;
  };
  // Keys are matched by exact letters, so "K" finds nothing. Empty and missing args both reach the
  // processor as null, which it has to accept.
  const Case cases[] = {
      {"call://key=k/args=%7B%22a%22%3A1%7D", R"(k {"a":1})"},
      {"call://key=k/args=", "k none"},
      {"call://key=k", "k none"},
      {"call://key=K", ""},
      {"call://key=other/args=broken", ""},  // not parsed for an unknown key
      {"call://key=k/args=broken", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Run(c.url);
    EXPECT_EQ(calls.Take(), c.calls);
  }
  // Two rows carry broken args but only the one for the known key logs, and its processor is not
  // called.
  EXPECT_EQ(log.Count(engine::LogLevel::Exception, "argument \"args\" is not a JSON object"), 1u);
  // An empty function removes the entry. Without that, the next call would note "k none".
  commands->RegisterCallProcessor("k", {});
  Run("call://key=k");
  EXPECT_EQ(calls.Take(), "");
}

// ---- callback and multi

TEST_F(CommandTableTest, CallbackAsksTheServerAndRunsTheAnswersCommands) {
  Note("a");
  // The command only queues a request that carries its three arguments back. What runs next
  // depends on the answer.
  Run("callback://session=s1/serverId=lobby-1/serverType=lobby");
  const auto& pending = NetworkController::Instance()->PendingRequests();
  ASSERT_EQ(pending.size(), 1u);
  NetworkRequestPtr request = pending.front();
  EXPECT_EQ(request->Route, "lobby.command.callback");
  EXPECT_EQ(WriteJson(request->Message), R"({"session":"s1","serverId":"lobby-1","serverType":"lobby"})");
  EXPECT_TRUE(request->LoginedOnly);
  EXPECT_TRUE(request->RetryWhenErrord);
  EXPECT_TRUE(request->ConnectedOnly);
  EXPECT_EQ(calls.Take(), "");
  ASSERT_TRUE(request->Responded);
  // The answer is read like any other message: the URL given as text is skipped and the dic runs,
  // so only "a2" is noted.
  request->Responded(request, ParseJsonObject(R"({"cmds": ["a://n=1", {"type": "a", "intData": [{"key": "n", "values": [2]}]}]})"));
  EXPECT_EQ(calls.Take(), "a2");
}

TEST_F(CommandTableTest, MultiRunsEachUrlInOrderAndAFailingOneStopsOnlyItself) {
  Note("a");
  Note("b");
  Run("multi://cmds=a%3A%2F%2Fn%3D1&b%3A%2F%2F&env%3A%2F%2Fdata%3Dx&c%3A%2F%2F&&a%3A%2F%2Fn%3D2");
  EXPECT_EQ(calls.Take(), "a1 b0 a2");
  EXPECT_EQ(log.Count(engine::LogLevel::Exception, "command \"env\""), 1u);
  Run("multi://cmds=a%3A%2F%2F&b%3A%2F%2F");
  EXPECT_EQ(calls.Take(), "a0 b0");
  Run("multi://");
  EXPECT_EQ(calls.Take(), "");
}

// ---- rewards

TEST_F(CommandTableTest, RewardsOpensTheGetItemsWindowWithItemsButtonsAndContent) {
  // The window is opened through "window.show", which the cross-scene listener serves.
  runtime->CreateObject("Listener")->AddComponent<UIGameEventListenerAcrossScenes>();
  std::vector<UIWindowControllerMessagePtr> requests;
  // Collects the requests for windows. The callback fills a local list, so the subscription must
  // not outlive this test.
  const int subscription = UIWindowController::AddOnCreateWindow(
      [&](const UIWindowControllerMessagePtr& message, const UIWindowFinishedCallback&) { requests.push_back(message); });
  // Rewards are matched by position like the buttons, with reward.name setting their number.
  // "Card" has no style and no amount, which become null and 0; "Share" has no click and no auto,
  // which become null and 0 too.
  Run("rewards://content=Well+done/reward.name=Gold&Card/reward.style=coin/reward.icon=i1&i2/reward.amount=100"
      "/btn.text=OK&Share/btn.click=quit%3A%2F%2F/btn.auto=5/btn.level=1&2");
  Run("rewards://");
  // Comes before the ASSERT lines, since a failing one returns at once and would leave the
  // callback pointing at a list that is gone.
  UIWindowController::RemoveOnCreateWindow(subscription);

  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]->Name, "GetItemsWindow");
  ASSERT_NE(requests[0]->Data.Json(), nullptr);
  EXPECT_EQ(WriteJson(*requests[0]->Data.Json()),
            R"({"rewards":[{"gain":{"item":{"name":"Gold","style":"coin","icon":"i1","amount":100}}},)"
            R"({"gain":{"item":{"name":"Card","style":null,"icon":"i2","amount":0}}}],)"
            R"("buttons":[{"buttonTexts":"OK","buttonClicks":"quit://","buttonAutos":5,"buttonLevels":1},)"
            R"({"buttonTexts":"Share","buttonClicks":null,"buttonAutos":0,"buttonLevels":2}],)"
            R"("content":"Well done"})");
  ASSERT_NE(requests[1]->Data.Json(), nullptr);
  // Without arguments the window is still requested, and its lists are empty arrays rather than
  // null.
  EXPECT_EQ(WriteJson(*requests[1]->Data.Json()), R"({"rewards":[],"buttons":[],"content":""})");
  EXPECT_EQ(Failures(), 0u);
}

// ---- Malformed arguments

TEST_F(CommandTableTest, AMalformedArgumentFailsItsCommandAloneWithALogLine) {
  Note("a");
  // Were a malformed command to reach its store key after all, the call would be noted and the
  // expected "a1" would not match.
  for (const char* key : {"window.show", "board.do"}) Listen(key);
  struct Case {
    const char* name;
    const char* dic;
    const char* type;
  };
  // These are dics and not URLs, because the parser files a value by its kind: the text "1500"
  // under intData can only come from a received message. The out-of-range rows use 2^32 and
  // 1.5e300, and both must fail and not be cut down to 32 bits.
  const Case cases[] = {
      {"context not JSON", R"({"type":"window","strData":[{"key":"context","values":["{oops"]}]})", "window"},
      {"context not an object", R"({"type":"window","strData":[{"key":"context","values":["[1,2]"]}]})", "window"},
      {"action not JSON", R"({"type":"roomAction","strData":[{"key":"action","values":["}"]}]})", "roomAction"},
      {"env data not an object", R"({"type":"env","strData":[{"key":"data","values":["7"]}]})", "env"},
      {"integer as text", R"({"type":"toast","intData":[{"key":"duration","values":["1500"]}]})", "toast"},
      {"integer out of range", R"({"type":"broadcast","intData":[{"key":"times","values":[4294967296]}]})",
       "broadcast"},
      {"text as a number", R"({"type":"goto","strData":[{"key":"scene","values":[5]}]})", "goto"},
      {"list entry of another kind",
       R"({"type":"msgbox","strData":[{"key":"btn.text","values":["OK",{"a":1}]}]})", "msgbox"},
      {"keys not text", R"({"type":"currency","strData":[{"key":"keys","values":[1]}]})", "currency"},
      {"amount out of range",
       R"({"type":"rewards","intData":[{"key":"reward.amount","values":[1.5e300]}],"strData":[{"key":"reward.name","values":["x"]}]})",
       "rewards"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Types such as "window" come up in more than one row, so the count before is subtracted.
    const size_t before = log.Count(engine::LogLevel::Exception, std::string("command \"") + c.type + "\"");
    // The malformed dic comes first and a good one follows, so "a1" shows that the rest of the
    // message was still run.
    JsonObjectPtr message = ParseJsonObject(std::string(R"({"cmds":[)") + c.dic +
                                            R"(,{"type":"a","intData":[{"key":"n","values":[1]}]}]})");
    commands->ProcessMessage(message, "cmds");
    EXPECT_EQ(calls.Take(), "a1");
    EXPECT_EQ(log.Count(engine::LogLevel::Exception, std::string("command \"") + c.type + "\"") - before, 1u);
  }
}

}  // namespace
}  // namespace qemo
