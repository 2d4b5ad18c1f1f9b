// The lookup rules of the logic hosts over a small Lua patch domain: which method each
// callback and each message reaches (declared or inherited, five base classes, static,
// patch first, cached absence, StopUpdate), and the domain's life cycle around them.
#include "patch/patch_behaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "patch/logic_behaviour.h"
#include "patch/msg_event.h"
#include "patch/patch_domain.h"

namespace qemo {
namespace {

// The "call " prefix is what Calls() filters on. Lua texts print the same prefix, so compiled and
// patch methods land in one list, in the order they ran.
void Note(const std::string& what) { engine::Log::Info("call " + what); }

// Compiled logic classes: each method notes that it ran.
class Foo : public LogicObject {
 public:
  // The lookups go by the bound text, not by the C++ name: StaticFirstFrame is known as
  // "OnFirstFrame". Binding it as static gives Foo a method with a callback's name that the hosts
  // must not forward, while Pong is a static one that a message must find.
  static void Bind(LogicBinder<Foo>& c) {
    c.Field("tag", &Foo::tag)
        .Method("OnFrame", &Foo::OnFrame)
        .Method("OnLateFrame", &Foo::OnLateFrame)
        .Method("Ping", &Foo::Ping)
        .StaticMethod("OnFirstFrame", &Foo::StaticFirstFrame)
        .StaticMethod("Pong", &Foo::Pong);
  }
  void OnFrame() { Note("Foo.OnFrame " + tag); }
  void OnLateFrame() { Note("Foo.OnLateFrame " + tag); }
  void Ping(int32_t n) { Note("Foo.Ping " + std::to_string(n)); }
  static void StaticFirstFrame() { Note("Foo.OnFirstFrame"); }
  static void Pong() { Note("Foo.Pong"); }
  // Filled from the "tag" field of the scene data, which tells two Foo logics on one host apart.
  // Left out, it stays empty and the note ends in a space.
  std::string tag;
};
LOGIC_CLASS(Foo, "Test.Foo");

// The second logic in most mixed lists. It shares Ping and OnLateFrame with Foo but has no
// OnFrame, so an OnFrame note can't come from here.
class Bar : public LogicObject {
 public:
  static void Bind(LogicBinder<Bar>& c) { c.Method("Ping", &Bar::Ping).Method("OnLateFrame", &Bar::OnLateFrame); }
  void Ping(int32_t n) { Note("Bar.Ping " + std::to_string(n)); }
  void OnLateFrame() { Note("Bar.OnLateFrame"); }
};
LOGIC_CLASS(Bar, "Test.Bar");

class PatchBehaviourTest : public ::testing::Test {
 protected:
  // A destructor's body runs before the members are destroyed, so the domain is unloaded while the
  // runtime and the log capture still exist.
  ~PatchBehaviourTest() override { PatchDomain::Instance()->ResetDomain(); }

  // Resetting first drops the patch classes of earlier tests, and Domain() then makes a new
  // domain. An empty text is fine: it leaves a domain without patch classes. Load before creating
  // a host, unless the test is about late loading.
  void Load(const std::string& assembly) {
    PatchDomain::Instance()->ResetDomain();
    PatchDomain::Instance()->Domain()->LoadAssembly(assembly, std::nullopt);
  }
  // A host of that class with those fields.
  engine::GameObject* Host(const std::string& componentClass, const std::string& fields) {
    // Both arguments are spliced into the JSON text as they are, so fields has to be a complete
    // object, braces included, and componentClass must need no escaping.
    return engine::SceneData::Instantiate(
        ParseJson(R"({"name": "Host", "components": [{"class": ")" + componentClass + R"(", "fields": )" + fields + "}]}"),
        nullptr);
  }
  // The calls noted since the last look.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const auto& line : log.Lines()) {
      // rfind from position 0 is a starts-with test, and substr(5) cuts the prefix: "call Foo.Ping
      // 3" becomes "Foo.Ping 3". Lines without the prefix, such as logged errors, are left out.
      if (line.text.rfind("call ", 0) == 0) calls.push_back(line.text.substr(5));
    }
    // This empties the whole capture, errors too, so a test that counts errors has to do so before
    // it asks for the calls.
    log.Clear();
    return calls;
  }

