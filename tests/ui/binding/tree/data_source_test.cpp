/*
 * Follows data through the binding tree: a window's source takes an object, bindings below it read
 * their keys from that object, and submits go through a logic object whose answer becomes the
 * window's data. The tests build small windows, push data in, then check label text, scale (0
 * means hidden), logged lines and the held JSON. Objects are shared and not copied, so several
 * tests change one in place and then ask for a refresh. The last test stands apart and checks the
 * value conversions on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/platform/folders.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/messages.h"
#include "patch/logic_class.h"
#include "patch/patch_domain.h"
#include "ui/binding/tree/array_item_data_binding.h"
#include "ui/binding/tree/data_behaviour.h"
#include "ui/binding/data_binding_test_util.h"
#include "ui/binding/tree/data_source.h"
#include "ui/binding/tree/data_value.h"
#include "support/temp_folder.h"

namespace qemo {
namespace {

using engine::GameObject;
using engine::LogLevel;

// A compiled logic class that records what it is handed and answers by the sender's name.
class EchoLogic : public LogicObject {
 public:
  // Methods are bound by text name, which need not match the C++ one: "OnDestroy" leads to
  // OnDestroyed.
  static void Bind(LogicBinder<EchoLogic>& c) {
    c.Method("HandleData", &EchoLogic::HandleData)
        .Method("InitSceneObject", &EchoLogic::InitSceneObject)
        .Method("OnDestroy", &EchoLogic::OnDestroyed);
  }
  // The call is recorded before anything is changed, so the log holds the data as it was handed
  // in. Each sender name picks one kind of answer: "same" edits the given object and returns that
  // very object, "new" returns another object, "text" returns a value that is no object, and any
  // other name returns null.
  JsonValue HandleData(std::string sendName, JsonObjectPtr data, std::string key) {
    calls.push_back(sendName + "|" + key + "|" + (data ? WriteJson(JsonValue(data)) : "null"));
    if (sendName == "same") {
      data->Set("title", JsonValue("changed"));
      return JsonValue(data);
    }
    if (sendName == "new") return ParseJson(R"({"title": "fresh"})");
    if (sendName == "text") return JsonValue("not an object");
    return JsonValue();
  }
  void InitSceneObject(engine::GameObject* object) { calls.push_back("init " + (object ? object->Name() : "null")); }
  void OnDestroyed() { calls.push_back("destroyed"); }
  // Static because the window's set-up creates the logic object and the tests keep no pointer to
  // it. The record therefore outlives each test and has to be cleared between them.
  static inline std::vector<std::string> calls;
};
// Makes the class available under the text that a window's scene data gives as its logic name.
LOGIC_CLASS(EchoLogic, "Test.EchoLogic");

class DataTreeTest : public test::DataBindingTest {
 protected:
  // Runs before any window is built, so the first entry of a test is its own "init".
  DataTreeTest() { EchoLogic::calls.clear(); }
  // The patch domain is a singleton; without the reset, a script loaded by one test would still be
  // there in the next.
  ~DataTreeTest() override { PatchDomain::Instance()->ResetDomain(); }
};

TEST_F(DataTreeTest, SetWindowDataShowsEveryBindingAndAnInPlaceChangeShowsAgain) {
  // A numeric step in a key is an array index: "a/b/1" on {"a": {"b": [0, 42]}} reaches 42.
  GameObject* win = Build(test::DataBindingTest::Window(LabelAt("Title", "title") + "," + LabelAt("Deep", "a/b/1")));
  EXPECT_EQ(Text(win, "Title"), "scene");
  // Sent by message name instead of a direct call, so this also covers the route through
  // SendMessage.
  engine::SendMessage(win, "SetWindowData", JsonValue(ParseJson(R"({"title": "房间", "a": {"b": [0, 42]}})").Object()));
  EXPECT_EQ(Text(win, "Title"), "房间");
  EXPECT_EQ(Text(win, "Deep"), "42");

  DataSource* source = SourceOf(win);
  source->Data->Set("title", JsonValue("again"));
  // The same pointer is passed back on purpose: the refresh must not be skipped because the object
  // is the one already held.
  source->UpdateData(source->Data);
  EXPECT_EQ(Text(win, "Title"), "again");
}

TEST_F(DataTreeTest, UpdateByKeyWritesWhereThePathExistsAndAlwaysRefreshes) {
  GameObject* win = Build(Window(LabelAt("First", "list/0") + "," + LabelAt("Second", "list/1")));
  Show(win, R"({"list": ["x", "y", "z"]})");
  DataSource* source = SourceOf(win);
  // Each write refreshes; a write with a missing step or index writes nothing.
  const std::vector<std::pair<std::string, std::string>> writes = {{"a/b", "{}"}, {"list/7", "{}"}, {"list/1", "w"}};
  // "a/b" has no first step and "list/7" is past the end of three elements, so neither writes;
  // only "list/1" does, turning "y" into "w".
  for (const auto& [key, value] : writes) source->UpdateData(key, JsonValue(value));
  EXPECT_EQ(WriteJson(JsonValue(source->Data)), R"({"list":["x","w","z"]})");
  EXPECT_EQ(Text(win, "Second"), "w");

  // The held object changed behind the tree's back shows at the next refresh by key.
  source->Data->Set("list", ParseJson(R"(["p"])"));
  // This write finds no path either, yet its refresh is what makes the label pick up the replaced
  // list.
  source->UpdateData("a/b", JsonValue(5));
  EXPECT_EQ(Text(win, "First"), "p");
  // The list now has one element, so "list/1" finds nothing.
  EXPECT_EQ(ScaleX(win, "Second"), 0.0f) << "a value that is gone hides its component binding";
}

TEST_F(DataTreeTest, NestedSourcesTakeTheParentsObjectAndRefreshInSubscriptionOrder) {
  // Two labels read the same name, one through the nested source and one through the window's
  // source, which shows which of the two was refreshed.
  GameObject* win = Build(Window(R"({"name": "Profile", "components": [{"class": "Qemo.DataSource", "fields": {"Key": "profile"}}],
      "children": [)" + LabelAt("Profile/Name", "name") + "]}," + LabelAt("Outer", "profile/name")));
  Show(win, R"({"profile": {"name": "阿强"}})");
  EXPECT_EQ(Text(win, "Profile/Name"), "阿强");
  auto* nested = win->FindChild("Profile")->GetComponent<DataSource>();
  ASSERT_TRUE(nested->Data);

  // A write on the nested source lands in the shared object but refreshes only its own.
  nested->UpdateData("name", JsonValue("阿明"));
  EXPECT_EQ(Text(win, "Profile/Name"), "阿明");
  // The outer label is out of date on purpose: the shared object already holds the new name, but
  // the window's source has not raised its event.
  EXPECT_EQ(Text(win, "Outer"), "阿强");
  EXPECT_EQ(WriteJson(JsonValue(SourceOf(win)->Data)), R"({"profile":{"name":"阿明"}})");

  // A nested source whose member is no object has no data; its bindings hide.
  Show(win, R"({"profile": "text"})");
  EXPECT_FALSE(nested->Data);
  EXPECT_EQ(ScaleX(win, "Profile/Name"), 0.0f);
  // Its own UpdateData is undone by the parent on the next refresh.
  nested->UpdateData(ParseJson(R"({"name": "x"})").Object());
  // The parent's refresh hands the nested source its own "profile" object again, replacing the one
  // set directly.
  Show(win, R"({"profile": {"name": "y"}})");
  EXPECT_EQ(Text(win, "Profile/Name"), "y");
}

TEST_F(DataTreeTest, ItemKeysResolveThroughTheEnclosingItems) {
  // No array binding is present here; the items stand alone so that their indexes can be set by
  // hand.
  GameObject* win = Build(Window(R"({"name": "Game", "components": [{"class": "Qemo.ArrayItemDataBinding", "fields": {"Key": "games/[i]"}}],
      "children": [)" + LabelAt("Game/Short", "[i]/score") + "," + LabelAt("Game/Long", "games/[i]/score") + R"(,
        {"name": "Player", "components": [{"class": "Qemo.ArrayItemDataBinding", "fields": {"Key": "games/[i]/players/[i]"}}],
         "children": [)" + LabelAt("Game/Player/Name", "games/[i]/players/[i]/name") + "]}]}," +
                                 LabelAt("Outside", "items/[i]/name")));
  auto* game = win->FindChild("Game")->GetComponent<ArrayItemDataBinding>();
  auto* player = win->FindChild("Game/Player")->GetComponent<ArrayItemDataBinding>();
  // The index is -1 until it is set, which gives a path that matches no element.
  EXPECT_EQ(game->FinalKey(), "games/-1") << "before its first SetData the key finds nothing";
  game->Index = 2;
  player->Index = 3;
  EXPECT_EQ(game->FinalKey(), "games/2");
  // Each [i] is filled from its own level: the first from Game, index 2, and the second from
  // Player, index 3.
  EXPECT_EQ(player->FinalKey(), "games/2/players/3");

  // The empty objects are padding that puts the wanted entries at game index 2 and player index 3.
  Show(win, R"({"games": [{}, {}, {"score": 7, "players": [{}, {}, {}, {"name": "四号"}]}], "items": [{"name": "a"}]})");
  // The short form "[i]/score" stands for the enclosing item's final key, so it becomes
  // "games/2/score", the same path as the long form.
  EXPECT_EQ(Text(win, "Game/Short"), "7");
  EXPECT_EQ(Text(win, "Game/Long"), "7");
  EXPECT_EQ(Text(win, "Game/Player/Name"), "四号");
  EXPECT_EQ(ScaleX(win, "Outside"), 0.0f) << "[i] outside any item finds nothing";
}

TEST_F(DataTreeTest, CompiledLogicReceivesSubmitsAndHandsBackData) {
  GameObject* win = Build(Window(LabelAt("Title", "title"), "Test.EchoLogic"));
  // Building the window has already created the logic and passed it the window object, before any
  // data was shown.
  ASSERT_EQ(EchoLogic::calls, std::vector<std::string>{"init Win"});
  Show(win, R"({"title": "start"})");
  auto* behaviour = win->GetComponent<DataBehaviour>();

  // "none" matches no branch of HandleData, so the answer is null.
  behaviour->SubmitData("none", "k");
  EXPECT_EQ(Text(win, "Title"), "start") << "a null result changes nothing";
  behaviour->SubmitData("same", "title");
  EXPECT_EQ(Text(win, "Title"), "changed") << "the held object handed back refreshes the tree";
  behaviour->SubmitData("new", "");
  EXPECT_EQ(Text(win, "Title"), "fresh");
  behaviour->SubmitData("text", "");
  // An answer that is no object differs from null: null keeps the held data, while this one drops
  // it and hides the label.
  EXPECT_FALSE(SourceOf(win)->Data) << "a result that is no object empties the tree";
  EXPECT_EQ(ScaleX(win, "Title"), 0.0f);
  // Entry 0 is the "init" call, so the first submit is entry 1.
  EXPECT_EQ(EchoLogic::calls[1], R"(none|k|{"title":"start"})");

  runtime.Destroy(win);
  // The step lets the destruction run, and with it the logic's OnDestroy.
  runtime.Step(0.1);
  EXPECT_EQ(EchoLogic::calls.back(), "destroyed");
}

TEST_F(DataTreeTest, PatchLogicFromThePatchDomainAndUnknownNames) {
  // The script defines the class inside PatchHotfix, while the window below asks for plain
  // "SignLogic". The counter lives on self, so it only reaches 2 if both submits go to the same
  // logic object.
  PatchDomain::Instance()->Domain()->LoadAssembly(R"(
      PatchHotfix.SignLogic = {}
      function PatchHotfix.SignLogic:InitSceneObject(object) self.object = object end
      function PatchHotfix.SignLogic:HandleData(sendName, data, key)
        self.count = (self.count or 0) + 1
        return { title = sendName .. ":" .. key .. ":" .. data.title .. ":" .. self.count }
      end)",
                                                  std::nullopt);
  GameObject* win = Build(Window(LabelAt("Title", "title"), "SignLogic"));
  Show(win, R"({"title": "t"})");
  auto* behaviour = win->GetComponent<DataBehaviour>();
  ASSERT_TRUE(behaviour->Logic() && behaviour->Logic()->IsPatch());
  behaviour->SubmitData("Btn", "title");
  behaviour->SubmitData("Btn", "title");
  // The first submit turns "t" into "Btn:title:t:1". The refreshed data goes into the second,
  // which puts "Btn:title:" in front of that and ":2" behind it.
  EXPECT_EQ(Text(win, "Title"), "Btn:title:Btn:title:t:1:2");

  // A logic name that is found nowhere is tolerated: the window still shows its data, a submit
  // leaves it alone and no error is logged.
  GameObject* lost = Build(Window(LabelAt("Title", "title"), "NoSuchLogic"));
  Show(lost, R"({"title": "kept"})");
  lost->GetComponent<DataBehaviour>()->SubmitData("Btn", "title");
  EXPECT_EQ(Text(lost, "Title"), "kept");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Every kind of binding hears its source from its set-up until it is destroyed, and one
// with no source says so.
TEST_F(DataTreeTest, BindingsHearTheirSourceUntilDestroyedAndOneWithoutSaysSo) {
  // The missing field is the log level expected when the binding finds no source; the scroll list
  // reports an error where the others only warn.
  struct Case {
    const char* binding;
    LogLevel missing;
  };
  const Case cases[] = {
      {"Qemo.ComponentDataBinding", LogLevel::Warning},
      {"Qemo.CommonValueDataBinding", LogLevel::Warning},
      {"Qemo.ComponentFormatDataBinding", LogLevel::Warning},
      {"Qemo.ScrollListDataBinding", LogLevel::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binding);
    const std::string node = R"({"name": "Bound", "components": [{"class": ")" + std::string(c.binding) + R"("}]})";
    GameObject* win = Build(Window(node));
    // A reference into the window's source, so the window has to outlive the last Count() below;
    // that is why the bound child is destroyed first and the window after it.
    BindingEvent& changed = SourceOf(win)->OnDataChenged;
    EXPECT_EQ(changed.Count(), 1u);
    runtime.Destroy(win->FindChild("Bound"));
    runtime.Step(0);
    EXPECT_EQ(changed.Count(), 0u);
    runtime.Destroy(win);
    runtime.Step(0);

    // Drops whatever the first half logged, so that the counts below belong to the lone node.
    log.Clear();
    // Built without Window around it, so there is no source on it or above it.
    GameObject* alone = Build(node);
    EXPECT_EQ(log.Count(c.missing, "no data source on it or above"), 1u);
    EXPECT_EQ(log.Lines().size(), 1u);
    runtime.Destroy(alone);
    runtime.Step(0);
  }
}

TEST_F(DataTreeTest, KeyListsForThePickersComeFromTheSampleData) {
  test::TempFolder temp("binding-keys");
  // SaveData writes under the data folder, so it is pointed at a temporary one first.
  engine::Folders::SetDataFolder(temp.path().string());
  GameObject* win = Build(Window(LabelAt("Title", "title") + R"(, {"name": "List", "components": [{"class": "Qemo.ArrayDataBinding"}]})"));
  DataSource* source = SourceOf(win);
  source->UpdateData(ParseJson(R"({"title": "t", "room": {"id": 1}, "list": [{"n": 1}]})").Object());
  source->SaveData();
  // The saved sample has to read back equal to the live data, because the key lists below are
  // drawn from it.
  EXPECT_EQ(WriteJson(JsonValue(source->GetJsonData())), WriteJson(JsonValue(source->Data)));

  auto* title = win->FindChild("Title")->GetComponent<BaseDataBinding>();
  auto* list = win->FindChild("List")->GetComponent<BaseDataBinding>();
  const std::vector<std::string> plain = title->GetKeys();
  const std::vector<std::string> arrays = list->GetKeys();
  EXPECT_EQ(plain.front(), "None");
  EXPECT_NE(std::find(plain.begin(), plain.end(), "room/id"), plain.end());
  // An ordinary binding is not offered the array itself, whereas the array binding is.
  EXPECT_EQ(std::find(plain.begin(), plain.end(), "list"), plain.end());
  EXPECT_NE(std::find(arrays.begin(), arrays.end(), "list"), arrays.end());

  title->mSelectKey = "None";
  title->ChangeKey();
  // "None" is only an entry in the picker: choosing it leaves the key as it was.
  EXPECT_EQ(title->Key, "title");
  title->mSelectKey = "room/id";
  title->ChangeKey();
  EXPECT_EQ(title->Key, "room/id");
  engine::Folders::SetDataFolder("");
}

// One JSON value and the text expected from each conversion; results are compared as strings so
// that a refusal fits in the same column.
struct ConversionCase {
  const char* json;
  const char* asBool;   // "error" when refused
  const char* asFloat;
  const char* asInt;
  const char* asText;
};

// Turns a refusal into the word "error". Only invalid_argument counts as one; any other exception
// escapes and fails the test.
std::string Try(auto read) {
  try {
    return read();
  } catch (const std::invalid_argument&) {
    return "error";
  }
}

TEST(DataValueTest, ConversionsOfEveryKind) {
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Text is
  // stricter than numbers, as "1.5" is refused as an integer while the number 2.5 is rounded.
  // Spaces around text are ignored when it is read as a bool or a number, but ToText keeps them.
  const std::vector<ConversionCase> cases = {
      {"null", "false", "0", "0", ""},
      {"true", "true", "1", "1", "True"},
      {"0", "false", "0", "0", "0"},
      {"2.5", "true", "2.5", "2", "2.5"},
      {"3.5", "true", "3.5", "4", "3.5"},
      {"-2.5", "true", "-2.5", "-2", "-2.5"},
      {"4294967296", "true", "4.29497e+09", "error", "4294967296"},
      {R"(" TRUE ")", "true", "error", "error", " TRUE "},
      {R"("False")", "false", "error", "error", "False"},
      {R"("yes")", "error", "error", "error", "yes"},
      {R"(" -12 ")", "error", "-12", "-12", " -12 "},
      {R"("1,234.5")", "error", "1234.5", "error", "1,234.5"},
      {R"("1.5")", "error", "1.5", "error", "1.5"},
      {R"({"a":1})", "error", "error", "error", R"({"a":1})"},
      {"[1]", "error", "error", "error", "[1]"},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.json);
    const JsonValue v = ParseJson(c.json);
    EXPECT_EQ(Try([&] { return std::string(DataValue::ToBool(v) ? "true" : "false"); }), c.asBool);
    EXPECT_EQ(Try([&] {
                char buffer[32];
                // %g keeps six significant digits, hence 4.29497e+09 for 4294967296.
                std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(DataValue::ToFloat(v)));
                return std::string(buffer);
              }),
              c.asFloat);
    EXPECT_EQ(Try([&] { return std::to_string(DataValue::ToInt32(v)); }), c.asInt);
    // Called without Try, as text is expected for every kind of value, objects and arrays
    // included.
    EXPECT_EQ(DataValue::ToText(v), c.asText);
  }
  EXPECT_EQ(DataValue::ToInt64(ParseJson("4294967296")), 4294967296);
  EXPECT_EQ(DataValue::ToInt64(JsonValue("-9223372036854775808")), INT64_MIN);
  // One above the largest 64-bit value, while the smallest one still fits in the line before.
  EXPECT_THROW(DataValue::ToInt64(JsonValue("9223372036854775808")), std::invalid_argument);
  EXPECT_THROW(DataValue::ToInt64(JsonValue(1e19)), std::invalid_argument);
}

}  // namespace
}  // namespace qemo
