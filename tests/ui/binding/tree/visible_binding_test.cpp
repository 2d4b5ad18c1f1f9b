/*
 * Checks how a data value decides whether an object is seen. The table test runs
 * VisibleDataBinding through value types and comparisons and reads the result from the object's
 * scale; later tests cover hiding by deactivating the object or its children, by disabling a
 * component, and by scaling the first child with ChildActiveDataBinding. A comparison has three
 * outcomes: it shows, it hides, or, when the value cannot be read or the comparison does not
 * apply, it leaves the object as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "ui/binding/data_binding_test_util.h"
#include "ui/binding/tree/visible_data_binding.h"

namespace qemo {
namespace {

using engine::GameObject;
using engine::LogLevel;

class VisibleBindingTest : public test::DataBindingTest {
 protected:
  // The fields text follows a comma, so it must hold at least one JSON member. The children text
  // is a list of nodes and may be empty.
  GameObject* Visible(const std::string& fields, const std::string& children = "") {
    return Build(Window(R"({"name": "V", "components": [{"class": "Engine.Label"},
        {"class": "Qemo.VisibleDataBinding", "fields": {"Key": "v", )" + fields + R"(}}], "children": [)" + children + "]}"));
  }
};

struct CompareCase {
  const char* fields;  // ValueType, Compare and the constant
  const char* value;   // JSON of "v", "" for missing
  const char* outcome; // "shown", "hidden" or "kept" (the scale set before stays)
};

// For numbers, Compare 0 is equal, 1 not equal, 2 greater, 3 less, 5 inside and 6 outside a range.
// For texts 4 means contains, and an empty constant is contained in "x". For a boolean, 2 acts as
// not equal: 0 reads as false, differs from true and shows.
TEST_F(VisibleBindingTest, EveryComparisonOfEveryType) {
  // Whole-number types round halves to the even neighbour, so 2.5 equals 2 and 3.5 equals 4.
  // 4294967296 is too big for value type 2 and keeps the scale, but matches under type 3. A
  // missing value hides before the comparison matters: Compare 4 on type 1 keeps the scale for 1,
  // yet hides without a value. Null hides even under not equal.
  const std::vector<CompareCase> cases = {
      {R"("ValueType": 0, "Compare": 0, "CompareValueBool": true)", "true", "shown"},
      {R"("ValueType": 0, "Compare": 0, "CompareValueBool": true)", R"(" false ")", "hidden"},
      {R"("ValueType": 0, "Compare": 2, "CompareValueBool": true)", "0", "shown"},
      {R"("ValueType": 0, "Compare": 1)", R"("yes")", "kept"},
      {R"("ValueType": 1, "Compare": 0, "CompareValueFloat": 2.5)", "2.5", "shown"},
      {R"("ValueType": 1, "Compare": 1, "CompareValueFloat": 2.5)", "2.5", "hidden"},
      {R"("ValueType": 1, "Compare": 2, "CompareValueFloat": 2.5)", R"("3")", "shown"},
      {R"("ValueType": 1, "Compare": 3, "CompareValueFloat": 2.5)", "3", "hidden"},
      {R"("ValueType": 1, "Compare": 5, "CompareValueVector2": [1, 5])", "4.9", "shown"},
      {R"("ValueType": 1, "Compare": 6, "CompareValueVector2": [1, 5])", "5", "hidden"},
      {R"("ValueType": 1, "Compare": 4)", "1", "kept"},
      {R"("ValueType": 1, "Compare": 4)", "", "hidden"},
      {R"("ValueType": 1, "Compare": 0)", R"("abc")", "kept"},
      {R"("ValueType": 2, "Compare": 0, "CompareValueInt": 3)", "3", "shown"},
      {R"("ValueType": 2, "Compare": 0, "CompareValueInt": 2)", "2.5", "shown"},
      {R"("ValueType": 2, "Compare": 0, "CompareValueInt": 4)", "3.5", "shown"},
      {R"("ValueType": 2, "Compare": 2, "CompareValueInt": 3)", "4", "shown"},
      {R"("ValueType": 2, "Compare": 3, "CompareValueInt": 3)", "4", "hidden"},
      {R"("ValueType": 2, "Compare": 0)", "4294967296", "kept"},
      {R"("ValueType": 3, "Compare": 0, "CompareValueLong": 4294967296)", "4294967296", "shown"},
      {R"("ValueType": 3, "Compare": 2, "CompareValueLong": 1)", "0", "hidden"},
      {R"("ValueType": 3, "Compare": 5, "CompareValueVector2": [0, 10])", "9", "shown"},
      {R"("ValueType": 3, "Compare": 4)", "9", "kept"},
      {R"("ValueType": 4, "Compare": 0, "CompareValueString": "1")", R"("1")", "shown"},
      {R"("ValueType": 4, "Compare": 0, "CompareValueString": "1")", "1", "shown"},
      {R"("ValueType": 4, "Compare": 0, "CompareValueString": "1")", "true", "hidden"},
      {R"("ValueType": 4, "Compare": 4, "CompareValueString": "房")", R"("开房间")", "shown"},
      {R"("ValueType": 4, "Compare": 4, "CompareValueString": "")", R"("x")", "shown"},
      {R"("ValueType": 4, "Compare": 3, "CompareValueString": "a")", R"("b")", "shown"},
      {R"("ValueType": 4, "Compare": 1, "CompareValueString": "a")", "null", "hidden"},
      {R"("ValueType": 9, "Compare": 0)", "1", "kept"},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + " v=" + c.value);
    GameObject* win = Visible(c.fields);
    // A scale of 0.5 is neither shown nor hidden, so an untouched object can be told apart. It is
    // set after the build, which may itself have changed the scale.
    win->FindChild("V")->SetLocalScale({0.5f, 0.5f, 0.5f});
    Show(win, *c.value ? std::string(R"({"v": )") + c.value + "}" : "{}");
    const float scale = ScaleX(win, "V");
    const std::string outcome = scale == 1.0f ? "shown" : scale == 0.0f ? "hidden" : "kept";
    EXPECT_EQ(outcome, c.outcome);
  }
}

// With the range 1 to 5, the values 1 and 5 satisfy neither comparison, so Compare 6 is not the
// plain opposite of 5. One window serves all seven values, so a hidden object must also come back.
TEST_F(VisibleBindingTest, IntRangesExcludeBothEnds) {
  for (int compare : {5, 6}) {
    GameObject* win = Visible(R"("ValueType": 2, "CompareValueVector2": [1, 5], "Compare": )" + std::to_string(compare));
    std::string shown;
    for (int v = 0; v <= 6; ++v) {
      Show(win, R"({"v": )" + std::to_string(v) + "}");
      if (ScaleX(win, "V") == 1.0f) shown += std::to_string(v);
    }
    EXPECT_EQ(shown, compare == 5 ? "234" : "06");
  }
}

TEST_F(VisibleBindingTest, ObjectChildrenAndBehaviourOutcomes) {
  // VisibleType 1 switches the object itself, 2 its children while the parent stays active, and 3
  // the component named by BehaviourType. No comparison is given, so the defaults must show on
  // true and hide on false.
  GameObject* win = Build(Window(R"({"name": "Obj", "components": [{"class": "Qemo.VisibleDataBinding", "fields": {"Key": "on", "VisibleType": 1}}]},
      {"name": "Kids", "components": [{"class": "Qemo.VisibleDataBinding", "fields": {"Key": "on", "VisibleType": 2}}],
       "children": [{"name": "A"}, {"name": "B"}]},
      {"name": "Beh", "components": [{"class": "Engine.Label"},
        {"class": "Qemo.VisibleDataBinding", "fields": {"Key": "on", "VisibleType": 3, "BehaviourType": "Engine.Label"}}]})"));
  Show(win, R"({"on": false})");
  EXPECT_FALSE(win->FindChild("Obj")->ActiveSelf());
  EXPECT_TRUE(win->FindChild("Kids")->ActiveSelf());
  EXPECT_FALSE(win->FindChild("Kids/A")->ActiveSelf());
  EXPECT_FALSE(win->FindChild("Kids/B")->ActiveSelf());
  EXPECT_FALSE(win->FindChild("Beh")->GetComponent<engine::Label>()->Enabled());
  Show(win, R"({"on": true})");
  EXPECT_TRUE(win->FindChild("Obj")->ActiveSelf()) << "a hidden binding still refreshes and shows its object again";
  EXPECT_TRUE(win->FindChild("Kids/B")->ActiveSelf());
  EXPECT_TRUE(win->FindChild("Beh")->GetComponent<engine::Label>()->Enabled());
  EXPECT_EQ(win->FindChild("Kids")->GetComponent<VisibleDataBinding>()->compare.GetCompare().size(), 2u);
}

TEST_F(VisibleBindingTest, ChildActiveScalesTheFirstChildOnly) {
  // Empty starts at 0.5 so that a binding which scaled its own object for want of a child would be
  // noticed.
  GameObject* win = Build(Window(R"({"name": "Parent", "components": [{"class": "Qemo.ChildActiveDataBinding",
        "fields": {"Key": "n", "ValueType": 2, "Compare": 1, "CompareValueInt": 0}}],
       "children": [{"name": "First"}, {"name": "Second"}]},
      {"name": "Empty", "scale": [0.5, 0.5, 0.5], "components": [{"class": "Qemo.ChildActiveDataBinding", "fields": {"Key": "n"}}]})"));
  Show(win, R"({"n": 0})");
  EXPECT_EQ(ScaleX(win, "Parent/First"), 0.0f);
  // The first child is hidden by its scale alone and stays active, unlike the children under
  // VisibleType 2.
  EXPECT_TRUE(win->FindChild("Parent/First")->ActiveSelf());
  Show(win, R"({"n": 3})");
  EXPECT_EQ(ScaleX(win, "Parent/First"), 1.0f);
  EXPECT_EQ(ScaleX(win, "Parent/Second"), 1.0f);
  Show(win, R"({})");
  EXPECT_EQ(ScaleX(win, "Parent/First"), 0.0f);
  EXPECT_EQ(ScaleX(win, "Empty"), 0.5f) << "no child: nothing changes, also without a value";
}

}  // namespace
}  // namespace qemo