  // Members are destroyed in reverse order, so the log capture goes before the runtime does.
  engine::Runtime runtime;
  engine::LogCapture log;
};

using CallList = std::vector<std::string>;

struct CallbackCase {
  // Becomes the name of the test, so it must be unique within the suite and made of characters
  // GoogleTest accepts there: no spaces or dashes.
  const char* name;
  const char* assembly;
  const char* fields;  // the PatchBehaviour's
  // Calls() is not asked between Host() and the first Step, so notes from both end up in this one
  // list.
  CallList created;       // what creation and the first frame call
  CallList frame;         // what one more frame calls
};

class CallbackLookup : public PatchBehaviourTest, public ::testing::WithParamInterface<CallbackCase> {};

// The second step separates what happens once from what happens per frame: a creation hook that
// ran again would show up in the frame list.
TEST_P(CallbackLookup, EachCallbackReachesTheMethodTheRulesChoose) {
  const CallbackCase& c = GetParam();
  Load(c.assembly);
  ASSERT_TRUE(Host("Qemo.PatchBehaviour", c.fields));
  runtime.Step(0.125);
  EXPECT_EQ(Calls(), c.created);
  runtime.Step(0.125);
  EXPECT_EQ(Calls(), c.frame);
}

// In the chain case, chain(top, 5) hangs one table on top and the loop for i = 2 to 5 adds four
// more, so the hooks sit on the fifth base and are found. With 6 they sit one further up, and
// BarHotfix stays silent. In the error case the failing patch method is not replaced by Foo's
// compiled one, and Bar, next in the list, is not reached either, hence two empty lists. The
// static case passes because no "Foo.OnFirstFrame" appears.
INSTANTIATE_TEST_SUITE_P(
    Rules, CallbackLookup,
    ::testing::Values(
        CallbackCase{"APatchMethodTheClassDeclaresWinsOverTheCompiledOne",
                     R"(PatchHotfix.FooHotfix = { OnFrame = function(self) print("call FooHotfix.OnFrame") end })",
                     R"({"Logics": [{"class": "Test.Foo", "tag": "a"}]})",
                     {"FooHotfix.OnFrame", "Foo.OnLateFrame a"},
                     {"FooHotfix.OnFrame", "Foo.OnLateFrame a"}},
        CallbackCase{"AnInheritedPatchMethodDoesNotCountSoTheCompiledOneRuns",
                     R"(PatchHotfix.Base = { OnFrame = function(self) print("call Base.OnFrame") end }
                        PatchHotfix.FooHotfix = { __base = PatchHotfix.Base })",
                     R"({"Logics": [{"class": "Test.Foo", "tag": "a"}]})",
                     {"Foo.OnFrame a", "Foo.OnLateFrame a"},
                     {"Foo.OnFrame a", "Foo.OnLateFrame a"}},
        CallbackCase{"TheInitHooksAreFoundFiveBaseClassesUpButNotSix",
                     R"(local function chain(top, levels)
                          local c = {}
                          top.__base = c
                          for i = 2, levels do local b = {}; c.__base = b; c = b end
                          c.InitPatchBehaviour = function(self, b) print("call InitPatchBehaviour " .. levels) end
                          c.InitPatchInstanceBase = function(self, l) print("call InitPatchInstanceBase " .. levels) end
                        end
                        PatchHotfix.FooHotfix = {}; chain(PatchHotfix.FooHotfix, 5)
                        PatchHotfix.BarHotfix = {}; chain(PatchHotfix.BarHotfix, 6))",
                     R"({"Logics": [{"class": "Test.Foo", "tag": "a"}, {"class": "Test.Bar"}], "StopUpdate": true})",
                     {"InitPatchBehaviour 5", "InitPatchInstanceBase 5", "Foo.OnLateFrame a", "Bar.OnLateFrame"},
                     {"Foo.OnLateFrame a", "Bar.OnLateFrame"}},
        CallbackCase{"AStaticCompiledMethodIsNotForwarded", "",
                     R"({"Logics": [{"class": "Test.Foo", "tag": "s"}], "StopUpdate": true})",
                     {"Foo.OnLateFrame s"},
                     {"Foo.OnLateFrame s"}},
        CallbackCase{"StopUpdateKeepsOnFrameButNotOnLateFrame", "",
                     R"({"Logics": [{"class": "Test.Foo", "tag": "a"}, {"class": "Test.Foo", "tag": "b"}],
                         "StopUpdate": true})",
                     {"Foo.OnLateFrame a", "Foo.OnLateFrame b"},
                     {"Foo.OnLateFrame a", "Foo.OnLateFrame b"}},
        CallbackCase{"APatchLoaderIsServedByItsNamedClassWithoutSuffix",
                     R"(PatchHotfix.Baz = { OnCreated = function(self) print("call Baz.OnCreated") end,
                                            OnFrame = function(self) print("call Baz.OnFrame") end })",
                     R"({"Logics": [{"class": "Qemo.PatchLoader", "HotfixName": "Baz"}]})",
                     {"Baz.OnCreated", "Baz.OnFrame"},
                     {"Baz.OnFrame"}},
        CallbackCase{"AnErrorEndsThatCallbacksListOnly",
                     R"(PatchHotfix.FooHotfix = { OnLateFrame = function(self) error("broken") end })",
                     R"({"Logics": [{"class": "Test.Foo", "tag": "a"}, {"class": "Test.Bar"}], "StopUpdate": true})",
                     {},
                     {}}),
    [](const ::testing::TestParamInfo<CallbackCase>& param) { return std::string(param.param.name); });

