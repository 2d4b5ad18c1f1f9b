/*
 * Checks bindings that carry values both ways between a window's data and its widgets. Data goes
 * in through Show or SetWindowData and appears on the widget; a typed text, a tap or a slider move
 * goes back into the same source, where Stored reads it. Bindings set to submit also call the
 * window's logic object, here SubmitLogic, which records each call. Showing a value that alters
 * the widget is itself a change, so it can already cause a write and a submit before the test
 * touches anything.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/input_field.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/texture_widget.h"
#include "engine/widgets/toggle.h"
#include "patch/logic_class.h"
#include "ui/binding/data_binding_test_util.h"
#include "ui/binding/tree/ui_button_data_binding.h"
#include "ui/binding/tree/ui_input_data_binding.h"
#include "ui/binding/tree/ui_slider_data_binding.h"
#include "ui/binding/tree/ui_sprite_data_binding.h"
#include "ui/binding/tree/ui_texture_data_binding.h"
#include "ui/binding/tree/ui_toggle_data_binding.h"
#include "ui/binding/tree/ui_toggle_group_data_binding.h"

namespace qemo {
namespace {

using engine::GameObject;
using engine::LogLevel;

// Records every submit with the data it saw.
class SubmitLogic : public LogicObject {
 public:
  static void Bind(LogicBinder<SubmitLogic>& c) { c.Method("HandleData", &SubmitLogic::HandleData); }
  // An entry reads sender, key, data, as in W v {"v":"old"}. The data is turned into text at once,
  // so later changes to the object do not alter the record.
  JsonValue HandleData(std::string sendName, JsonObjectPtr data, std::string key) {
    submits.push_back(sendName + " " + key + " " + WriteJson(JsonValue(data)));
    return JsonValue();
  }
  // Static, so a test can read the list without holding the logic object. Entries therefore
  // outlive their window, and the fixture's constructor empties the list before each test.
  static inline std::vector<std::string> submits;
};
LOGIC_CLASS(SubmitLogic, "Test.SubmitLogic");

class WidgetBindingTest : public test::DataBindingTest {
 protected:
  WidgetBindingTest() { SubmitLogic::submits.clear(); }
  // One widget "W" of that engine class with the binding and its fields.
  GameObject* Widget(const std::string& widget, const std::string& binding, const std::string& fields) {
    // The fields text directly follows the Key member, so unless it is empty it must begin with a
    // comma.
    return Build(Window(R"({"name": "W", "components": [{"class": ")" + widget + R"("},
        {"class": ")" + binding + R"(", "fields": {"Key": "v")" + fields + "}}]}",
                        "Test.SubmitLogic"));
  }
  // The JSON form keeps types apart: the number 12 reads 12, while the text 12 reads with quotes
  // around it.
  static std::string Stored(GameObject* win) { return WriteJson(SourceOf(win)->Get("v")); }
  template <class T>
  static T* Part(GameObject* win, const std::string& path = "W") {
    return win->FindChild(path)->GetComponent<T>();
  }
};

struct InputCase {
  int valueType;
  const char* typed;
  const char* stored;
  const char* shown;
};

TEST_F(WidgetBindingTest, InputWritesBackByValueTypeAndShowsWhatWasStored) {
  // Value type 2 stores 12 as a number but keeps 1.5, which is not whole, as trimmed text. Type 0
  // takes "true" in any letter case and stores false for the rest, so "yes" comes back on the
  // widget as False. Type 1 stores a number if it can and the text if not. Under type 3, "12"
  // leaves "old" in the data and stays on the widget, while an empty input stores null.
  const std::vector<InputCase> cases = {
      {2, "12", "12", "12"},          {2, " 1.5 ", R"("1.5")", "1.5"}, {2, "", R"("")", ""},
      {0, "yes", "false", "False"},   {0, "TRUE", "true", "True"},     {0, "", "false", "False"},
      {1, "2.5", "2.5", "2.5"},       {1, "abc", R"("abc")", "abc"},   {4, " hi ", R"("hi")", "hi"},
      {3, "12", R"("old")", "12"},    {3, "", "null", ""},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.valueType) + " '" + c.typed + "'");
    GameObject* win = Widget("Engine.InputField", "Qemo.UIInputDataBinding", R"(, "ValueType": )" + std::to_string(c.valueType));
    // A Bool input would write "old" back as false at once.
    const bool flag = c.valueType == 0;
    Show(win, flag ? R"({"v": true})" : R"({"v": "old"})");
    auto* input = Part<engine::InputField>(win);
    ASSERT_EQ(input->Value(), flag ? "True" : "old");
    input->SetValue(c.typed);
    EXPECT_EQ(Stored(win), c.stored);
    EXPECT_EQ(input->Value(), c.shown);
  }
}

TEST_F(WidgetBindingTest, AClearedInputStoresNullFirstAndSubmitsAfterTheWrite) {
  GameObject* win = Widget("Engine.InputField", "Qemo.UIInputDataBinding", R"(, "OnChangeDataSubmit": true)");
  Show(win, R"({"v": "old"})");
  ASSERT_EQ(SubmitLogic::submits, std::vector<std::string>{R"(W v {"v":"old"})"})
      << "showing a new text is a change: written back and submitted";
  SubmitLogic::submits.clear();
  std::vector<std::string> seen;
  // Added after the first Show, so it sees only the changes that clearing the input causes.
  SourceOf(win)->OnDataChenged.Add(win, [&] { seen.push_back(WriteJson(SourceOf(win)->Get("v"))); });
  Part<engine::InputField>(win)->SetValue("");
  EXPECT_EQ(seen, (std::vector<std::string>{"null", R"("")"}));
  // The data changed twice but is submitted once, with the final empty text and not the null that
  // came first.
  EXPECT_EQ(SubmitLogic::submits, std::vector<std::string>{R"(W v {"v":""})"});
}

TEST_F(WidgetBindingTest, TogglesReadAndWriteTheirTypesValues) {
  GameObject* text = Widget("Engine.Toggle", "Qemo.UIToggleDataBinding",
                            R"(, "ValueType": 4, "TrueValueString": "on", "FalseValueString": "off")");
  auto* toggle = Part<engine::Toggle>(text);
  Show(text, R"({"v": "on"})");
  EXPECT_TRUE(toggle->Value());
  toggle->OnClick();
  EXPECT_EQ(Stored(text), R"("off")");
  // The true value is matched with its letter case, so "ON" is not "on" and the toggle stays off.
  Show(text, R"({"v": "ON"})");
  EXPECT_FALSE(toggle->Value());

  GameObject* whole = Widget("Engine.Toggle", "Qemo.UIToggleDataBinding",
                             R"(, "ValueType": 3, "TrueValueLong": 7, "FalseValueLong": 0, "OnChangeDataSubmit": true)");
  auto* seven = Part<engine::Toggle>(whole);
  Show(whole, R"({"v": 7})");
  EXPECT_TRUE(seven->Value()) << "a received whole number";
  seven->OnClick();
  EXPECT_EQ(Stored(whole), "0");
  EXPECT_FALSE(seven->Value());
  seven->OnClick();
  EXPECT_EQ(Stored(whole), "7");
  EXPECT_TRUE(seven->Value());
  // The first show turned it on (a change, so a write and a submit), then two clicks.
  EXPECT_EQ(SubmitLogic::submits.size(), 3u);

  // Without a ValueType the toggle reads its value as a boolean; "maybe" is neither true nor
  // false, so it logs an error and stays off.
  GameObject* flag = Widget("Engine.Toggle", "Qemo.UIToggleDataBinding", "");
  Show(flag, R"({"v": "maybe"})");
  EXPECT_FALSE(Part<engine::Toggle>(flag)->Value());
  EXPECT_EQ(log.Count(LogLevel::Error, "as a boolean"), 1u);
}

TEST_F(WidgetBindingTest, SliderTakesOnlyFloatsAndWritesItsValue) {
  GameObject* win = Widget("Engine.Slider", "Qemo.UISliderDataBinding", "");
  auto* slider = Part<engine::Slider>(win);
  // The value is built from a C++ float, because a number parsed from JSON text arrives as a
  // double, which this binding refuses.
  auto data = MakeObject();
  data->Set("v", JsonValue(0.25f));
  win->GetComponent<DataBehaviour>()->SetWindowData(data);
  EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
  Show(win, R"({"v": 0.5})");
  EXPECT_FLOAT_EQ(slider->Value(), 0.25f) << "a received double is no 32-bit float";
  EXPECT_EQ(log.Count(LogLevel::Error, "is no 32-bit float"), 1u);
  // 0.75 is exact in binary, so the stored float prints without extra digits.
  slider->SetValue(0.75f);
  EXPECT_EQ(Stored(win), "0.75");
}

// The input, slider and toggle bindings listen to their widget from their set-up until they
// are destroyed; one without its widget says which it lacks.
TEST_F(WidgetBindingTest, WriteBackBindingsListenToTheirWidgetUntilDestroyed) {
  // The change function sets one value for true and a different one for false. The second call,
  // made after the binding is destroyed, thus really alters the widget, and a leftover listener
  // would show up in the stored value.
  struct Case {
    const char* widget;
    const char* binding;
    const char* lacking;
    std::function<size_t(GameObject*)> listeners;
    std::function<void(GameObject*, bool)> change;
    const char* stored;
  };
  const Case cases[] = {
      {"Engine.InputField", "Qemo.UIInputDataBinding", "no input field on its object",
       [](GameObject* w) { return Part<engine::InputField>(w)->OnChange().size(); },
       [](GameObject* w, bool on) { Part<engine::InputField>(w)->SetValue(on ? "typed" : "again"); }, R"("typed")"},
      {"Engine.Slider", "Qemo.UISliderDataBinding", "no slider on its object",
       [](GameObject* w) { return Part<engine::Slider>(w)->OnChange().size(); },
       [](GameObject* w, bool on) { Part<engine::Slider>(w)->SetValue(on ? 0.75f : 0.5f); }, "0.75"},
      {"Engine.Toggle", "Qemo.UIToggleDataBinding", "no toggle on its object",
       [](GameObject* w) { return Part<engine::Toggle>(w)->OnChange().size(); },
       [](GameObject* w, bool on) { Part<engine::Toggle>(w)->SetValue(on); }, "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binding);
    GameObject* win = Widget(c.widget, c.binding, "");
    Show(win, R"({"v": null})");
    EXPECT_EQ(c.listeners(win), 1u);
    c.change(win, true);
    EXPECT_EQ(Stored(win), c.stored);
    runtime.Destroy(win->FindChild("W")->GetComponent<BaseDataBinding>());
    runtime.Step(0);
    EXPECT_EQ(c.listeners(win), 0u) << "the widget forgets the destroyed binding";
    // Cleared so that the count below covers only the change made after the binding was destroyed.
    log.Clear();
    c.change(win, false);
    EXPECT_EQ(Stored(win), c.stored) << "a destroyed binding writes nothing back";
    EXPECT_EQ(log.Count(LogLevel::Error, "the target is gone"), 0u);

    log.Clear();
    // The object has the binding but no widget, and no data is shown: set-up alone must report
    // what is lacking.
    Build(Window(R"({"name": "W", "components": [{"class": ")" + std::string(c.binding) + R"("}]})"));
    EXPECT_EQ(log.Count(LogLevel::Error, c.lacking), 1u);
  }
}

TEST_F(WidgetBindingTest, AButtonSubmitsItsObjectAndKey) {
  GameObject* win = Build(Window(R"({"name": "Buy", "components": [{"class": "Engine.Button"},
      {"class": "Qemo.UIButtonDataBinding", "fields": {"Key": "goods/2", "dataBehaviour": {"$ref": ":Qemo.DataBehaviour"}}}]})",
                                 "Test.SubmitLogic"));
  Show(win, R"({"goods": [1, 2, 3]})");
  Part<engine::Button>(win, "Buy")->Click();
  // The key goes along as text together with the whole data object, not the 3 found at goods/2.
  EXPECT_EQ(SubmitLogic::submits, std::vector<std::string>{R"(Buy goods/2 {"goods":[1,2,3]})"});

  // Destroyed, the binding leaves the button's click targets.
  runtime.Destroy(Part<UIButtonDataBinding>(win, "Buy"));
  runtime.Step(0);
  EXPECT_TRUE(Part<engine::Button>(win, "Buy")->OnClickTargets().empty());
  log.Clear();
  Part<engine::Button>(win, "Buy")->Click();
  // A click target left behind would be reported as gone here, and the submit count would not
  // catch that.
  EXPECT_EQ(log.Count(LogLevel::Error, "the target is gone"), 0u);
  EXPECT_EQ(SubmitLogic::submits.size(), 1u);
}

class ToggleGroupTest : public WidgetBindingTest {
 protected:
  // Builds group G with toggles I1 to I3, whose items hold the texts "1" to "3". Items refers to
  // them by path, such as G/I2, so item names and references must change together. Extra fields
  // need a leading comma.
  GameObject* Group(const std::string& fields) {
    std::string items, refs;
    for (const char* value : {"1", "2", "3"}) {
      items += std::string(items.empty() ? "" : ",") + R"({"name": "I)" + value +
               R"(", "components": [{"class": "Engine.Toggle"}, {"class": "Qemo.UIToggleItemDataBinding", "fields": {"Value": ")" +
               value + R"("}}]})";
      refs += std::string(refs.empty() ? "" : ",") + R"({"target": {"$ref": "G/I)" + value + R"(:Qemo.UIToggleItemDataBinding"}})";
    }
    return Build(Window(R"({"name": "G", "components": [{"class": "Qemo.UIToggleGroupDataBinding", "fields": {"Key": "v", "Items": [)" +
                        refs + "]" + fields + R"(}}], "children": [)" + items + "]}"));
  }
  // Lists the toggles that are on in item order, so "13" means that the first and third are on.
  static std::string On(GameObject* win) {
    std::string on;
    for (const char* value : {"1", "2", "3"}) {
      if (Part<engine::Toggle>(win, std::string("G/I") + value)->Value()) on += value;
    }
    return on;
  }
};

TEST_F(ToggleGroupTest, ASingleChoiceShowsTheValueAndWritesTheTappedItem) {
  GameObject* win = Group(R"(, "ValueType": 2)");
  Show(win, R"({"v": 2})");
  EXPECT_EQ(On(win), "2");
  // Item 2 is already on, so this tap clears the choice, as the second tap on item 3 does below.
  // The next tap then picks item 3 from an empty group, and its text "3" is stored as a number
  // because of the value type.
  Part<engine::Toggle>(win, "G/I2")->OnClick();
  Part<engine::Toggle>(win, "G/I3")->OnClick();
  EXPECT_EQ(Stored(win), "3");
  EXPECT_EQ(On(win), "3");
  Part<engine::Toggle>(win, "G/I3")->OnClick();
  EXPECT_EQ(Stored(win), "null");
}

TEST_F(ToggleGroupTest, AMultipleGroupWritesAnArrayOrNull) {
  GameObject* win = Group(R"(, "ValueType": 2, "Multiple": true)");
  Show(win, R"({"v": [1, 3]})");
  EXPECT_EQ(On(win), "13");
  Part<engine::Toggle>(win, "G/I2")->OnClick();
  // The array follows the order of the items and not of the taps, which would have given [1,3,2].
  EXPECT_EQ(Stored(win), "[1,2,3]");
  // Turns all three off again; an empty choice is stored as null and not as an empty array.
  for (const char* item : {"G/I1", "G/I2", "G/I3"}) Part<engine::Toggle>(win, item)->OnClick();
  EXPECT_EQ(Stored(win), "null");

  Show(win, R"({"v": 2})");
  EXPECT_EQ(On(win), "");
  EXPECT_EQ(log.Count(LogLevel::Error, "data error : not a jsonArray, Key:v"), 1u);
}

TEST_F(ToggleGroupTest, ABoolGroupWritesOnlyNullAndABadValueWritesNothing) {
  // With no ValueType the group works with booleans, and its items then add nothing to the array,
  // even when one of them is turned on.
  GameObject* flags = Group(R"(, "Multiple": true)");
  Show(flags, R"({"v": ["1"]})");
  EXPECT_EQ(Stored(flags), "null") << "turning item 1 on wrote the empty array as null";

  GameObject* win = Group(R"(, "ValueType": 2, "OnChangeDataSubmit": true)");
  // "three" cannot be read as a whole number, so tapping this item logs an error and leaves "x" in
  // the data. The text is replaced after the build and is read at the tap.
  Part<UIToggleItemDataBinding>(win, "G/I3")->Value = "three";
  Show(win, R"({"v": "x"})");
  Part<engine::Toggle>(win, "G/I3")->OnClick();
  EXPECT_EQ(Stored(win), R"("x")");
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot read \"three\""), 1u);
  EXPECT_TRUE(SubmitLogic::submits.empty());
}

TEST_F(WidgetBindingTest, SpriteMembersAndTextureSources) {
  GameObject* win = Build(Window(R"({"name": "S", "components": [{"class": "Engine.Sprite", "fields": {"spriteName": "old"}},
        {"class": "Qemo.UISpriteDataBinding", "fields": {"Key": "icon"}}]},
      {"name": "T", "components": [{"class": "Engine.TextureWidget"}, {"class": "Qemo.UITextureDataBinding", "fields": {"Key": "pic"}}]})"));
  auto* sprite = Part<engine::Sprite>(win, "S");
  // Top differs from the Center expected below, which proves that the unknown name "left" resets
  // the pivot and does not merely leave it.
  sprite->SetPivot(engine::Pivot::Top);
  Show(win, R"({"icon": {"spriteName": "gold", "depth": 7, "pivot": "left"}, "pic": 404})");
  EXPECT_EQ(sprite->SpriteName(), "gold");
  EXPECT_EQ(sprite->Depth(), 7);
  EXPECT_EQ(sprite->GetPivot(), engine::Pivot::Center) << "letter case counts";
  EXPECT_EQ(ScaleX(win, "T"), 1.0f);
  // The texture binding keeps the received value as it came, here a whole number and not a text.
  EXPECT_TRUE(Part<UITextureDataBinding>(win, "T")->CurData == JsonValue(int64_t{404}));

  // A spriteName that is no text clears the name. The missing pic hides T, while icon is still an
  // object and S goes on being updated.
  Show(win, R"({"icon": {"spriteName": 3, "pivot": "TopRight"}})");
  EXPECT_EQ(sprite->SpriteName(), "");
  EXPECT_EQ(sprite->GetPivot(), engine::Pivot::TopRight);
  EXPECT_EQ(ScaleX(win, "T"), 0.0f);
  // A plain text in place of the object of members counts as no usable value, so the sprite is
  // hidden.
  Show(win, R"({"icon": "gold"})");
  EXPECT_EQ(ScaleX(win, "S"), 0.0f);
}

}  // namespace
}  // namespace qemo
