/*
 * Tests the small behaviours that windows attach to their objects: cycling texts, a clock, keypad
 * keys, item cells, delayed showing, toggles that switch objects, copied mesh coordinates and an
 * animator parameter reset. Most tests build a short hierarchy from scene data or in code, drive
 * it with taps, direct calls or steps of the runtime, and then read the label, sprite, object
 * state or log. Absent labels, targets and templates are part of the contract, so many tests also
 * count the log lines. Destruction takes effect in a following step, which is why Destroy is
 * paired with Step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/json.h"
#include "core/time_zone.h"
#include "engine/input/input.h"
#include "engine/render/animator.h"
#include "engine/render/mesh_filter.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/messages.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/toggle.h"
#include "support/engine_test_util.h"
#include "support/window_test_util.h"
#include "ui/windows/behaviours/delay.h"
#include "ui/windows/behaviours/ui_change_uv.h"
#include "ui/windows/behaviours/ui_clock_label.h"
#include "ui/windows/behaviours/ui_custom_key.h"
#include "ui/windows/behaviours/ui_get_item.h"
#include "ui/windows/behaviours/ui_item_list.h"
#include "ui/windows/behaviours/ui_set_active_toggle.h"
#include "ui/windows/behaviours/ui_text_ani.h"
#include "ui/windows/particles/reset_parameter.h"

namespace qemo {

// Keeps every "InputCode" it receives.
class KeypadProbe : public engine::Component {
 public:
  ~KeypadProbe() override;
  // Binding the method by name is what lets a message called "InputCode" find it.
  static void Bind(engine::ClassBinder<KeypadProbe>& c) { c.Method("InputCode", &KeypadProbe::InputCode); }
  // Codes are kept in order of arrival and repeats are not merged, so a test can count the clicks.
  void InputCode(std::string code) { codes.push_back(std::move(code)); }
  std::vector<std::string> codes;
};
// The keypad's scene data below asks for the component by this name.
ENGINE_CLASS(KeypadProbe, engine::Component, "Test.KeypadProbe");
KeypadProbe::~KeypadProbe() = default;

namespace {

using engine::GameObject;
using engine::LogLevel;

using SmallWidgetsTest = test::WindowTest;

// --- UITextAni ---

struct TextAniCase {
  const char* name;
  // Kept as text because it is pasted into the scene data as it stands. The same goes for the
  // texts below.
  const char* duration;  // as authored
  const char* texts;     // JSON array
  double frame;          // seconds per frame
  // Its length also sets how many frames the case runs.
  std::vector<std::string> shown;  // the label after each frame
};

// A text changes when the duration is reached, not just when it is exceeded: two frames of 0.25 s
// make exactly 0.5 s and bring up "A". Until then the label keeps the text from the scene. With no
// texts it keeps that for good, and no error is logged.
TEST_F(SmallWidgetsTest, TextAniCyclesTextsOnePerDuration) {
  const TextAniCase cases[] = {
      {"A B C, two frames each", "0.5", R"(["A", "B", "C"])", 0.25,
       {"scene", "A", "A", "B", "B", "C", "C", "A", "A", "B"}},
      // 0.6 s per text: the 0.1 s over the period is dropped at each change.
      {"excess dropped", "0.5", R"(["A", "B"])", 0.3, {"scene", "A", "A", "B", "B", "A"}},
      {"negative duration is 0.01 s, so every frame", "-1", R"(["A", "B", "C"])", 0.25,
       {"A", "B", "C", "A", "B"}},
      {"no texts", "0.5", "[]", 0.25, {"scene", "scene", "scene", "scene", "scene", "scene"}},
      {"duration 0, every frame", "0", R"(["A", "B"])", 0.25, {"A", "B", "A"}},
  };
  for (const TextAniCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* object = Build(std::string(R"({"name": "Ani", "components": [
        {"class": "Engine.Label", "fields": {"text": "scene"}},
        {"class": "Qemo.UITextAni", "fields": {"Label": {"$ref": ":Engine.Label"}, "Text": )") +
                               c.texts + R"(, "Duration": )" + c.duration + "}}]}");
    ASSERT_NE(object, nullptr);
    auto* label = object->GetComponent<engine::Label>();
    ASSERT_NE(label, nullptr);
    std::vector<std::string> shown;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      // One change at most is made per frame, even where the frame of 0.25 s is many times the
      // duration of 0.01 s: "A" is followed by "B".
      runtime.Step(c.frame);
      shown.push_back(label->Text());
    }
    EXPECT_EQ(shown, c.shown);
    runtime.Destroy(object);
    runtime.Step(0);
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(SmallWidgetsTest, TextAniNegativeDurationBecomesOneHundredthAtStart) {
  GameObject* object = runtime.CreateObject("Ani");
  auto* ani = object->AddComponent<UITextAni>();
  ani->Duration = -1;
  EXPECT_FLOAT_EQ(ani->Duration, -1);  // kept until it starts
  // Starting corrects the value, so a short step is enough. There is neither a label nor a text
  // here, and that must not get in the way.
  runtime.Step(0.001);
  EXPECT_FLOAT_EQ(ani->Duration, 0.01f);
}

TEST_F(SmallWidgetsTest, TextAniSetTextStartsOverWhenTheListShrank) {
  GameObject* object = runtime.CreateObject("Ani");
  auto* label = object->AddComponent<engine::Label>();
  auto* ani = object->AddComponent<UITextAni>();
  ani->Label = label;
  ani->Text = {"A", "B", "C"};
  // Each call shows one text and moves on by one, without any step or time. After three calls the
  // list of three has been shown to its end.
  ani->SetText();
  ani->SetText();
  ani->SetText();
  ani->Text = {"X"};
  ani->SetText();  // the next index is past the new end
  EXPECT_EQ(label->Text(), "X");
  ani->Label = nullptr;
  ani->SetText();  // without a label nothing is shown, and nothing fails
  EXPECT_EQ(label->Text(), "X");
}

// --- UIClockLabel ---

class ClockLabelTest : public SmallWidgetsTest {
 protected:
  // The offset is in minutes, so this is UTC+8. With a fixed zone the results do not depend on the
  // machine that runs the tests.
  ClockLabelTest() { TimeZone::SetLocal(TimeZone::Fixed(8 * 60)); }
  // The zone is set for the whole program, so it has to be cleared again or later tests would run
  // in UTC+8.
  ~ClockLabelTest() override { TimeZone::SetLocal(nullptr); }
};

TEST_F(ClockLabelTest, ShowsLocalHoursAndMinutes) {
  struct Case {
    int hour, minute;
    const char* shown;
  };
  // Hours and minutes are padded to two digits, and midnight is 00 and not 24.
  const Case cases[] = {{21, 5, "21:05"}, {0, 5, "00:05"}, {9, 30, "09:30"}, {23, 59, "23:59"}, {12, 0, "12:00"}};
  GameObject* object = Build(R"({"name": "Clock", "components": [
      {"class": "Engine.Label", "fields": {"text": "--:--"}},
      {"class": "Qemo.UIClockLabel", "fields": {"Label": {"$ref": ":Engine.Label"}}}]})");
  ASSERT_NE(object, nullptr);
  auto* label = object->GetComponent<engine::Label>();
  ASSERT_NE(label, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The 30 seconds must not round the minute up: 23:59:30 still reads 23:59.
    runtime.SetWallClock(DateTime::FromParts(2024, 3, 9, c.hour, c.minute, 30, 0, DateTimeKind::Local));
    runtime.Step(0.1);
    EXPECT_EQ(label->Text(), c.shown);
  }
  // It follows the clock frame by frame: a minute later, and across midnight.
  runtime.SetWallClock(DateTime::FromParts(2024, 3, 9, 23, 59, 30, 0, DateTimeKind::Local));
  runtime.Step(0.1);
  // From 23:59:30 this leads past midnight, where both numbers have to start again from 00.
  runtime.OffsetWallClock(60);
  runtime.Step(0.1);
  EXPECT_EQ(label->Text(), "00:00");
}

TEST_F(ClockLabelTest, ShowsTheWallClockInUtcAsLocalTime) {
  GameObject* object = runtime.CreateObject("Clock");
  auto* label = object->AddComponent<engine::Label>();
  object->AddComponent<UIClockLabel>()->Label = label;
  // 13:05 in UTC plus the fixture's 8 hours is 21:05. The clock has to convert the time and not
  // just print its parts.
  runtime.SetWallClock(DateTime::FromParts(2024, 3, 9, 13, 5, 0, 0, DateTimeKind::Utc));
  runtime.Step(0.1);
  EXPECT_EQ(label->Text(), "21:05");  // UTC+8
}

TEST_F(ClockLabelTest, WithoutALabelDoesNothing) {
  GameObject* object = runtime.CreateObject("Clock");
  object->AddComponent<UIClockLabel>();
  Steps(3, 0.1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // Exceptions have a log level of their own, so a count of errors alone would miss them.
  EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
}

// --- UICustomKey ---

class CustomKeyTest : public SmallWidgetsTest {
 protected:
  // Key7 gets its target from the scene data and Key0 is given none, so that the tests can set one
  // from code or leave it out.
  CustomKeyTest() {
    keypad = Build(R"({"name": "JoinRoom", "components": [{"class": "Test.KeypadProbe"}], "children": [
        {"name": "Key7", "components": [{"class": "Qemo.UICustomKey", "fields": {"Key": "7", "Target": {"$ref": ""}}}]},
        {"name": "Key0", "components": [{"class": "Qemo.UICustomKey", "fields": {"Key": "0"}}]}]})");
    probe = keypad ? keypad->GetComponent<KeypadProbe>() : nullptr;
  }
  // Checks the probe and both keys here, so that the tests can follow these lookups without
  // testing each result.
  void SetUp() override {
    ASSERT_NE(probe, nullptr);
    for (const char* key : {"Key7", "Key0"}) {
      ASSERT_NE(keypad->FindChild(key), nullptr) << key;
      ASSERT_NE(keypad->FindChild(key)->GetComponent<UICustomKey>(), nullptr) << key;
    }
  }
  void Tap(const std::string& path) {
    engine::Input::Tap(path);
    // The step gives the tap a frame in which to take effect before the test looks at the codes.
    runtime.Step(0.1);
  }
  GameObject* keypad = nullptr;
  KeypadProbe* probe = nullptr;
};

TEST_F(CustomKeyTest, ClickSendsItsKeyToTheTarget) {
  Tap("JoinRoom/Key7");
  Tap("JoinRoom/Key7");
  // Two taps send two codes. The same key twice in a row is not dropped.
  EXPECT_EQ(probe->codes, (std::vector<std::string>{"7", "7"}));
  EXPECT_EQ(keypad->FindChild("Key7")->GetComponent<UICustomKey>()->Target(), keypad);
}

TEST_F(CustomKeyTest, TargetSetInCodeReceivesTheKey) {
  auto* key = keypad->FindChild("Key0")->GetComponent<UICustomKey>();
  Tap("JoinRoom/Key0");  // no target yet: nothing
  EXPECT_TRUE(probe->codes.empty());
  key->SetTarget(keypad);
  Tap("JoinRoom/Key0");
  EXPECT_EQ(probe->codes, (std::vector<std::string>{"0"}));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(CustomKeyTest, DeadTargetOrOneWithoutHandlerIsIgnored) {
  auto* key = keypad->FindChild("Key0")->GetComponent<UICustomKey>();
  GameObject* plain = runtime.CreateObject("Plain");
  // This target is alive but has no component that takes the message. That must pass without an
  // error, just like a target that is gone.
  key->SetTarget(plain);
  Tap("JoinRoom/Key0");
  runtime.Destroy(plain);
  runtime.Step(0.1);
  // The key does not hand out a dangling pointer: once its target is destroyed it reads as null.
  EXPECT_EQ(key->Target(), nullptr);
  Tap("JoinRoom/Key0");
  EXPECT_TRUE(probe->codes.empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
}

// --- UIItemList and UIGetItem ---

class ItemListTest : public SmallWidgetsTest {
 protected:
  // The template is inactive, as a pattern to copy from, and its references to icon and count lead
  // to its own children, so each copy needs them to lead to the copy's children instead. The grid
  // is given no cell height and uses its default.
  ItemListTest() {
    root = Build(R"({"name": "Eggs", "components": [{"class": "Qemo.UIItemList", "fields": {
          "ItemTemplate": {"$ref": "Template:Qemo.UIGetItem"}, "Container": {"$ref": "Grid:Engine.Grid"}}}],
        "children": [
          {"name": "Template", "active": false, "components": [{"class": "Qemo.UIGetItem", "fields": {
             "Icon": {"$ref": "Template/Icon:Engine.Sprite"}, "Count": {"$ref": "Template/Count:Engine.Label"}}}],
           "children": [{"name": "Icon", "components": [{"class": "Engine.Sprite"}]},
                        {"name": "Count", "components": [{"class": "Engine.Label", "fields": {"text": "x"}}]}]},
          {"name": "Grid", "components": [{"class": "Engine.Grid", "fields": {"cellWidth": 100, "maxPerLine": 3}}]}]})");
    if (!root) return;  // SetUp fails the test
    list = root->GetComponent<UIItemList>();
    grid = root->FindChild("Grid");
    runtime.Step(0.1);
  }
  void SetUp() override {
    ASSERT_NE(root, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(grid, nullptr);
  }
  // Each cell as "icon amount @x,y".
  std::vector<std::string> Cells() const {
    std::vector<std::string> cells;
    // Reads the cells in the grid's order, not from the list's own record, so the text shows what
    // a player would see and where. An inactive cell is marked as hidden, which would reveal a
    // copy that was left switched off like its template.
    for (GameObject* cell : grid->Children()) {
      auto* item = cell->GetComponent<UIGetItem>();
      // A cell that lacks a part is reported and left out, so the comparison in the test fails as
      // well instead of the program crashing here.
      if (!item || !item->Icon || !item->Count) {
        ADD_FAILURE() << "the cell " << cell->Name() << " lacks its item, icon or count";
        continue;
      }
      const engine::Vector3 p = cell->LocalPosition();
      cells.push_back(item->Icon->SpriteName() + " " + item->Count->Text() + " @" +
                      std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) +
                      (cell->ActiveSelf() ? "" : " hidden"));
    }
    return cells;
  }
  GameObject* root = nullptr;
  GameObject* grid = nullptr;
  UIItemList* list = nullptr;
};

// A second SetData adds to the cells of the first and does not replace them. With three per line,
// the fourth cell goes to column 0 of the next row, which lies 200 lower by the grid's default. An
// absent amount shows as 0.
TEST_F(ItemListTest, SetDataTwiceKeepsEveryCellInOrder) {
  list->SetData(ParseJson(R"([{"icon": "gold", "amount": 1000}, {"icon": "gem", "amount": 5}])").Array());
  list->SetData(ParseJson(R"([{"icon": "egg", "amount": 1}, {"icon": "card"}])").Array());
  EXPECT_EQ(Cells(), (std::vector<std::string>{"gold 1000 @0,0", "gem 5 @100,0", "egg 1 @200,0", "card 0 @0,-200"}));
  ASSERT_EQ(list->Items().size(), 4u);
  ASSERT_EQ(grid->ChildCount(), 4u);
  // The list's record and the grid's children run in the same order, so an index means the same
  // cell in both.
  EXPECT_EQ(list->Items()[3]->gameObject(), grid->Child(3));
  // The template itself is left as it was.
  ASSERT_NE(root->FindChild("Template"), nullptr);
  EXPECT_FALSE(root->FindChild("Template")->ActiveSelf());
  ASSERT_NE(root->FindChild("Template/Count"), nullptr);
  ASSERT_NE(root->FindChild("Template/Count")->GetComponent<engine::Label>(), nullptr);
  EXPECT_EQ(root->FindChild("Template/Count")->GetComponent<engine::Label>()->Text(), "x");
}

TEST_F(ItemListTest, CellKeepsItsDataObject) {
  JsonArrayPtr datas = ParseJson(R"([{"icon": "gold", "amount": 7, "name": "金币"}])").Array();
  list->SetData(datas);
  ASSERT_EQ(list->Items().size(), 1u);
  // Compares pointers, so an equal copy would not do. Whoever holds the data and the cell that
  // shows it share one object.
  EXPECT_EQ(list->Items()[0]->Data(), (*datas)[0].Object());  // the same node, not a copy
}

TEST_F(ItemListTest, NonObjectElementFailsAndEarlierCellsStay) {
  JsonArrayPtr datas = ParseJson(R"([{"icon": "gold", "amount": 1}, {"icon": "gem", "amount": 2}, 3,
                                     {"icon": "egg", "amount": 4}])").Array();
  // Elements are handled in order and the first that is not an object ends the call. The two cells
  // before it stay, and the valid element after it is never reached.
  EXPECT_THROW(list->SetData(datas), JsonInvalidTypeError);
  EXPECT_EQ(list->Items().size(), 2u);
  EXPECT_EQ(grid->ChildCount(), 2u);
  // Null counts as a wrong type too and adds no cell.
  EXPECT_THROW(list->SetData(ParseJson(R"([null])").Array()), JsonInvalidTypeError);
  EXPECT_EQ(list->Items().size(), 2u);
}

TEST_F(ItemListTest, MissingArrayAddsNothing) {
  // Neither a null array nor an empty one is an error. Both leave the grid as it was.
  list->SetData(nullptr);
  list->SetData(MakeArray());
  EXPECT_EQ(grid->ChildCount(), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(ItemListTest, SetDataByMessageLogsTheTypeError) {
  // Sent as a message, the call does not let the exception out to the sender, and it ends up in
  // the log. The text names the failing element counted from 0, so "element 1" is the second, and
  // the first one keeps its cell.
  engine::SendMessage(root, "SetData", ParseJson(R"([{"icon": "gold", "amount": 1}, "gem"])"));
  EXPECT_EQ(grid->ChildCount(), 1u);
  // Either log level will do, so the two counts are added.
  EXPECT_GE(log.Count(LogLevel::Exception, "element 1") + log.Count(LogLevel::Error, "element 1"), 1u);
}

TEST_F(ItemListTest, WithoutGridOrTemplateNothingIsMadeAndItIsLogged) {
  list->ItemTemplate = nullptr;
  list->CreateItem(ParseJson(R"({"icon": "gold"})").Object());
  EXPECT_EQ(log.Count(LogLevel::Error, "template"), 1u);
  list->Container = nullptr;
  // The template is still unset here, so an absent grid has to be reported even when the template
  // is absent too.
  list->CreateItem(ParseJson(R"({"icon": "gold"})").Object());
  EXPECT_EQ(log.Count(LogLevel::Error, "grid"), 1u);
  EXPECT_EQ(grid->ChildCount(), 0u);
  EXPECT_TRUE(list->Items().empty());
}

TEST_F(SmallWidgetsTest, GetItemShowsIconAndAmount) {
  struct Case {
    const char* data;
    const char* icon;
    const char* count;
  };
  const Case cases[] = {
      {R"({"icon": "gold", "amount": 1000})", "gold", "1000"},
      {R"({"icon": "gem"})", "gem", "0"},
      {R"({"icon": "gem", "amount": -3})", "gem", "-3"},
      {R"({"icon": "gem", "amount": 12.0})", "gem", "12"},
      {R"({"amount": "12"})", "", "0"},  // text is not read as a number
      {"null", "", "0"},
  };
  // One cell serves all the cases, so each has to overwrite what the last one showed. Data without
  // an icon must clear "gem" from the case before it.
  GameObject* cell = runtime.CreateObject("Cell");
  auto* item = cell->AddComponent<UIGetItem>();
  item->Icon = runtime.CreateObject("Icon", cell)->AddComponent<engine::Sprite>();
  item->Count = runtime.CreateObject("Count", cell)->AddComponent<engine::Label>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    JsonObjectPtr data = ParseJson(c.data).Object();
    item->SetData(data);
    // The cell keeps the very object it was given, also in the last case, although a list refuses
    // a null element.
    EXPECT_EQ(item->Data(), data);
    EXPECT_EQ(item->Icon->SpriteName(), c.icon);
    EXPECT_EQ(item->Count->Text(), c.count);
  }
}

// --- Delay ---

TEST_F(SmallWidgetsTest, DelayHidesForDelayTimeThenShowsEveryDescendant) {
  // Both nested parts are authored inactive. Showing the reward turns on each of them, not just
  // the parts that the delay itself had hidden.
  GameObject* object = Build(R"({"name": "Reward", "components": [{"class": "Qemo.Delay", "fields": {"delayTime": 2}}],
      "children": [{"name": "Shine", "active": false, "children": [{"name": "Spark", "active": false}]},
                   {"name": "Text"}]})");
  ASSERT_NE(object, nullptr);
  GameObject* shine = object->FindChild("Shine");
  GameObject* spark = object->FindChild("Shine/Spark");
  GameObject* text = object->FindChild("Text");
  for (GameObject* part : {shine, spark, text}) ASSERT_NE(part, nullptr);
  runtime.Step(0.5);  // starts now, at 0.5 s
  // The object with the delay switches itself off along with its children, so the wait has to go
  // on while that object is inactive.
  EXPECT_FALSE(object->ActiveSelf());
  EXPECT_FALSE(text->ActiveSelf());
  Steps(3, 0.5);  // 2.0 s: 1.5 s after the start
  EXPECT_FALSE(object->ActiveInHierarchy());
  runtime.Step(0.5);  // 2.5 s
  EXPECT_TRUE(object->ActiveSelf());
  EXPECT_TRUE(shine->ActiveInHierarchy());
  EXPECT_TRUE(spark->ActiveInHierarchy());
  EXPECT_TRUE(text->ActiveInHierarchy());
  // It only acts at its first start.
  object->SetActive(false);
  object->SetActive(true);
  Steps(6, 0.5);
  EXPECT_TRUE(object->ActiveSelf());
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(SmallWidgetsTest, DelayFollowsScaledTimeAndDefaultsToOneSecond) {
  GameObject* object = runtime.CreateObject("Later");
  object->AddComponent<Delay>();
  // Steps count half: the start at 0.25 s plus the default delay of 1 s is due at 1.25 s of game
  // time. In real time the delay would be over at 1.5 s, so the object would already be back at
  // the check after 2 s.
  runtime.SetTimeScale(0.5);
  runtime.Step(0.5);  // starts at 0.25 s of game time
  Steps(3, 0.5);      // 1.0 s of game time
  EXPECT_FALSE(object->ActiveSelf());
  runtime.Step(0.5);  // 1.25 s
  EXPECT_TRUE(object->ActiveSelf());
}

// --- UISetActiveToggle ---

class SetActiveToggleTest : public SmallWidgetsTest {
 protected:
  // A is the single target, and B and C are in the array, so each mode can be seen to leave the
  // other's objects alone. The null between B and C must not stop the array from reaching C.
  GameObject* BuildOption(bool isArray) {
    root = Build(std::string(R"({"name": "Options", "children": [
        {"name": "Option", "components": [{"class": "Engine.Toggle"},
          {"class": "Qemo.UISetActiveToggle", "fields": {"IsArray": )") +
                 (isArray ? "true" : "false") + R"(, "Target": {"$ref": "A"},
            "Targets": [{"target": {"$ref": "B"}}, {"target": null}, {"target": {"$ref": "C"}}]}}]},
        {"name": "A", "active": false}, {"name": "B", "active": false}, {"name": "C", "active": false}]})");
    // A function that returns a value cannot use a fatal assertion, so the callers assert on the
    // result.
    EXPECT_NE(root, nullptr);
    runtime.Step(0.1);
    return root;
  }
  void Tap() {
    engine::Input::Tap("Options/Option");
    runtime.Step(0.1);
  }
  // "A B C" with a '-' for each inactive one.
  std::string Shown() const {
    // An object that is not found shows as "?", which keeps it apart from one that is merely
    // inactive.
    std::string shown;
    for (const char* name : {"A", "B", "C"}) {
      if (!shown.empty()) shown += " ";
      GameObject* target = root ? root->FindChild(name) : nullptr;
      shown += target ? (target->ActiveSelf() ? name : "-") : "?";
    }
    return shown;
  }
  GameObject* root = nullptr;
};

TEST_F(SetActiveToggleTest, TargetFollowsTheToggle) {
  ASSERT_NE(BuildOption(false), nullptr);
  ASSERT_NE(root->FindChild("Option"), nullptr);
  auto* toggle = root->FindChild("Option")->GetComponent<engine::Toggle>();
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(Shown(), "- - -");  // nothing until the toggle changes
  Tap();
  EXPECT_EQ(Shown(), "A - -");
  Tap();
  EXPECT_EQ(Shown(), "- - -");
  toggle->SetValue(true);
  // A value set from code acts on the target at once, without a tap or a step.
  EXPECT_EQ(Shown(), "A - -");
}

TEST_F(SetActiveToggleTest, IsArrayDrivesTargetsAndIgnoresTarget) {
  ASSERT_NE(BuildOption(true), nullptr);
  Tap();
  EXPECT_EQ(Shown(), "- B C");
  for (const char* name : {"A", "B", "C"}) ASSERT_NE(root->FindChild(name), nullptr) << name;
  // The toggle is on at this point, so the next tap turns it off. B has to follow although the
  // element after it no longer exists.
  runtime.Destroy(root->FindChild("C"));
  runtime.Step(0.1);
  Tap();  // a destroyed element is skipped
  EXPECT_EQ(root->FindChild("B")->ActiveSelf(), false);
  EXPECT_EQ(root->FindChild("A")->ActiveSelf(), false);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(SetActiveToggleTest, MissingTargetOrTargetsAreSkipped) {
  ASSERT_NE(BuildOption(false), nullptr);
  ASSERT_NE(root->FindChild("Option"), nullptr);
  auto* behaviour = root->FindChild("Option")->GetComponent<UISetActiveToggle>();
  ASSERT_NE(behaviour, nullptr);
  // The first tap meets a null target and the second an empty array. A, B and C stay inactive
  // through both, and nothing is logged as an error.
  behaviour->Target = nullptr;
  Tap();
  behaviour->IsArray = true;
  behaviour->Targets.clear();
  Tap();
  EXPECT_EQ(Shown(), "- - -");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(behaviour->Toggle(), root->FindChild("Option")->GetComponent<engine::Toggle>());
}

TEST_F(SmallWidgetsTest, SetActiveToggleListensOnce) {
  GameObject* option = runtime.CreateObject("Option");
  auto* toggle = option->AddComponent<engine::Toggle>();
  auto* behaviour = option->AddComponent<UISetActiveToggle>();
  behaviour->Target = runtime.CreateObject("A");
  runtime.Step(0.1);
  // The behaviour enters itself in the toggle's list when it starts, as a method name with a
  // target. Renaming SetTargetActive would have to keep that text in step.
  ASSERT_EQ(toggle->OnChange().size(), 1u);
  EXPECT_EQ(toggle->OnChange()[0].method, "SetTargetActive");
  EXPECT_EQ(toggle->OnChange()[0].target.Get(), behaviour);
  // Switching the object off and on again must not add a second entry, or each change would call
  // the behaviour twice.
  option->SetActive(false);
  option->SetActive(true);
  runtime.Step(0.1);
  EXPECT_EQ(toggle->OnChange().size(), 1u);
  toggle->SetValue(true);
  EXPECT_TRUE(behaviour->Target->ActiveSelf());
  toggle->SetValue(false);
  EXPECT_FALSE(behaviour->Target->ActiveSelf());
}

TEST_F(SmallWidgetsTest, SetActiveToggleWithoutToggleLogsAndDoesNothing) {
  GameObject* option = runtime.CreateObject("Option");
  auto* behaviour = option->AddComponent<UISetActiveToggle>();
  behaviour->Target = runtime.CreateObject("A");
  runtime.Step(0.1);
  EXPECT_EQ(log.Count(LogLevel::Error, "no toggle"), 1u);
  behaviour->SetTargetActive();
  // Without a toggle the call returns early. It does not count as a toggle that is off, which
  // would have hidden the target.
  EXPECT_TRUE(behaviour->Target->ActiveSelf());
}

// --- UIChangeUV ---

TEST_F(SmallWidgetsTest, ChangeUVCopiesTheTargetsCoordinatesEveryFrame) {
  auto shared = std::make_shared<engine::Mesh>(engine::Mesh{"quad", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
  auto source = std::make_shared<engine::Mesh>(engine::Mesh{"frame", {{0.5f, 0.5f}, {1, 0.5f}, {1, 1}, {0.5f, 1}}});
  GameObject* own = runtime.CreateObject("Own");
  auto* ownFilter = own->AddComponent<engine::MeshFilter>();
  ownFilter->SetSharedMesh(shared);
  GameObject* other = runtime.CreateObject("Other");
  // A second user of the same mesh. Writing coordinates into the shared mesh would change this
  // object too, so the behaviour has to write to a mesh that belongs to its own filter.
  other->AddComponent<engine::MeshFilter>()->SetSharedMesh(shared);
  GameObject* from = runtime.CreateObject("From");
  auto* fromFilter = from->AddComponent<engine::MeshFilter>();
  fromFilter->SetSharedMesh(source);
  auto* change = own->AddComponent<UIChangeUV>();
  change->target = fromFilter;
  runtime.Step(0.1);
  EXPECT_EQ(change->mf.Get(), ownFilter);
  ASSERT_EQ(ownFilter->GetMesh().uv, source->uv);
  // The shared mesh is left to its other users.
  EXPECT_EQ(shared->uv[0], (engine::Vector2{0, 0}));
  // Changes the source in place, with no new mesh and no call to the behaviour. The next frame has
  // to pick it up, so copying once at the start would not be enough.
  source->uv[0] = {0.25f, 0.25f};
  runtime.Step(0.1);
  ASSERT_EQ(ownFilter->GetMesh().uv.size(), source->uv.size());
  EXPECT_EQ(ownFilter->GetMesh().uv[0], (engine::Vector2{0.25f, 0.25f}));
}

TEST_F(SmallWidgetsTest, ChangeUVWithoutMeshesDoesNothing) {
  GameObject* own = runtime.CreateObject("Own");
  auto* change = own->AddComponent<UIChangeUV>();
  runtime.Step(0.1);  // no filter here, no target
  // Now both filters exist but neither has a mesh. The behaviour must leave it at that and not
  // create an empty mesh for its own filter, as the check for null shows.
  auto* ownFilter = own->AddComponent<engine::MeshFilter>();
  GameObject* from = runtime.CreateObject("From");
  change->target = from->AddComponent<engine::MeshFilter>();  // with no mesh
  runtime.Step(0.1);
  EXPECT_EQ(ownFilter->SharedMesh(), nullptr);
  change->ShowUV();
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
}

TEST_F(SmallWidgetsTest, ShowUVLogsEachCoordinateInOrder) {
  GameObject* own = runtime.CreateObject("Own");
  own->AddComponent<engine::MeshFilter>()->SetSharedMesh(
      std::make_shared<engine::Mesh>(engine::Mesh{"quad", {{0, 0.5f}, {1, 0.25f}}}));
  auto* change = own->AddComponent<UIChangeUV>();
  // The whole log is compared below, so lines written while the object was set up have to go
  // first.
  log.Clear();
  change->ShowUV();
  std::vector<std::string> lines;
  for (const auto& line : log.Lines()) lines.push_back(line.text);
  // One line for each coordinate, in the order of the mesh, with no trailing zeros in the numbers.
  EXPECT_EQ(lines, (std::vector<std::string>{"(0, 0.5)", "(1, 0.25)"}));
}

// --- ResetParameter ---

TEST_F(SmallWidgetsTest, ResetParameterTurnsItsParameterOffOnEnter) {
  // The behaviour hangs on the state "Open" and not on the object, so it is found through the
  // animator and not with GetComponent.
  GameObject* object = Build(R"({"name": "Door", "components": [{"class": "Engine.Animator", "fields": {"states": [
      {"name": "Open", "behaviours": [{"class": "Qemo.ResetParameter", "fields": {"Key": "open"}}]},
      {"name": "Closed"}]}}]})");
  ASSERT_NE(object, nullptr);
  auto* animator = object->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_EQ(animator->Behaviours("Open").size(), 1u);
  auto* reset = dynamic_cast<ResetParameter*>(animator->Behaviours("Open")[0]);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->Key, "open");
  animator->SetBool("open", true);
  animator->SetBool("shake", true);
  // Entering a state without the behaviour leaves the parameter on.
  animator->EnterState("Closed");
  EXPECT_TRUE(animator->GetBool("open"));
  animator->EnterState("Open");
  EXPECT_FALSE(animator->GetBool("open"));
  // Just the parameter named by Key is turned off.
  EXPECT_TRUE(animator->GetBool("shake"));
  animator->SetBool("open", true);
  // The animator is already in this state, and entering it again still counts as an entry.
  animator->EnterState("Open");  // every entry
  EXPECT_FALSE(animator->GetBool("open"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace qemo