TEST_F(PatchBehaviourTest, AnErrorIsLoggedAndTheNextCallbackStillRuns) {
  Load(R"(PatchHotfix.FooHotfix = { OnLateFrame = function(self) error("broken") end })");
  // StopUpdate is absent here, so OnFrame is forwarded as well. FooHotfix declares no OnFrame,
  // which leaves that callback to the compiled Foo.
  ASSERT_TRUE(Host("Qemo.PatchBehaviour", R"({"Logics": [{"class": "Test.Foo", "tag": "a"}, {"class": "Test.Bar"}]})"));
  runtime.Step(0.125);
  // Lua's error puts the chunk and line before its text, which gives the "1:1:" part. The count is
  // taken ahead of Calls(), which would clear the log.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "OnLateFrame of PatchHotfix.FooHotfix failed: assembly 1:1: broken"), 1u);
  // OnFrame is another list: it still runs, while OnLateFrame's Bar entry is cut off.
  EXPECT_EQ(Calls(), CallList({"Foo.OnFrame a"}));
}

struct MessageCase {
  const char* name;
  const char* assembly;
  const char* fields;
  // Only carries the name and the arguments; the test passes the two on separately.
  MsgEvent message;
  CallList calls;
};

class MessageLookup : public PatchBehaviourTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageLookup, AMessageReachesPatchMethodsFirstThenCompiledOnes) {
  const MessageCase& c = GetParam();
  Load(c.assembly);
  engine::GameObject* host = Host("Qemo.PatchBehaviour", c.fields);
  ASSERT_TRUE(host);
  // Throws away whatever creating the host noted, so that the comparison sees the message's calls
  // alone. No frame is stepped in this test.
  Calls();
  MsgEvent::SendMessageToLogic(host, c.message.Name, c.message.Args, true);
  EXPECT_EQ(Calls(), c.calls);
}

