/*
 * Tests bindings that hold a computed value (common, date-time, operation) and bindings that write
 * data into a member of another component. A test builds a window from JSON scene text, pushes
 * data into its source, then reads back either the binding's Value as JSON text or the widget that
 * was written. For refused input the tests look for the earlier value still in place and for a
 * logged error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/messages.h"
#include "engine/widgets/progress_bar.h"
#include "ui/binding/data_binding_test_util.h"
#include "ui/binding/tree/component_data_binding.h"
#include "ui/binding/tree/operation_value_binding.h"
#include "ui/binding/tree/value_data_binding.h"

namespace qemo {
namespace {

using engine::GameObject;
using engine::LogLevel;

class ValueBindingTest : public test::DataBindingTest {
 protected:
  // One value binding of that class and fields on "V".
  GameObject* WithValue(const std::string& cls, const std::string& fields) {
    return Build(Window(R"({"name": "V", "components": [{"class": ")" + cls + R"(", "fields": {)" + fields + "}}]}"));
  }
  template <class T>
  static T* Value(GameObject* win) {
    return win->FindChild("V")->GetComponent<T>();
  }
  // A JsonValue prints as JSON, so a text keeps its quotes and no value reads null. Otherwise it
  // must be a DateTime, as std::get throws for any other alternative.
  static std::string Json(const FormatArg& value) {
    if (const JsonValue* json = std::get_if<JsonValue>(&value)) return WriteJson(*json);
    return std::get<DateTime>(value).ToString();
  }
};

TEST_F(ValueBindingTest, CommonValueFollowsItsSourceAndRaisesAfterEveryChange) {
  GameObject* win = WithValue("Qemo.CommonValueDataBinding", R"("Key": "room/id")");
  auto* value = Value<CommonValueDataBinding>(win);
  int raised = 0;
  value->OnValueChange.Add(value, [&] { ++raised; });
  EXPECT_EQ(Json(value->Value), "null");
  Show(win, R"({"room": {"id": 1234}})");
  EXPECT_EQ(Json(value->Value), "1234");
  SourceOf(win)->UpdateData(nullptr);
  EXPECT_EQ(Json(value->Value), "1234") << "a source without data keeps the value";
  // One raise came from the first Show and one from the null update, though the latter left 1234
  // in place.
  EXPECT_EQ(raised, 2) << "and still raises the change";
  Show(win, R"({"room": {}})");
  EXPECT_EQ(Json(value->Value), "null");
  engine::SendMessage(win->FindChild("V"), "RefreshData");
  EXPECT_EQ(raised, 3) << "the message alone does not raise";
}

TEST_F(ValueBindingTest, DateTimeTakesServerTimestampsWholeOrFractional) {
  GameObject* win = WithValue("Qemo.DateTimeValueBinding", R"("Key": "time")");
  auto* value = Value<DateTimeValueBinding>(win);
  // 2024-05-01 00:00 UTC is 08:00 local (UTC+8).
  Show(win, R"({"time": 1714521600000})");
  EXPECT_EQ(Json(value->Value), "2024-05-01 08:00:00.000") << "a received whole number is a timestamp too";
  Show(win, R"({"time": 1714521600500.0})");
  EXPECT_EQ(Json(value->Value), "2024-05-01 08:00:00.500");
  // A text and a missing key both fail to give a number; each logs one error and the last good
  // time stays.
  for (const char* bad : {R"({"time": "soon"})", R"({})"}) {
    Show(win, bad);
    EXPECT_EQ(Json(value->Value), "2024-05-01 08:00:00.500") << bad;
  }
  EXPECT_EQ(log.Count(LogLevel::Error, "is no number"), 2u);
}

struct OperationCase {
  const char* op;
  int valueType;
  const char* a;  // JSON of operand 1 at "a" (absent for "")
  const char* b;
  const char* expected;
};

// Plus joins texts under value types 1 and 2 alike: 3 and "a" give "3a", and a missing operand
// adds nothing. Otherwise value type 1 keeps fractions, and the remainder takes the dividend's
// sign: -7.5 by 2 leaves -1.5. An unknown or empty operator gives null.
TEST_F(ValueBindingTest, OperationsByOperatorAndValueType) {
  // Apart from plus, value type 2 works in 32-bit integers. Division drops the fraction: 7 by -2
  // is -3 with remainder 1, since -3 * -2 + 1 = 7. A missing operand counts as 0, and 2.5 becomes
  // 2 before it is multiplied by 3. Overflow wraps: 65536 * 65536 is 2^32, which leaves 0.
  const std::vector<OperationCase> cases = {
      {"+", 2, "3", R"("a")", R"("3a")"},
      {"+", 1, "", "true", R"("True")"},
      {"\xC3\xB7", 2, "7", "-2", "-3"},
      {"%", 2, "7", "-2", "1"},
      {"\xC3\xB7", 1, "7", "-2", "-3.5"},
      {"%", 1, "-7.5", "2", "-1.5"},
      {"-", 3, "7", "2", "null"},
      {"-", 2, "", "5", "-5"},
      {"x", 2, R"("10")", "4", "40"},
      {"x", 2, "2.5", "3", "6"},
      {"x", 2, "65536", "65536", "0"},
      {"-", 2, "-2147483648", "1", "2147483647"},
      {"?", 2, "1", "1", "null"},
      {"", 2, "1", "1", "null"},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.a + " " + c.b);
    // A new window for each row keeps a null result from being confused with a value left by the
    // row before.
    GameObject* win = WithValue("Qemo.OperationValueBinding", R"("Key1": "a", "Key2": "b", "Operator": ")" +
                                                               std::string(c.op) + R"(", "valueType": )" +
                                                               std::to_string(c.valueType));
    Show(win, std::string("{") + (*c.a ? std::string(R"("a": )") + c.a + "," : "") + R"("b": )" + c.b + "}");
    EXPECT_EQ(Json(Value<OperationValueBinding>(win)->Value), c.expected);
  }
}

TEST_F(ValueBindingTest, InputOperandsAndRefusedOperandsKeepTheValue) {
  // With InputArg1 set, the first operand is the Arg1 text and not the data at Key1: 10 * 4 = 40,
  // where 99 would have given 396.
  GameObject* win = WithValue("Qemo.OperationValueBinding",
                              R"("InputArg1": true, "Arg1": "10", "Key1": "ignored", "Key2": "b", "Operator": "x", "valueType": 2)");
  auto* value = Value<OperationValueBinding>(win);
  Show(win, R"({"ignored": 99, "b": 4})");
  EXPECT_EQ(Json(value->Value), "40");
  // Integer division by zero, and the smallest integer by -1, are refused like a bad text.
  const std::vector<std::pair<const char*, const char*>> refused = {
      {"\xC3\xB7", R"({"b": 0})"}, {"%", R"({"b": 0})"}, {"x", R"({"b": "four"})"}, {"x", R"({"b": {"n": 1}})"}};
  for (const auto& [op, data] : refused) {
    value->Operator = op;
    Show(win, data);
    EXPECT_EQ(Json(value->Value), "40") << op << " " << data;
  }
  // -2147483648 by -1 would be 2147483648, one more than a 32-bit integer holds. The remainder is
  // refused along with the quotient.
  value->Arg1 = "-2147483648";
  for (const char* op : {"\xC3\xB7", "%"}) {
    value->Operator = op;
    Show(win, R"({"b": -1})");
    EXPECT_EQ(Json(value->Value), "40") << op;
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 6u);
}

TEST_F(ValueBindingTest, ComponentBindingWritesRawFormattedOrDatedValues) {
  // Raw has an empty format and shows the plain number, Money groups thousands and keeps two
  // decimals, When reads its number as a timestamp, and Bad asks for argument 1 where there is
  // only argument 0.
  GameObject* win = Build(Window(LabelAt("Raw", "n", R"(, "Format": true, "FormatStr": "")") + "," +
                                 LabelAt("Money", "n", R"(, "Format": true, "FormatStr": "余额 {0:N2} 元")") + "," +
                                 LabelAt("When", "t", R"(, "Format": true, "DoubleToDateTime": true, "FormatStr": "{0:yyyy-MM-dd HH:mm}")") +
                                 "," + LabelAt("Bad", "n", R"(, "Format": true, "FormatStr": "{1}")")));
  Show(win, R"({"n": 1234.5, "t": 1714521600000})");
  EXPECT_EQ(Text(win, "Raw"), "1234.5");
  EXPECT_EQ(Text(win, "Money"), "余额 1,234.50 元");
  EXPECT_EQ(Text(win, "When"), "2024-05-01 08:00");
  EXPECT_EQ(Text(win, "Bad"), "scene") << "a format error leaves the member";
  EXPECT_EQ(log.Count(LogLevel::Error, "no argument 1"), 1u);

  Show(win, R"({"t": "later"})");
  EXPECT_EQ(ScaleX(win, "Raw"), 0.0f) << "no value hides";
  EXPECT_EQ(Text(win, "When"), "2024-05-01 08:00") << "a value that is no timestamp keeps the member";
  SourceOf(win)->UpdateData(nullptr);
  EXPECT_EQ(ScaleX(win, "When"), 0.0f);
}

TEST_F(ValueBindingTest, FormatBindingJoinsSeveralValuesOnLines) {
  // The raw literal holds two backslashes and JSON reads them as one, so the binding receives a
  // backslash and an n, and turns them into the line break itself.
  GameObject* win = Build(Window(R"({"name": "Info", "components": [{"class": "Engine.Label", "fields": {"text": "scene"}},
      {"class": "Qemo.ComponentFormatDataBinding", "fields": {"Keys": ["a", "b"], "FormatStr": "{0}\\n{1}",
       "target": {"$ref": "Info:Engine.Label"}, "targetMember": "text"}}]})"));
  Show(win, R"({"a": "甲", "b": 2})");
  EXPECT_EQ(Text(win, "Info"), "甲\n2");
  Show(win, R"({"a": "甲"})");
  EXPECT_EQ(Text(win, "Info"), "甲\n");
  // Formatting two empty values would give a lone line break; the old text shows that nothing was
  // written.
  SourceOf(win)->UpdateData(nullptr);
  EXPECT_EQ(Text(win, "Info"), "甲\n");

  auto* format = win->FindChild("Info")->GetComponent<ComponentFormatDataBinding>();
  // After clearing, the selected key lands in the first slot and the second is an empty string, so
  // the list still has one entry per placeholder.
  format->ClearKeys();
  format->mSelectKey = "b";
  format->ChangeKey();
  EXPECT_EQ(format->Keys, (std::vector<std::string>{"b", ""}));
}

TEST_F(ValueBindingTest, AMemberOfAnotherTypeTakesTheTextFormOrIsRefused) {
  GameObject* win = Build(Window(R"({"name": "Bar", "components": [{"class": "Engine.ProgressBar"},
      {"class": "Qemo.ComponentDataBinding", "fields": {"Key": "v", "target": {"$ref": "Bar:Engine.ProgressBar"}, "targetMember": "value"}}]},
      {"name": "Nothing", "components": [{"class": "Engine.Label"},
      {"class": "Qemo.ComponentDataBinding", "fields": {"Key": "v", "target": {"$ref": "Nothing:Engine.Label"}, "targetMember": "missing"}}]})"));
  Show(win, R"({"v": 0.25})");
  EXPECT_FLOAT_EQ(win->FindChild("Bar")->GetComponent<engine::ProgressBar>()->Value(), 0.25f);
  Show(win, R"({"v": "half"})");
  EXPECT_FLOAT_EQ(win->FindChild("Bar")->GetComponent<engine::ProgressBar>()->Value(), 0.25f);
  EXPECT_EQ(log.Count(LogLevel::Error, "does not take a text"), 1u);
  // The label is tried at both shows, so its error counts twice; the bar refuses only the text of
  // the second.
  EXPECT_EQ(log.Count(LogLevel::Error, "has no member \"missing\""), 2u);
}

}  // namespace
}  // namespace qemo
