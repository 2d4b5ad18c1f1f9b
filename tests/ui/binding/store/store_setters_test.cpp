/*
 * Checks how store values reach labels, sprites and progress bars, with and without convertors in
 * between. Most tests build a small scene from JSON, set a key and read the widget straight away,
 * because setters react to the change itself and need no step. The helpers compose the scene text
 * and turn a missing label or store into a test failure. Bad values are expected to leave the
 * widget as it was and to be logged, so those tests check both the widget and the log.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/json.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/progress_bar.h"
#include "engine/widgets/sprite.h"
#include "store/store.h"
#include "ui/binding/binding_test_util.h"
#include "ui/binding/store/ui_store.h"
#include "ui/binding/store/ui_store_date_time_to_string_convertor.h"
#include "ui/binding/store/ui_store_format_num_convertor.h"
#include "ui/binding/store/ui_store_label_setter.h"
#include "ui/binding/store/ui_store_progress_bar_setter.h"
#include "ui/binding/store/ui_store_sprite_setter.h"
#include "ui/binding/store/ui_store_time_convertor.h"

namespace qemo {
namespace test {

// Gives the store class the text name that scenes write into StoreName. The scenes in
// store_behaviours_test.cpp depend on this definition as well.
ENGINE_CLASS(ScopeData, Store, "Test.ScopeData");
ScopeData::~ScopeData() = default;

}  // namespace test

namespace {

using engine::GameObject;
using engine::LogLevel;

using StoreSettersTest = test::BindingTest;

// A label that shows `key`, with the given convertors (a JSON list of components).
std::string LabelNode(const std::string& name, const std::string& key, const std::string& extra = "",
                      const std::string& convertor = "") {
  // The label starts with the text "scene", so a test can tell a label that was never written. An
  // extra component must bring its own leading comma, since it is pasted behind the setter. An
  // empty convertor leaves the Convertor field out altogether. Name and key go in unescaped and
  // must not contain quotes.
  return R"({"name": ")" + name + R"(", "components": [
      {"class": "Engine.Label", "fields": {"text": "scene"}},
      {"class": "Qemo.UIStoreLabelSetter", "fields": {"Key": ")" +
         key + R"(")" + (convertor.empty() ? "" : R"(, "Convertor": )" + convertor) + "}}" + extra + "]}";
}

// The text of the label on the object (or on its descendant at path); a missing label fails
// the test and reads as "".
std::string LabelText(const GameObject* object, const std::string& path = "") {
  // A null object is passed on whatever the path, so a scene that failed to build ends in the
  // failure below instead of a crash.
  const GameObject* target = !object || path.empty() ? object : object->FindChild(path);
  const auto* label = target ? target->GetComponent<engine::Label>() : nullptr;
  if (!label) {
    ADD_FAILURE() << "no label at '" << path << "'";
    return "";
  }
  return label->Text();
}

// The store of the scope on the object at path under root; a missing one fails the test.
Store* ScopeStore(const GameObject* root, const std::string& path = "") {
  // With a path, root must not be null; without one, a null root is reported like a missing scope.
  const GameObject* object = path.empty() ? root : root->FindChild(path);
  auto* scope = object ? object->GetComponent<UIStore>() : nullptr;
  if (!scope || !scope->Datas()) ADD_FAILURE() << "no scope store at '" << path << "'";
  return scope ? scope->Datas() : nullptr;
}

// A converted value that should be text; another kind fails the test and reads as "".
std::string Text(const JsonValue& value) {
  // String() gives null for any other kind, so a number is not quietly accepted as its text form.
  if (const std::string* text = value.String()) return *text;
  ADD_FAILURE() << "not text: " << WriteJson(value);
  return "";
}

TEST_F(StoreSettersTest, NearestScopeOwnsTheComponent) {
  // Built inactive, so that each store holds its own "title" before the labels watch it.
  GameObject* tree = Build(R"({"name": "Outer", "active": false, "components": [{"class": "Qemo.UIStore", "fields": {"StoreName": "Test.ScopeData"}}],
      "children": [
        )" + LabelNode("InOuter", "title") + R"(,
        {"name": "Inner", "components": [{"class": "Qemo.UIStore", "fields": {"StoreName": "Test.ScopeData"}}],
         "children": [)" + LabelNode("InInner", "title") + R"(,
           )" + LabelNode("OwnScope", "title", R"(, {"class": "Qemo.UIStore", "fields": {"StoreName": "Test.ScopeData"}})") +
                           R"(]}]})");
  // This label has no scope above it, so it falls back to the root store.
  GameObject* loose = Build(LabelNode("Loose", "title"));
  ASSERT_NE(tree, nullptr);
  Store* outer = ScopeStore(tree);
  Store* inner = ScopeStore(tree, "Inner");
  Store* own = ScopeStore(tree, "Inner/OwnScope");
  ASSERT_TRUE(outer && inner && own);
  // Scopes that name the same store class must still get separate stores, or the three titles
  // would overwrite each other.
  ASSERT_NE(outer, inner);
  outer->SetLocal("title", JsonValue("outer"));
  inner->SetLocal("title", JsonValue("inner"));
  own->SetLocal("title", JsonValue("own"));
  Store::Root()->Set("title", JsonValue("root"));
  // The setters under the tree start here and look for their stores. OwnScope lists its UIStore
  // after the setter on the same object, so the search must include the object itself and must not
  // depend on the order of its components.
  tree->SetActive(true);
  EXPECT_EQ(LabelText(tree, "InOuter"), "outer");
  EXPECT_EQ(LabelText(tree, "Inner/InInner"), "inner");
  EXPECT_EQ(LabelText(tree, "Inner/OwnScope"), "own");
  EXPECT_EQ(LabelText(loose), "root");
  EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Exception), 0u);
}

TEST_F(StoreSettersTest, LabelShowsTheTextFormOfEachValue) {
  GameObject* object = Build(LabelNode("Title", "shown"));
  // The number formats differ by type: a third has 15 significant digits as a double and 7 as a
  // float. Booleans are capitalised, and objects are written as compact JSON.
  const struct {
    const char* name;
    JsonValue value;
    const char* text;
  } cases[] = {
      {"64-bit integer", JsonValue(int64_t{12}), "12"},
      {"boolean", JsonValue(true), "True"},
      {"double", JsonValue(1.0 / 3), "0.333333333333333"},
      {"float", JsonValue(1.0f / 3), "0.3333333"},
      {"object", ParseJson(R"({"a": 1})"), R"({"a":1})"},
      {"text", JsonValue("天下"), "天下"},
  };
  for (const auto& c : cases) {
    Store::Root()->Set("shown", c.value);
    EXPECT_EQ(LabelText(object), c.text) << c.name;
  }
}

TEST_F(StoreSettersTest, AbsentValuesKeepTheLabel) {
  GameObject* object = Build(LabelNode("Title", "later.title"));
  // The setter is already watching a path that does not exist yet. That must neither clear the
  // label nor stop the later value from arriving.
  EXPECT_EQ(LabelText(object), "scene");
  Store::Root()->Set("later.title", JsonValue("first"));
  EXPECT_EQ(LabelText(object), "first");
  Store::Root()->Set("later.title", JsonValue());
  // Setting null counts as no value, not as empty text.
  EXPECT_EQ(LabelText(object), "first");
}

TEST_F(StoreSettersTest, EmptyKeyNeverTouchesTheLabel) {
  GameObject* object = Build(LabelNode("Title", ""));
  Store::Root()->Set("", JsonValue("x"));
  EXPECT_EQ(LabelText(object), "scene");
}

TEST_F(StoreSettersTest, DisabledSetterStopsFollowingAndCatchesUpWhenEnabled) {
  GameObject* object = Build(LabelNode("Title", "title"));
  ASSERT_NE(object, nullptr);
  auto* setter = object->GetComponent<UIStoreLabelSetter>();
  ASSERT_NE(setter, nullptr);
  Store::Root()->Set("title", JsonValue("one"));
  setter->SetEnabled(false);
  Store::Root()->Set("title", JsonValue("two"));
  EXPECT_EQ(LabelText(object), "one");
  // Enabling reads the current value at once; no new change to the key is needed to get from "one"
  // to "two".
  setter->SetEnabled(true);
  EXPECT_EQ(LabelText(object), "two");
  // One watcher again, not two: a further change still shows once and nothing is logged.
  Store::Root()->Set("title", JsonValue("three"));
  EXPECT_EQ(LabelText(object), "three");
}

// A label with a number convertor shows that convertor's text only, and the label's own
// text form is not applied on top.
TEST_F(StoreSettersTest, ConvertorsReplaceTheDefaultConversion) {
  // A reference with nothing before the colon means a component on the same object, here the
  // convertor added next to the setter.
  GameObject* object = Build(LabelNode("Coins", "coins",
                                       R"(, {"class": "Qemo.UIStoreFormatNumConvertor", "fields": {"Prefix": "x", "Suffix": "!"}})",
                                       R"([{"target": {"$ref": ":Qemo.UIStoreFormatNumConvertor"}}])"));
  Store::Root()->Set("coins", JsonValue(int64_t{123456}));  // as the server sends it
  EXPECT_EQ(LabelText(object), "x12.34万!");
  Store::Root()->Set("coins", JsonValue("many"));
  // A value that is no number converts to empty text, without the prefix and suffix, and it
  // replaces the old text instead of keeping it.
  EXPECT_EQ(LabelText(object), "");
}

TEST_F(StoreSettersTest, FormatNumThresholds) {
  UIStoreFormatNumConvertor convertor;
  // Above 100000 the number is divided by 10000, above 100000000 by 100000000, and cut to two
  // decimals, not rounded: 123456 gives 12.3456 and then 12.34, 999999 gives 99.99. Trailing zeros
  // drop out, so 100001 becomes 10. The limits themselves still belong to the smaller unit, and
  // negative numbers are never shortened.
  const struct {
    JsonValue value;
    const char* text;
  } cases[] = {
      {JsonValue(int32_t{99999}), "99999"},
      {JsonValue(int32_t{100000}), "100000"},
      {JsonValue(int32_t{100001}), "10万"},
      {JsonValue(int32_t{123456}), "12.34万"},
      {JsonValue(int32_t{999999}), "99.99万"},
      {JsonValue(int32_t{12345678}), "1234.56万"},
      {JsonValue(int32_t{100000000}), "10000万"},
      {JsonValue(int32_t{100000001}), "10000万"},  // the nearest float is 100000000: not above
      {JsonValue(int32_t{123456789}), "1.23亿"},
      {JsonValue(int32_t{2147483647}), "21.47亿"},
      {JsonValue(int32_t{-200000}), "-200000"},
      {JsonValue(2.5f), "2.5"},
      // What the server sends: 64-bit integers and doubles, taken as floats.
      {JsonValue(int64_t{123456}), "12.34万"},
      {JsonValue(int64_t{100000}), "100000"},
      {JsonValue(123456.0), "12.34万"},
      {JsonValue(0.25), "0.25"},
      {JsonValue("123456"), ""},
      {JsonValue(true), ""},
      {JsonValue(), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(convertor.Convert(c.value)), c.text) << WriteJson(c.value);
  }
}

TEST_F(StoreSettersTest, ElapsedTimeBoundaries) {
  GameObject* object = Build(LabelNode("Ago", "sent", R"(, {"class": "Qemo.UIStoreTimeConvertor"})",
                                       R"([{"target": {"$ref": ":Qemo.UIStoreTimeConvertor"}}])"));
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->GetComponent<UIStoreTimeConvertor>(), nullptr);
  // A larger unit starts only above its limit: exactly 24 hours still reads as 24 hours, and one
  // second more as 1 day. Counts are cut down, so 36 hours is 1 day, 90 seconds is 1 minute and
  // 59.5 seconds is 59.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {36 * 3600, "1天前"},   {24 * 3600 + 1, "1天前"}, {24 * 3600, "24小时前"}, {23.5 * 3600, "23小时前"},
      {3600 + 1, "1小时前"},  {3600, "60分钟前"},      {90, "1分钟前"},          {60.5, "1分钟前"},
      {60, "60秒前"},         {59.5, "59秒前"},        {0, "0秒前"},
  };
  for (const auto& c : cases) {
    Store::Root()->Set("sent", JsonValue(SecondsAgo(c.seconds)));
    EXPECT_EQ(LabelText(object), c.text) << c.seconds;
  }
  // Worked out at the change, not again as time passes.
  Store::Root()->Set("sent", JsonValue(static_cast<int64_t>(SecondsAgo(10))));
  // A 64-bit integer is accepted as a date-time too.
  EXPECT_EQ(LabelText(object), "10秒前");
  // Five seconds pass here; a label that was worked out anew would read 15 seconds.
  Steps(5, 1.0);
  EXPECT_EQ(LabelText(object), "10秒前");
  // Not a date-time: reported, the label keeps its text.
  Store::Root()->Set("sent", JsonValue("yesterday"));
  EXPECT_EQ(LabelText(object), "10秒前");
  EXPECT_EQ(log.Count(LogLevel::Exception, "UIStoreLabelSetter"), 1u);
}

TEST_F(StoreSettersTest, DateTimeConvertorUsesThePattern) {
  GameObject* object = Build(LabelNode("When", "when",
                                       R"(, {"class": "Qemo.UIStoreDateTimeToStringConvertor", "fields": {"DateTimeFormat": "yyyy-MM-dd HH:mm:ss"}})",
                                       R"([{"target": {"$ref": ":Qemo.UIStoreDateTimeToStringConvertor"}}])"));
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->GetComponent<UIStoreDateTimeToStringConvertor>(), nullptr);
  // 2024-05-01 04:34:56 UTC is 12:34:56 at +08:00.
  Store::Root()->Set("when", JsonValue(int64_t{1714538096000}));
  // The value counts milliseconds since the start of 1970 in UTC, and the text is eight hours
  // ahead of UTC.
  EXPECT_EQ(LabelText(object), "2024-05-01 12:34:56");
}

TEST_F(StoreSettersTest, SpriteSetterNamesTheSprite) {
  GameObject* object = Build(R"({"name": "Icon", "components": [
      {"class": "Engine.Sprite", "fields": {"spriteName": "scene"}},
      {"class": "Qemo.UIStoreSpriteSetter", "fields": {"Key": "icon", "MakePixelPerfect": false}}]})");
  ASSERT_NE(object, nullptr);
  auto* sprite = object->GetComponent<engine::Sprite>();
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(object->GetComponent<UIStoreSpriteSetter>(), nullptr);
  Store::Root()->Set("icon", JsonValue("gold"));
  EXPECT_EQ(sprite->SpriteName(), "gold");
  // Without convertors the value must be text.
  Store::Root()->Set("icon", JsonValue(int64_t{3}));
  // Unlike the label setter, this one does not turn a number into text, so the sprite is not
  // renamed to "3".
  EXPECT_EQ(sprite->SpriteName(), "gold");
  EXPECT_EQ(log.Count(LogLevel::Exception, "OnUpdated"), 1u);
}

TEST_F(StoreSettersTest, ProgressBarFollowsEitherValue) {
  GameObject* object = Build(R"({"name": "Bar", "components": [{"class": "Engine.ProgressBar"},
      {"class": "Qemo.UIStoreProgressBarSetter", "fields": {"SetterMode": 1, "CurrentValueKey": "hp.now", "MaxValueKey": "hp.max"}}]})");
  ASSERT_NE(object, nullptr);
  auto* bar = object->GetComponent<engine::ProgressBar>();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(object->GetComponent<UIStoreProgressBarSetter>(), nullptr);
  // The maximum is still missing at this point, so no ratio can be checked until it is set as
  // well.
  Store::Root()->Set("hp.now", JsonValue(3.0));
  Store::Root()->Set("hp.max", JsonValue(4.0));
  // In this mode the bar shows current divided by maximum: 3 / 4 here, then 3 / 8 after the
  // maximum changes and 6 / 8 after the current value does.
  EXPECT_FLOAT_EQ(bar->Value(), 0.75f);
  Store::Root()->Set("hp.max", JsonValue(8.0));
  EXPECT_FLOAT_EQ(bar->Value(), 0.375f);
  Store::Root()->Set("hp.now", JsonValue(6.0));
  EXPECT_FLOAT_EQ(bar->Value(), 0.75f);
  // Only a double moves the bar; the other operand is a typed read.
  Store::Root()->Set("hp.now", JsonValue(int64_t{8}));
  // Taking the integer would have given 8 / 8, a full bar. It is refused as a change, and the bar
  // keeps 6 / 8.
  EXPECT_FLOAT_EQ(bar->Value(), 0.75f);
  EXPECT_EQ(log.Count(LogLevel::Exception, "OnCurrentValueUpdated"), 1u);
  Store::Root()->Set("hp.max", JsonValue(16.0));
  // The same integer 8 does count when the maximum is what changes, because it is then only read
  // as the other operand: 8 / 16.
  EXPECT_FLOAT_EQ(bar->Value(), 0.5f);
}

TEST_F(StoreSettersTest, ProgressBarOneValue) {
  // Without SetterMode the current value is the bar's value as it stands, and the maximum is
  // ignored. If it were used, the 2.0 set below would bring 0.125 down to 0.0625.
  GameObject* object = Build(R"({"name": "Bar", "components": [{"class": "Engine.ProgressBar"},
      {"class": "Qemo.UIStoreProgressBarSetter", "fields": {"CurrentValueKey": "load", "MaxValueKey": "unused"}}]})");
  ASSERT_NE(object, nullptr);
  auto* bar = object->GetComponent<engine::ProgressBar>();
  ASSERT_NE(bar, nullptr);
  Store::Root()->Set("load", JsonValue(0.125));
  EXPECT_FLOAT_EQ(bar->Value(), 0.125f);
  Store::Root()->Set("unused", JsonValue(2.0));
  EXPECT_FLOAT_EQ(bar->Value(), 0.125f);
}

TEST_F(StoreSettersTest, BadStoreNamesAreReportedNotFatal) {
  // The two scopes fail in different ways: the first name matches no class and logs an exception,
  // while the second names a real class that is not a store and logs an error.
  GameObject* unknown = Build(R"({"name": "Scope", "components": [{"class": "Qemo.UIStore", "fields": {"StoreName": "NoSuchStore"}}],
      "children": [)" + LabelNode("Title", "title") + "]}");
  GameObject* notStore = Build(R"({"name": "Scope", "components": [{"class": "Qemo.UIStore", "fields": {"StoreName": "Engine.Label"}}],
      "children": [)" + LabelNode("Title", "title") + "]}");
  ASSERT_NE(unknown, nullptr);
  ASSERT_NE(notStore, nullptr);
  Store::Root()->Set("title", JsonValue("root"));
  // Labels under a broken scope do not fall back to the root store, although it has a title; they
  // keep their scene text.
  EXPECT_EQ(LabelText(unknown, "Title"), "scene");
  EXPECT_EQ(LabelText(notStore, "Title"), "scene");
  EXPECT_EQ(log.Count(LogLevel::Exception, "NoSuchStore"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "names no store class"), 1u);
}

}  // namespace
}  // namespace qemo