// In the first case Foo stands before Bar in Logics, yet BarHotfix.Ping comes first, because the
// patch methods of the whole list run before the compiled ones. Bar.Ping is missing from the
// result since the patch method took its place. Pong shows the difference from callbacks: a
// message does reach a static method. In the last case Baz declares no Ping and a loader has no
// compiled class to fall back on, so it adds nothing and Bar still answers.
INSTANTIATE_TEST_SUITE_P(
    Rules, MessageLookup,
    ::testing::Values(
        MessageCase{"PatchMethodsRunBeforeCompiledOnesWhateverTheOrder",
                    R"(PatchHotfix.BarHotfix = { Ping = function(self, n) print("call BarHotfix.Ping " .. n) end })",
                    R"({"Logics": [{"class": "Test.Foo"}, {"class": "Test.Bar"}], "StopUpdate": true})",
                    MsgEvent{"Ping", {ToScript(int64_t{3})}},
                    {"BarHotfix.Ping 3", "Foo.Ping 3"}},
        MessageCase{"AStaticCompiledMethodIsFoundForAMessage", "",
                    R"({"Logics": [{"class": "Test.Foo"}], "StopUpdate": true})", MsgEvent{"Pong", {}},
                    {"Foo.Pong"}},
        MessageCase{"APatchLoaderHasNoCompiledMethods",
                    R"(PatchHotfix.Baz = {})",
                    R"({"Logics": [{"class": "Qemo.PatchLoader", "HotfixName": "Baz"}, {"class": "Test.Bar"}],
                        "StopUpdate": true})",
                    MsgEvent{"Ping", {ToScript(int64_t{1})}},
                    {"Bar.Ping 1"}}),
    [](const ::testing::TestParamInfo<MessageCase>& param) { return std::string(param.param.name); });

TEST_F(PatchBehaviourTest, AMessagesMethodsAreFoundOnceAndKept) {
  Load("");
  engine::GameObject* host = Host("Qemo.PatchBehaviour", R"({"Logics": [{"class": "Test.Bar"}], "StopUpdate": true})");
  ASSERT_TRUE(host);
  MsgEvent::SendMessageToLogic(host, "Ping", std::vector<ScriptValue>{ToScript(int64_t{1})}, true);
  // A patch class of the logic loaded later is not seen for a name already asked for.
  PatchDomain::Instance()->Domain()->LoadAssembly(
      R"(PatchHotfix.BarHotfix = { Ping = function(self, n) print("call BarHotfix.Ping " .. n) end })", std::nullopt);
  // A repeated search that found the new class would note "BarHotfix.Ping 2" here; the kept result
  // gives "Bar.Ping 2".
  MsgEvent::SendMessageToLogic(host, "Ping", std::vector<ScriptValue>{ToScript(int64_t{2})}, true);
  EXPECT_EQ(Calls(), CallList({"Bar.Ping 1", "Bar.Ping 2"}));
}

TEST_F(PatchBehaviourTest, AJsonArrayIsOneArgumentAndAnArgumentListSpreads) {
  Load(R"(PatchHotfix.BazCounter = {
            Take = function(self, a, b) print("call Take " .. type(a) .. " " .. type(b)) end })");
  engine::GameObject* host =
      Host("Qemo.PatchBehaviour", R"({"Logics": [{"class": "Qemo.PatchLoader", "HotfixName": "BazCounter"}]})");
  ASSERT_TRUE(host);
  Calls();
  // The array arrives as one table in a, and b is nil, so the note reads "Take table nil". The
  // vector in the next call fills a and b one by one, giving "Take string number".
  MsgEvent::SendMessageToLogic(host, "Take", ParseJson(R"(["x", "y"])"), true);
  MsgEvent::SendMessageToLogic(host, "Take", std::vector<ScriptValue>{ToScript(std::string("x")), ToScript(int64_t{2})},
                               true);
  EXPECT_EQ(Calls(), CallList({"Take table nil", "Take string number"}));
}

TEST_F(PatchBehaviourTest, GetLogicsIsNullNotEmptyWhenNoneIsOfTheType) {
  Load("");
  engine::GameObject* host = Host("Qemo.PatchBehaviour", R"({"Logics": [{"class": "Test.Foo"}, {"class": "Test.Foo"}],
      "BaseTypeArgs": [{"Key": "k", "Value": "v"}]})");
  ASSERT_TRUE(host);
  auto* behaviour = host->GetComponent<PatchBehaviour>();
  // No Bar is in Logics, so the answer is an empty optional, not an empty list. Callers must test
  // it before they use the list, as the Foo checks below do before asking for the size.
  EXPECT_FALSE(behaviour->GetLogics<Bar>().has_value());
  ASSERT_TRUE(behaviour->GetLogics<Foo>().has_value());
  EXPECT_EQ(behaviour->GetLogics<Foo>()->size(), 2u);
  EXPECT_EQ(behaviour->GetBaseArgs("k"), std::optional<std::string>("v"));
  EXPECT_FALSE(behaviour->GetBaseArgs("missing").has_value());
}

