/*
 * Checks the layout and input widgets against fixed numbers: grid, pivots, label metrics and
 * wrapping, sprite size, toggle groups, screen scaling, progress bar and input field. Most tests
 * run a table of cases, often on one widget that keeps its state from row to row, so the order of
 * rows can matter. Widgets come either from setters or from scene data, which must lead to the
 * same layout. Setters show their effect at once; taps and the grid loaded from data need a
 * runtime.Step. Screen and the toggle groups are reached through static calls, so their state is
 * shared by everything in a test.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/input/input.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/screen.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/input_field.h"
#include "engine/widgets/label.h"
#include "engine/widgets/progress_bar.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/toggle.h"
#include "engine/widgets/ui_root.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using ToolkitTest = EngineTest;

// Cells are 10 wide and 5 high, and rows run downwards, so y is negative. With two per line, D is
// the third child placed and opens the second row at (0, -5), or the second column at (10, 0) when
// the arrangement is vertical. A maximum of 0 means no limit.
TEST_F(ToolkitTest, GridPlacesTheActiveChildrenInCells) {
  struct Case {
    const char* name;
    Arrangement arrangement;
    int maxPerLine;
    bool hideInactive;
    std::vector<Vector3> expected;  // children A..E, C inactive, all authored at (9, 9)
  };
  const Case cases[] = {
      {"one row", Arrangement::Horizontal, 0, true, {{0, 0, 0}, {10, 0, 0}, {9, 9, 0}, {20, 0, 0}, {30, 0, 0}}},
      {"rows of two", Arrangement::Horizontal, 2, true, {{0, 0, 0}, {10, 0, 0}, {9, 9, 0}, {0, -5, 0}, {10, -5, 0}}},
      {"columns of two", Arrangement::Vertical, 2, true, {{0, 0, 0}, {0, -5, 0}, {9, 9, 0}, {10, 0, 0}, {10, -5, 0}}},
      {"inactive kept", Arrangement::Horizontal, 0, false,
       {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* root = runtime.CreateObject("Grid");
    std::vector<GameObject*> children;
    for (const char* name : {"A", "B", "C", "D", "E"}) {
      children.push_back(runtime.CreateObject(name, root));
      // A start away from the origin tells a child that was placed at (0, 0) from one that was
      // never touched.
      children.back()->SetLocalPosition({9, 9, 0});
    }
    // C is skipped and keeps (9, 9) while inactive children are hidden; otherwise it takes up the
    // third cell.
    children[2]->SetActive(false);
    auto* grid = root->AddComponent<Grid>();
    grid->SetCellWidth(10);
    grid->SetCellHeight(5);
    grid->SetArrangement(c.arrangement);
    grid->SetMaxPerLine(c.maxPerLine);
    grid->SetHideInactive(c.hideInactive);
    grid->Reposition();
    for (size_t i = 0; i < children.size(); ++i) {
      SCOPED_TRACE(children[i]->Name());
      EXPECT_EQ(children[i]->LocalPosition(), c.expected[i]);
    }
    runtime.Destroy(root);
  }
}

TEST_F(ToolkitTest, GridFromDataLaysOutBeforeItsFirstFrame) {
  GameObject* root = SceneData::Instantiate(ParseJson(R"({"name": "G", "components": [{"class": "Engine.Grid",
      "fields": {"cellWidth": 50, "cellHeight": 20, "maxPerLine": 1, "arrangement": "Horizontal"}}],
      "children": [{"name": "A"}, {"name": "B"}]})"),
                                            nullptr);
  // Checked first, so that a field or value the loader rejects shows up here and not as a wrong
  // position.
  ASSERT_EQ(log.Count(LogLevel::Error), 0u);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->FindChild("B"), nullptr);
  // Nobody calls Reposition, so the grid has to lay itself out during this step. With one child
  // per line B lands one cell height down, at y = -20.
  runtime.Step(0.1);
  EXPECT_EQ(root->FindChild("B")->LocalPosition(), (Vector3{0, -20, 0}));
}

// Runs all 81 pairs, including a pivot changed to itself. SetRawPivot only changes the pivot,
// which moves the rectangle; SetPivot also shifts the object so that the rectangle stays. The
// shift must leave z alone.
TEST_F(ToolkitTest, SetPivotKeepsTheRectangle) {
  const Pivot pivots[] = {Pivot::TopLeft, Pivot::Top,        Pivot::TopRight, Pivot::Left,       Pivot::Center,
                          Pivot::Right,   Pivot::BottomLeft, Pivot::Bottom,   Pivot::BottomRight};
  for (Pivot from : pivots) {
    for (Pivot to : pivots) {
      SCOPED_TRACE(std::string(PivotName(from)) + " to " + PivotName(to));
      GameObject* object = runtime.CreateObject("W");
      object->SetLocalPosition({10, 20, 3});
      object->SetLocalScale({2, 0.5f, 1});
      auto* widget = object->AddComponent<Widget>();
      widget->SetWidth(100);
      widget->SetHeight(40);
      widget->SetRawPivot(from);
      const Rect before = widget->LocalRect();
      widget->SetPivot(to);
      EXPECT_EQ(widget->GetPivot(), to);
      EXPECT_EQ(widget->LocalRect(), before);
      EXPECT_EQ(object->LocalPosition().z, 3);
      runtime.Destroy(object);
    }
  }
}

// The rectangle starts as x 0..100. Centring the pivot puts the object at 50, the new width then
// spreads to -50..150, and going back to the left pivot moves the object to -50.
TEST_F(ToolkitTest, PivotCentreThenWidthThenPivotBackGrowsOnBothSides) {
  // A left-pivoted widget made wider about its centre.
  GameObject* object = runtime.CreateObject("W");
  auto* widget = object->AddComponent<Widget>();
  widget->SetRawPivot(Pivot::Left);
  widget->SetWidth(100);
  widget->SetHeight(10);
  widget->SetPivot(Pivot::Center);
  widget->SetWidth(200);
  widget->SetPivot(Pivot::Left);
  EXPECT_EQ(widget->LocalRect(), (Rect{-50, -5, 150, 5}));
  EXPECT_EQ(object->LocalPosition(), (Vector3{-50, 0, 0}));
}

TEST_F(ToolkitTest, PivotAndDepthComeFromData) {
  // A pivot may be given by name or by number, where 3 stands for Left.
  GameObject* root = SceneData::Instantiate(ParseJson(R"({"components": [
      {"class": "Engine.Sprite", "fields": {"pivot": "TopRight", "depth": 4}},
      {"class": "Engine.Label", "fields": {"pivot": 3, "overflow": "ResizeHeight"}}]})"),
                                            nullptr);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->GetComponent<Sprite>(), nullptr);
  ASSERT_NE(root->GetComponent<Label>(), nullptr);
  EXPECT_EQ(root->GetComponent<Sprite>()->GetPivot(), Pivot::TopRight);
  EXPECT_EQ(root->GetComponent<Sprite>()->Depth(), 4);
  EXPECT_EQ(root->GetComponent<Label>()->GetPivot(), Pivot::Left);
  EXPECT_EQ(root->GetComponent<Label>()->GetOverflow(), Overflow::ResizeHeight);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  SceneData::Instantiate(ParseJson(R"({"components": [{"class": "Engine.Sprite", "fields": {"pivot": "Middle"}},
      {"class": "Engine.Label", "fields": {"pivot": 9}}]})"),
                         nullptr);
  // Both the unknown name and the number out of range are reported. None were logged before this
  // second load, so the two errors come from it.
  EXPECT_EQ(log.Count(LogLevel::Error, "pivot"), 2u);
}

TEST_F(ToolkitTest, LabelPrintedSizeFollowsTheFixedMetrics) {
  struct Case {
    const char* text;
    int fontSize;
    Vector2 expected;
  };
  // A Latin character is half the font size wide and a Chinese one the full size, so "a中" at 30 is
  // 15 + 30 = 45. Colour tags take no room. With several lines the widest one counts: "ab\nabcdef"
  // at 10 is 6 * 5 = 30 wide and 2 * 10 high. Empty text has no height either.
  const Case cases[] = {
      {"", 20, {0, 0}},
      {"abcd", 20, {40, 20}},
      {"[FF7F00FF]ab[-]cd", 20, {40, 20}},
      {"[FF0000]ab[-]", 10, {10, 10}},
      {"[ok]", 10, {20, 10}},  // not a colour tag
      {"中文", 20, {40, 20}},
      {"a中", 30, {45, 30}},
      {"ab\nabcdef", 10, {30, 20}},
  };
  GameObject* object = runtime.CreateObject("L");
  auto* label = object->AddComponent<Label>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    label->SetText(c.text);
    label->SetFontSize(c.fontSize);
    EXPECT_EQ(label->PrintedSize(), c.expected);
  }
}

TEST_F(ToolkitTest, ResizeHeightWrapsAtTheWidthAndTakesTheTextsHeight) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  // Lines break at spaces, and the space at the break is dropped. At 60 px six characters fit, so
  // "aaaa bbbb", 90 px wide, is split. A word too long for a line is cut where it is full, Chinese
  // text may break between any two characters, and the printed lines come without their tags.
  const Case cases[] = {
      {"aaaa bbbb", 100, {"aaaa bbbb"}},
      {"aaaa bbbb", 60, {"aaaa", "bbbb"}},  // 10 px a character
      {"aaaa bbbb cc", 100, {"aaaa bbbb", "cc"}},
      {"aaaaaaaaaaaa", 50, {"aaaaa", "aaaaa", "aa"}},
      {"中文中文中", 40, {"中文", "中文", "中"}},
      {"ab\ncd", 100, {"ab", "cd"}},
      {"[FF0000FF]aaaa[-] bbbb", 60, {"aaaa", "bbbb"}},
  };
  GameObject* object = runtime.CreateObject("L");
  auto* label = object->AddComponent<Label>();
  label->SetFontSize(20);
  label->SetOverflow(Overflow::ResizeHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    label->SetWidth(c.width);
    label->SetText(c.text);
    EXPECT_EQ(label->PrintedLines(), c.lines);
    EXPECT_EQ(label->Height(), static_cast<int>(c.lines.size()) * 20);
    EXPECT_EQ(label->Width(), c.width);
  }
  // The last case's text is still set. Two characters fit in 20 px, giving aa, aa, bb, bb, and the
  // height follows from the width change alone.
  label->SetWidth(20);  // a narrower label grows taller
  EXPECT_EQ(label->Height(), 4 * 20);
}

// Eight characters at 5 px need 40 px, more than the 30 given. The default mode leaves the widget
// and its single line alone; ResizeFreely takes on the printed size as soon as it is set, without
// the text being set again.
TEST_F(ToolkitTest, OtherOverflowsKeepOrTakeTheSize) {
  GameObject* object = runtime.CreateObject("L");
  auto* label = object->AddComponent<Label>();
  label->SetWidth(30);
  label->SetHeight(30);
  label->SetFontSize(10);
  label->SetText("abcdefgh");
  EXPECT_EQ(label->Width(), 30);  // ShrinkContent: the widget keeps its size
  EXPECT_EQ(label->PrintedLines(), std::vector<std::string>{"abcdefgh"});
  label->SetOverflow(Overflow::ResizeFreely);
  EXPECT_EQ(label->Width(), 40);
  EXPECT_EQ(label->Height(), 10);
}

TEST_F(ToolkitTest, LabelFromDataSizesItselfWhenItWakes) {
  GameObject* root = SceneData::Instantiate(ParseJson(R"({"components": [{"class": "Engine.Label",
      "fields": {"text": "aaaa bbbb", "fontSize": 20, "width": 60, "overflow": "ResizeHeight"}}]})"),
                                            nullptr);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->GetComponent<Label>(), nullptr);
  // "aaaa bbbb" needs 90 px of the 60 there are, so it takes two lines of 20. No setter or step
  // has run, so the height was already worked out while loading.
  EXPECT_EQ(root->GetComponent<Label>()->Height(), 40);
}

// Without an atlas, or with a name the atlas lacks, the size is left as it was: first the default
// width of 100, later the 7 set by hand.
TEST_F(ToolkitTest, MakePixelPerfectTakesTheAtlasSize) {
  auto atlas = Atlas::Parse(R"({"name": "Common", "sprites": [{"name": "btn_ok", "width": 120, "height": 48}]})",
                            nullptr);
  auto* sprite = runtime.CreateObject("S")->AddComponent<Sprite>();
  sprite->SetSpriteName("btn_ok");
  sprite->MakePixelPerfect();  // no atlas yet
  EXPECT_EQ(sprite->Width(), 100);
  sprite->SetAtlas(atlas);
  sprite->MakePixelPerfect();
  EXPECT_EQ(sprite->Width(), 120);
  EXPECT_EQ(sprite->Height(), 48);
  sprite->SetSpriteName("missing");
  sprite->SetWidth(7);
  sprite->MakePixelPerfect();
  EXPECT_EQ(sprite->Width(), 7);
}

// Adds a builder for toggles to the engine fixture. The group is set before the value because
// switching on turns off the others in the group, which only works if the toggle already belongs
// to it.
class ToggleTest : public EngineTest {
 protected:
  Toggle* Make(const char* name, int group, bool value) {
    GameObject* object = runtime.CreateObject(name);
    auto* check = object->AddComponent<Sprite>();
    auto* toggle = object->AddComponent<Toggle>();
    toggle->SetGroup(group);
    toggle->SetActiveSprite(check);
    toggle->SetValue(value);
    return toggle;
  }
};

// A and B share group 1, C is alone in group 2, and D has group 0, which means no group. The
// active sprite shows the state through its alpha, 1 for on and 0 for off.
TEST_F(ToggleTest, OneOptionOfAGroupIsOn) {
  Toggle* a = Make("A", 1, true);
  Toggle* b = Make("B", 1, false);
  Toggle* c = Make("C", 2, true);
  Toggle* d = Make("D", 0, true);
  EXPECT_EQ(Toggle::GetActiveToggle(1), a);
  Input::Tap("B");
  runtime.Step(0.1);
  EXPECT_FALSE(a->Value());
  EXPECT_TRUE(b->Value());
  EXPECT_TRUE(c->Value());  // another group
  EXPECT_TRUE(d->Value());
  ASSERT_NE(a->ActiveSprite(), nullptr);
  ASSERT_NE(b->ActiveSprite(), nullptr);
  EXPECT_EQ(a->ActiveSprite()->Alpha(), 0);
  EXPECT_EQ(b->ActiveSprite()->Alpha(), 1);
  // A tap on the option that is on keeps it on, unless the group may be empty.
  Input::Tap("B");
  runtime.Step(0.1);
  EXPECT_TRUE(b->Value());
  // Set on B only, the option being tapped; the group can then end up with none on.
  b->SetOptionCanBeNone(true);
  Input::Tap("B");
  runtime.Step(0.1);
  EXPECT_FALSE(b->Value());
  EXPECT_EQ(Toggle::GetActiveToggle(1), nullptr);
  // Without a group a tap flips it.
  Input::Tap("D");
  runtime.Step(0.1);
  EXPECT_FALSE(d->Value());
}

// While A's object is inactive, B can be on without turning A off, so both values are true. The
// group's active toggle is then B, since inactive ones don't count. When A's object becomes active
// again A wins at once, without a step.
TEST_F(ToggleTest, InactiveOptionsAreLeftAlone) {
  Toggle* a = Make("A", 1, true);
  a->gameObject()->SetActive(false);
  Toggle* b = Make("B", 1, true);
  EXPECT_TRUE(a->Value());
  EXPECT_EQ(Toggle::GetActiveToggle(1), b);
  // Coming back on, it turns the other off.
  a->gameObject()->SetActive(true);
  EXPECT_FALSE(b->Value());
  EXPECT_EQ(Toggle::GetActiveToggle(1), a);
}

TEST_F(ToggleTest, OptionsFromDataWithTheirChangeTargets) {
  GameObject* root = SceneData::Instantiate(ParseJson(R"({"name": "Tabs", "children": [
      {"name": "T1", "components": [{"class": "Engine.Toggle", "fields": {"group": 3, "value": true}}]},
      {"name": "T2", "components": [{"class": "Engine.Toggle", "fields": {"group": 3,
          "onChange": [{"target": {"$ref": "Tabs/T1"}, "method": "Nothing"}]}}]}]})"),
                                            nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);  // "Tabs/T1" is not a path from the template root
  root = SceneData::Instantiate(ParseJson(R"({"name": "Tabs", "children": [
      {"name": "T1", "components": [{"class": "Engine.Toggle", "fields": {"group": 3, "value": true}}]},
      {"name": "T2", "components": [{"class": "Engine.Toggle", "fields": {"group": 3}}]}]})"),
                                 nullptr);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->FindChild("T1"), nullptr);
  // A value of true in the data is enough to make T1 the group's active toggle, with no tap or
  // step.
  EXPECT_EQ(Toggle::GetActiveToggle(3), root->FindChild("T1")->GetComponent<Toggle>());
}

TEST_F(ToolkitTest, UIRootScaleFollowsTheScreenAndTheFitFlags) {
  struct Case {
    const char* name;
    int screenWidth;
    int screenHeight;
    bool fitWidth;
    bool fitHeight;
    float activeHeight;
  };
  // The design size is 1280 x 720. Fitting the width gives 1280 divided by the screen's aspect:
  // 2560 / 1080 leads to 540, a square screen to 1280. With both flags on, the larger of the two
  // heights is used, so the whole design area stays visible. With neither, the manual height
  // applies.
  const Case cases[] = {
      {"fit height", 1920, 1080, false, true, 720},
      {"neither", 800, 800, false, false, 720},
      {"fit width on a wide screen", 2560, 1080, true, false, 540},
      {"fit width on a tall screen", 1280, 1280, true, false, 1280},
      {"both, wide screen: the height fits", 2560, 1080, true, true, 720},
      {"both, tall screen: the width fits", 1280, 1280, true, true, 1280},
      {"both, same aspect", 640, 360, true, true, 720},
  };
  auto* root = runtime.CreateObject("UI Root")->AddComponent<UIRoot>();
  root->SetManualWidth(1280);
  root->SetManualHeight(720);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::SetResolution(c.screenWidth, c.screenHeight);
    root->SetFitWidth(c.fitWidth);
    root->SetFitHeight(c.fitHeight);
    EXPECT_FLOAT_EQ(root->ActiveHeight(), c.activeHeight);
    // Scale is screen pixels per design unit, such as 1080 / 720 = 1.5 in the first case.
    EXPECT_FLOAT_EQ(root->Scale(), static_cast<float>(c.screenHeight) / c.activeHeight);
  }
}

TEST_F(ToolkitTest, ScreenSizeChangesAreToldToSubscribers) {
  std::vector<std::string> told;
  const int first = Screen::SubscribeSizeChanged(
      [&](int w, int h) { told.push_back("1:" + std::to_string(w) + "x" + std::to_string(h)); });
  // Declared ahead of the call because the callback needs its own id, which is only known once the
  // call returns. It is captured by reference for that reason.
  int second = 0;
  second = Screen::SubscribeSizeChanged([&](int w, int) {
    told.push_back("2:" + std::to_string(w));
    // Unsubscribing from inside the callback must not upset the round in progress; the second
    // subscriber is told of 800 and nothing after it.
    Screen::UnsubscribeSizeChanged(second);
  });
  Screen::SetResolution(800, 600);
  Screen::SetResolution(800, 600);  // no change
  Screen::SetResolution(0, 600);    // refused
  Screen::SetResolution(1024, 768);
  Screen::UnsubscribeSizeChanged(first);
  Screen::SetResolution(640, 480);
  EXPECT_EQ(told, (std::vector<std::string>{"1:800x600", "2:800", "1:1024x768"}));
}

// Uses a plain TEST because it needs two runtimes one after the other. Subscribers are kept behind
// static calls, so they would outlive the first runtime unless its end clears them, and a callback
// could then run with captures that no longer exist.
TEST(ScreenSubscriberResetTest, SubscribersEndWithTheRuntime) {
  int told = 0;
  {
    Runtime runtime;
    Screen::SubscribeSizeChanged([&](int, int) { ++told; });
  }
  Runtime runtime;
  Screen::SetResolution(10, 10);
  EXPECT_EQ(told, 0);
}

// The bar's full width is the 200 the foreground has in the data, so 0.25 gives 50.
TEST_F(ToolkitTest, ProgressBarValueIsClampedAndFillsItsForeground) {
  GameObject* bar = SceneData::Instantiate(ParseJson(R"({"name": "Bar", "components": [
      {"class": "Engine.ProgressBar", "fields": {"value": 0.25, "foreground": {"$ref": "Fill:Engine.Sprite"}}}],
      "children": [{"name": "Fill", "components": [{"class": "Engine.Sprite", "fields": {"width": 200}}]}]})"),
                                           nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->FindChild("Fill"), nullptr);
  auto* progress = bar->GetComponent<ProgressBar>();
  const Sprite* fill = bar->FindChild("Fill")->GetComponent<Sprite>();
  ASSERT_NE(progress, nullptr);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(progress->Value(), 0.25f);
  EXPECT_EQ(fill->Width(), 50);
  struct Case {
    float value;
    float expected;
    int width;
  };
  // The order matters: after -1 the fill is 0 wide, and 2 must still bring it back to 200, so the
  // full width has to be remembered and not read from the sprite each time. Not-a-number needs its
  // own care, as every ordered comparison with it is false and a simple clamp may let it through.
  const Case cases[] = {{0.5f, 0.5f, 100},
                        {-1, 0, 0},
                        {2, 1, 200},
                        {std::numeric_limits<float>::quiet_NaN(), 0, 0}};
  for (const Case& c : cases) {
    progress->SetValue(c.value);
    EXPECT_EQ(progress->Value(), c.expected);
    EXPECT_EQ(fill->Width(), c.width);
  }
}

// Notes what it is told about the entry.
class SubmitWatcher : public Component {
 public:
  // Makes both methods callable by name: Sent from the onSubmit list in the data, OnSubmit from
  // the field itself.
  static void Bind(ClassBinder<SubmitWatcher>& c) {
    c.Method("OnSubmit", &SubmitWatcher::OnSubmit).Method("Sent", &SubmitWatcher::Sent);
  }
  void OnSubmit(std::string value) { Note("OnSubmit:" + value); }
  void Sent() { Note("Sent"); }
};
// The text name must match the one in the scene data below.
ENGINE_CLASS(SubmitWatcher, Component, "Test.Toolkit.SubmitWatcher");

TEST_F(ToolkitTest, InputShowsItsValueAndTellsOfASubmit) {
  // The reference with nothing before the colon means the root object itself, while
  // "Text:Engine.Label" names a child and the component on it.
  GameObject* root = SceneData::Instantiate(ParseJson(R"({"name": "Entry", "components": [
      {"class": "Engine.InputField", "fields": {"value": "hi", "label": {"$ref": "Text:Engine.Label"},
          "onSubmit": [{"target": {"$ref": ":Test.Toolkit.SubmitWatcher"}, "method": "Sent"}]}},
      {"class": "Test.Toolkit.SubmitWatcher"}],
      "children": [{"name": "Text", "components": [{"class": "Engine.Label"}]}]})"),
                                            nullptr);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->FindChild("Text"), nullptr);
  auto* input = root->GetComponent<InputField>();
  const Label* text = root->FindChild("Text")->GetComponent<Label>();
  ASSERT_NE(input, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), "hi");
  input->SetValue("name");
  EXPECT_EQ(text->Text(), "name");
  input->Submit();
  // The listed target is told first, then OnSubmit is called with the value on the field's own
  // object, though no list names it. Setting the value earlier left no note, so only a submit is
  // told.
  EXPECT_EQ(Take(), "Sent OnSubmit:name");
  // A disabled field ignores Submit, so neither way of telling runs.
  input->SetEnabled(false);
  input->Submit();
  EXPECT_EQ(Take(), "");
}

}  // namespace
}  // namespace qemo::engine::test