// ---- LogicBehaviour

TEST_F(PatchBehaviourTest, ALogicBehaviourPrefersCompiledClassesAndKeepsOnFrameOffByDefault) {
  // The bracket key gives a patch class exactly the compiled class's name, dot included, so the
  // two compete for ClassName "Test.Foo". Solo has no compiled rival and is served by its patch
  // class.
  Load(R"(PatchHotfix["Test.Foo"] = { OnLateFrame = function(self) print("call patch Foo") end }
          PatchHotfix.Solo = {
            InitLogicBehaviour = function(self, b) print("call Solo.Init") end,
            OnFrame = function(self) print("call Solo.OnFrame") end })");
  engine::GameObject* compiled = Host("Qemo.LogicBehaviour", R"({"ClassName": "Test.Foo"})");
  engine::GameObject* patch = Host("Qemo.LogicBehaviour", R"({"ClassName": "Solo", "BaseTypeArgs": [{"Key": "a", "Value": "1"}]})");
  ASSERT_TRUE(compiled && patch);
  // No tag was given to Foo, so its expected note is "Foo.OnLateFrame " with the trailing space.
  runtime.Step(0.125);
  // The compiled class wins; StopUpdate (true by default) keeps both OnFrames away.
  EXPECT_EQ(Calls(), CallList({"Solo.Init", "Foo.OnLateFrame "}));
  // A message looks the method up on the logic object itself, whatever StopUpdate says.
  MsgEvent::SendMessageToLogic(patch, "OnFrame", JsonValue(), true);
  EXPECT_EQ(Calls(), CallList({"Solo.OnFrame"}));
  auto* behaviour = patch->GetComponent<LogicBehaviour>();
  // Here a missing key gives an empty text, where PatchBehaviour's GetBaseArgs gives an empty
  // optional. Code moved from one host to the other has to change its check.
  EXPECT_EQ(behaviour->GetBaseArgs("a"), "1");
  EXPECT_EQ(behaviour->GetBaseArgs("missing"), "");
}

// Both components get the same argument, a reference to the child "Text", so one table of cases
// can be put to both lookups.
TEST_F(PatchBehaviourTest, ComponentsOfSceneArgumentsAreFoundByTheirTypeOrABaseType) {
  engine::GameObject* host = engine::SceneData::Instantiate(ParseJson(R"({"name": "Host",
      "children": [{"name": "Text", "components": [{"class": "Engine.Label"}]}],
      "components": [{"class": "Qemo.PatchBehaviour", "fields": {"ObjectArgs": [{"Key": "text", "target": {"$ref": "Text"}}]}},
                     {"class": "Qemo.LogicBehaviour", "fields": {"ObjectArgs": [{"Key": "text", "target": {"$ref": "Text"}}]}}]})"),
                                                            nullptr);
  auto* label = host->FindChild("Text")->GetComponent<engine::Label>();
  auto* patch = host->GetComponent<PatchBehaviour>();
  auto* logic = host->GetComponent<LogicBehaviour>();
  struct Case {
    const char* key;
    std::type_index type;
    engine::Component* found;
  };
  // The label is found by its own type and by the bases Widget and Component. Sprite is a type the
  // child does not have, and the last row asks for a key that was not given; both must give null,
  // not some other component.
  for (const Case& c : {Case{"text", typeid(engine::Label), label}, Case{"text", typeid(engine::Widget), label},
                        Case{"text", typeid(engine::Component), label}, Case{"text", typeid(engine::Sprite), nullptr},
                        Case{"missing", typeid(engine::Label), nullptr}}) {
    EXPECT_EQ(patch->GetComponentByType(c.key, c.type), c.found) << c.key << " " << c.type.name();
    EXPECT_EQ(logic->GetArgsComponentByType(c.key, c.type), c.found) << c.key << " " << c.type.name();
  }
  // The template form follows the same rule: asked for the base type, it returns the very same
  // label.
  EXPECT_EQ(patch->GetComponentArgs<engine::Widget>("text"), label);
  EXPECT_EQ(patch->GetComponentArgs<engine::Sprite>("text"), nullptr);
}

// ---- the domain's life cycle

TEST_F(PatchBehaviourTest, TheDomainIsMadeOnlyByDomainAndUnloadedOnceOnReset) {
  PatchDomain* patch = PatchDomain::Instance();
  // Drops a domain an earlier test may have left, so the checks below start with none.
  patch->ResetDomain();
  // Calls without a domain answer null and must not create one on the way. These lines therefore
  // have to stay ahead of the first Domain() call, which does create it.
  EXPECT_TRUE(patch->InvokeMethod("PatchUtil", "InitFromPatch", {}, {}).IsNull());
  EXPECT_TRUE(patch->InstanceClass("Anything", {}).IsNull());
  EXPECT_FALSE(patch->HasDomain());
  patch->Domain()->LoadAssembly(R"(PatchHotfix.PatchUtil = { UnloadPatch = function() print("call UnloadPatch") end }
      PatchHotfix.Point = { ctor = function(self, x) self.x = x or 7 end,
                            X = function(self) return self.x end })",
                                std::nullopt);
  // InstanceClass takes the bare class name, while InvokeMethod on the domain itself wants the
  // full one. The constructor receives 3 and X returns it; without an argument x is nil, and "x or
  // 7" yields 7.
  const ScriptValue made = patch->InstanceClass("Point", {ToScript(int64_t{3})});
  EXPECT_EQ(FromScript<int64_t>(patch->Domain()->InvokeMethod("PatchHotfix.Point", "X", made, {})), 3);
  const ScriptValue plain = patch->InstanceClass("Point", {});
  EXPECT_EQ(FromScript<int64_t>(patch->Domain()->InvokeMethod("PatchHotfix.Point", "X", plain, {})), 7);
  // The prefix is added once more, so a full name is not found.
  EXPECT_TRUE(patch->InstanceClass("PatchHotfix.Point", {}).IsNull());
  patch->ResetDomain();
  // The first reset already removed the domain, so this one finds nothing to unload and
  // UnloadPatch is noted once, not twice.
  patch->ResetDomain();
  EXPECT_EQ(Calls(), CallList({"UnloadPatch"}));
  EXPECT_FALSE(patch->HasDomain());
  // A fresh domain has its bridge again and no patch class.
  EXPECT_FALSE(patch->Domain()->HasType("PatchHotfix.Point"));
  patch->Domain()->LoadAssembly(R"(print("call bridge " .. type(Qemo.StoreGet) .. " " .. type(Qemo.Play)))", std::nullopt);
  EXPECT_EQ(Calls(), CallList({"bridge function function"}));
}

TEST_F(PatchBehaviourTest, AFailingUnloadKeepsTheOldDomainInPlace) {
  PatchDomain* patch = PatchDomain::Instance();
  patch->ResetDomain();
  auto domain = patch->Domain();
  domain->LoadAssembly(R"(PatchHotfix.PatchUtil = { UnloadPatch = function() error("still busy") end })", std::nullopt);
  // The script's error leaves ResetDomain as an exception, and the domain is still the same object
  // afterwards, so its classes stay reachable.
  EXPECT_THROW(patch->ResetDomain(), std::runtime_error);
  EXPECT_EQ(patch->Domain(), domain);
  // Takes the failing UnloadPatch away again. The fixture's destructor resets the domain too, and
  // an exception leaving a destructor would end the whole test program.
  domain->LoadAssembly(R"(PatchHotfix.PatchUtil = nil)", std::nullopt);
}

}  // namespace
}  // namespace qemo
