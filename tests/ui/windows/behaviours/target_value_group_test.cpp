/*
 * Checks groups of toggle options, and the single options in them, on live objects built from JSON
 * scene data. A test builds a group, lets the runtime step once so that the stored choice is
 * restored, then changes options by taps or direct calls and compares toggle states, reported
 * values and the preferences. Groups also share a static registry of numbers, which radio groups
 * claim while the scene data is being built, before a step. Stored states must therefore be in the
 * preferences before the step that restores them, and the registry must be empty when a test
 * begins.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/input/input.h"
#include "engine/platform/preferences.h"
#include "engine/resources/scene_data.h"
#include "engine/widgets/box_collider.h"
#include "engine/widgets/label.h"
#include "engine/widgets/toggle.h"
#include "support/data_folder_test.h"
#include "ui/windows/behaviours/ui_target_value.h"
#include "ui/windows/behaviours/ui_target_value_group.h"

namespace qemo {

// Notes the toggle that announced each change.
class ToggleChangeProbe : public engine::Component {
 public:
  ~ToggleChangeProbe() override;
  static void Bind(engine::ClassBinder<ToggleChangeProbe>& c) {
    // This string is what the "onChange" entries in GroupTemplate name as their method, so the two
    // must stay equal.
    c.Method("OnToggleChanged", &ToggleChangeProbe::OnToggleChanged);
  }
  void OnToggleChanged() {
    // Current() identifies the announcing toggle while its callback runs. An option Opt1 switched
    // on is logged as "Opt1+", switched off as "Opt1-"; without a current toggle the entry is
    // "none".
    engine::Toggle* toggle = engine::Toggle::Current();
    changes.push_back(toggle ? toggle->gameObject()->Name() + (toggle->Value() ? "+" : "-") : "none");
  }
  std::vector<std::string> changes;
};
ENGINE_CLASS(ToggleChangeProbe, engine::Component, "Test.ToggleChangeProbe");
ToggleChangeProbe::~ToggleChangeProbe() = default;

namespace {

using engine::GameObject;
using engine::Preferences;

// One option of a group as built from scene data.
struct OptionSetup {
  // Serves as object name, StringValue and target of the group's child reference, so names must
  // differ within one group.
  std::string name;
  bool startsOn = false;
  // Decides whether the option gets a BoxCollider, the component the select limit switches on and
  // off.
  bool collider = true;
};

// Tests fill this by position, as in {"odd", 7, 1, 0, Options(2, 1), {}}, so moving or inserting a
// field changes what those lists mean.
struct GroupSetup {
  std::string key = "maxRound";
  // Cast to ValueType: 0 to 4 give the key suffixes __Int, __Float, __String, __Bool and
  // __Bool_Negative.
  int type = 0;
  // With two or more options, 1 makes a radio group with a claimed number; a higher limit makes a
  // checkbox group, which claims none.
  int selectLimit = 1;
  // 0 leaves the number open, so that a radio group takes a free one when it is enabled.
  int groupIndex = 0;
  std::vector<OptionSetup> options;
  // Children in this order of option names; empty: the options' order.
  std::vector<std::string> order;
};

// The default of -1 equals no index, so no option starts on. Options(3, 1) gives Opt0, Opt1 and
// Opt2 with Opt1 alone on.
std::vector<OptionSetup> Options(int count, int startingOn = -1) {
  std::vector<OptionSetup> options;
  for (int i = 0; i < count; ++i) options.push_back({"Opt" + std::to_string(i), i == startingOn, true});
  return options;
}

// Puts the group and the probe on the root object and one child object per option below it.
// References have the form "object:class"; the part before the colon is empty for components of
// the root, such as the probe and the group, and "Opt0:Qemo.UITargetValue" points at an option.
JsonValue GroupTemplate(const std::string& name, const GroupSetup& setup) {
  JsonArrayPtr children = MakeArray();
  JsonArrayPtr nodes = MakeArray();
  std::vector<std::string> order = setup.order;
  for (size_t i = 0; i < setup.options.size(); ++i) {
    const OptionSetup& option = setup.options[i];
    // Tests setup.order and not the local copy, because the copy stops being empty after the first
    // name is added and later options would be left out.
    if (setup.order.empty()) order.push_back(option.name);
    // The values follow from the option's index, so a result tells which option it came from:
    // index 0 has IntValue 4 and FloatValue 0.5, index 3 has 16 and 3.5.
    std::string components = R"({"class": "Engine.Toggle", "fields": {"value": )" +
                             std::string(option.startsOn ? "true" : "false") + R"(,
        "onChange": [{"target": {"$ref": ":Test.ToggleChangeProbe"}, "method": "OnToggleChanged"}]}},
        {"class": "Qemo.UITargetValue", "fields": {"IntValue": )" + std::to_string((i + 1) * 4) +
                             R"(, "FloatValue": )" + std::to_string(i) + R"(.5, "StringValue": ")" + option.name +
                             R"(", "Group": {"$ref": ":Qemo.UITargetValueGroup"}}})";
    if (option.collider) components += R"(, {"class": "Engine.BoxCollider"})";
    // The label sits on a child object, so the option has to search below itself to find its
    // caption.
    nodes->push_back(ParseJson(R"({"name": ")" + option.name + R"(", "components": [)" + components + R"(],
        "children": [{"name": "Caption", "components": [{"class": "Engine.Label"}]}]})"));
  }
  // A custom order changes just this reference list; the child objects themselves stay in the
  // order of the options.
  for (const std::string& child : order) {
    children->push_back(ParseJson(R"({"target": {"$ref": ")" + child + R"(:Qemo.UITargetValue"}})"));
  }
  JsonObjectPtr fields = MakeObject({{"Key", JsonValue(setup.key)},
                                     {"TypeOfValue", JsonValue(setup.type)},
                                     {"SelectLimit", JsonValue(setup.selectLimit)},
                                     {"GroupIndex", JsonValue(setup.groupIndex)},
                                     {"Children", JsonValue(children)}});
  JsonObjectPtr group = MakeObject({{"class", JsonValue("Qemo.UITargetValueGroup")}, {"fields", JsonValue(fields)}});
  JsonArrayPtr components = MakeArray();
  components->push_back(JsonValue(group));
  components->push_back(ParseJson(R"({"class": "Test.ToggleChangeProbe"})"));
  return JsonValue(MakeObject(
      {{"name", JsonValue(name)}, {"components", JsonValue(components)}, {"children", JsonValue(nodes)}}));
}

class TargetValueGroupTest : public engine::test::DataFolderTest {
 protected:
  // The registry outlives a single test, and a leftover entry would shift the numbers expected
  // later: with 1 still taken, the first radio group would get 2. A fatal ASSERT cannot be used in
  // a constructor, hence EXPECT.
  TargetValueGroupTest() : DataFolderTest("target_value_group") {
    EXPECT_TRUE(UITargetValueGroup::Groups().empty()) << "a group of an earlier test is still registered";
  }

  // Returns null if the object cannot be built or lacks the group component, so callers assert on
  // the result first. The name is also the first part of tap paths such as "Group/Opt0".
  UITargetValueGroup* Build(const GroupSetup& setup, const std::string& name = "Group") {
    GameObject* object = engine::SceneData::Instantiate(GroupTemplate(name, setup), nullptr);
    return object ? object->GetComponent<UITargetValueGroup>() : nullptr;
  }
  // Restoring and the select limit take effect in a step, so tests call this before they look at
  // either.
  void Step() { runtime->Step(0.1); }
  // A gone option fails the test and reads as off and not clickable.
  static std::vector<bool> States(UITargetValueGroup* group) {
    std::vector<bool> states;
    for (UITargetValue* child : group->Children()) {
      if (!child) ADD_FAILURE() << "an option of the group is gone";
      // A null child is pushed as false instead of being skipped, which keeps each position equal
      // to the child's index.
      states.push_back(child && child->Value());
    }
    return states;
  }
  static std::vector<bool> Clickable(UITargetValueGroup* group) {
    std::vector<bool> clickable;
    for (UITargetValue* child : group->Children()) {
      if (!child) ADD_FAILURE() << "an option of the group is gone";
      clickable.push_back(child && engine::Input::TakesTaps(child->gameObject()));
    }
    return clickable;
  }
  // That many options, every one of them there.
  static ::testing::AssertionResult HasChildren(UITargetValueGroup* group, size_t count) {
    // Returns an AssertionResult so that a failed ASSERT_TRUE prints the reason. Tests call it
    // before indexing Children(), where a short list or a null entry would crash the run.
    const std::vector<UITargetValue*> children = group->Children();
    if (children.size() != count) return ::testing::AssertionFailure() << children.size() << " options, not " << count;
    for (size_t i = 0; i < count; ++i) {
      if (!children[i]) return ::testing::AssertionFailure() << "option " << i << " is gone";
    }
    return ::testing::AssertionSuccess();
  }
  // Gives a copy of the log in the order of the announcements. The log is not cleared between
  // steps, so it covers everything since the group was built.
  static std::vector<std::string> Changes(UITargetValueGroup* group) {
    const auto* probe = group->gameObject()->GetComponent<ToggleChangeProbe>();
    if (!probe) {
      ADD_FAILURE() << "the group has no change probe";
      return {};
    }
    return probe->changes;
  }
  // Leaves the keys of kUnset entries missing.
  static constexpr int kUnset = -1000;
  // The key must already carry the type suffix; the index is appended here. Store("k5__String",
  // {kUnset, 1, kUnset}) writes "k5__String1" alone.
  static void Store(const std::string& key, const std::vector<int>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
      if (values[i] != kUnset) Preferences::SetInt(key + std::to_string(i), values[i]);
    }
  }
  // If the file does not exist, the stream has nothing to copy and the result is "", which is how
  // tests see that nothing was written.
  std::string PrefsFile() const {
    std::ifstream in(temp.path() / Preferences::kFileName);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(TargetValueGroupTest, SaveWritesEveryChildUnderKeySuffixIndexAndFlushes) {
  struct Case {
    int type;
    std::string key;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {0, "maxRound", {"maxRound__Int0", "maxRound__Int1", "maxRound__Int2"}},
      {1, "rate", {"rate__Float0", "rate__Float1", "rate__Float2"}},
      {2, "mode", {"mode__String0", "mode__String1", "mode__String2"}},
      {3, "hasZi", {"hasZi__Bool0", "hasZi__Bool1", "hasZi__Bool2"}},
      {4, "noGang", {"noGang__Bool_Negative0", "noGang__Bool_Negative1", "noGang__Bool_Negative2"}},
  };
  // The middle option alone is on, so each type must store 0, 1, 0. Float and string groups store
  // these toggle states as integers too, not their option values.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    GroupSetup setup{c.key, c.type, 1, 0, Options(3, 1), {}};
    UITargetValueGroup* group = Build(setup, c.key);
    ASSERT_NE(group, nullptr);
    Step();
    group->Save();
    // The default of -1 separates a missing key from a stored 0.
    EXPECT_EQ(Preferences::GetInt(c.keys[0], -1), 0);
    EXPECT_EQ(Preferences::GetInt(c.keys[1], -1), 1);
    EXPECT_EQ(Preferences::GetInt(c.keys[2], -1), 0);
    // On disk at once, not only at shutdown.
    const std::string onDisk = PrefsFile();
    // Searching with both quotes matches the whole key and not a longer one that begins or ends
    // with it.
    for (const std::string& key : c.keys) EXPECT_NE(onDisk.find('"' + key + '"'), std::string::npos) << key;
    // Destroying takes effect with the following step, which also frees the group's number before
    // the next case.
    runtime->Destroy(group->gameObject());
    Step();
  }
}

TEST_F(TargetValueGroupTest, ATypeOutsideTheEnumerationStoresAndRestoresNothing) {
  // Type 7 lies beyond the last one, 4. The option that starts on must stay on through the step
  // and the save.
  UITargetValueGroup* group = Build({"odd", 7, 1, 0, Options(2, 1), {}});
  ASSERT_NE(group, nullptr);
  Step();
  group->Save();
  EXPECT_EQ(States(group), (std::vector<bool>{false, true}));
  EXPECT_EQ(PrefsFile(), "");
  // Looks in the preferences as well as in the file, since a value could be set without being
  // flushed.
  for (int type = 0; type <= 4; ++type) {
    EXPECT_FALSE(Preferences::HasKey("odd" + UITargetValueGroup::Suffix(static_cast<ValueType>(type)) + "0"));
  }
}

TEST_F(TargetValueGroupTest, RadioGroupsEnabledTogetherGetNumbersOneTwoThree) {
  std::vector<UITargetValueGroup*> groups;
  for (int i = 0; i < 3; ++i) groups.push_back(Build({"k" + std::to_string(i), 0, 1, 0, Options(2), {}}));
  for (UITargetValueGroup* group : groups) ASSERT_NE(group, nullptr);
  // No step has run yet: the numbers are claimed, and handed to the toggles, during Build.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(groups[i]->GroupIndex, i + 1);
    for (UITargetValue* child : groups[i]->Children()) {
      ASSERT_NE(child, nullptr);
      ASSERT_NE(child->Toggle(), nullptr);
      EXPECT_EQ(child->Toggle()->Group(), i + 1);
    }
  }
  EXPECT_EQ(UITargetValueGroup::Groups(),
            (std::map<int, UITargetValueGroup*>{{1, groups[0]}, {2, groups[1]}, {3, groups[2]}}));

  // Released when disabled; the same number is asked for again.
  groups[1]->SetEnabled(false);
  EXPECT_FALSE(UITargetValueGroup::Groups().contains(2));
  // The disabled group remembers its number although the registry has dropped it, which lets it
  // claim 2 again.
  EXPECT_EQ(groups[1]->GroupIndex, 2);
  groups[1]->SetEnabled(true);
  EXPECT_EQ(UITargetValueGroup::Groups().at(2), groups[1]);

  // Radio behaviour comes from the shared number: one on turns the other off.
  Step();
  ASSERT_TRUE(HasChildren(groups[0], 2));
  // With nothing stored, the step turned on Opt0 in each group. Switching Opt1 on puts out Opt0 of
  // the same group through the shared number 1; the second group's toggles carry 2 and keep their
  // state.
  groups[0]->Children()[1]->SetValue(true);
  EXPECT_EQ(States(groups[0]), (std::vector<bool>{false, true}));
  EXPECT_EQ(States(groups[1]), (std::vector<bool>{true, false}));
}

TEST_F(TargetValueGroupTest, SingleChildAndCheckboxGroupsAreNotRegistered) {
  // Three ways not to be a radio group: a single option, a limit above 1, and no options at all.
  GroupSetup single{"single", 3, 1, 0, Options(1), {}};
  GroupSetup checkbox{"multi", 3, 2, 0, Options(3), {}};
  GroupSetup empty{"none", 0, 1, 0, {}, {}};
  UITargetValueGroup* one = Build(single, "Single");
  UITargetValueGroup* many = Build(checkbox, "Multi");
  UITargetValueGroup* none = Build(empty, "None");
  ASSERT_TRUE(one && many && none);
  ASSERT_TRUE(HasChildren(one, 1));
  ASSERT_NE(one->Children()[0]->Toggle(), nullptr);
  ASSERT_TRUE(HasChildren(many, 3));
  for (UITargetValue* child : many->Children()) ASSERT_NE(child->Toggle(), nullptr);
  one->SetEnabled(false);
  // The 9 here and the 7 below are marks set while the groups are disabled. They show whether
  // enabling writes to the toggles: the single option is reset to 0, the checkbox options keep 7.
  one->Children()[0]->Toggle()->SetGroup(9);
  one->SetEnabled(true);
  many->SetEnabled(false);
  for (UITargetValue* child : many->Children()) child->Toggle()->SetGroup(7);
  many->SetEnabled(true);
  EXPECT_EQ(one->Children()[0]->Toggle()->Group(), 0);
  for (UITargetValue* child : many->Children()) EXPECT_EQ(child->Toggle()->Group(), 7);
  EXPECT_TRUE(UITargetValueGroup::Groups().empty());
  EXPECT_EQ(one->GroupIndex, 0);
  EXPECT_EQ(many->GroupIndex, 0);
}

TEST_F(TargetValueGroupTest, DisablingAGroupLeavesAnotherGroupsNumberRegistered) {
  UITargetValueGroup* radio = Build({"radio", 0, 1, 0, Options(2), {}}, "Radio");
  ASSERT_NE(radio, nullptr);
  ASSERT_EQ(radio->GroupIndex, 1);
  // A checkbox group given the radio group's number in scene data registers nothing ...
  UITargetValueGroup* checkbox = Build({"multi", 3, 2, 1, Options(3), {}}, "Multi");
  ASSERT_NE(checkbox, nullptr);
  EXPECT_EQ(checkbox->GroupIndex, 1);
  // ... and so must not release that number when it goes.
  checkbox->SetEnabled(false);
  EXPECT_EQ(UITargetValueGroup::Groups(), (std::map<int, UITargetValueGroup*>{{1, radio}}));
  UITargetValueGroup* later = Build({"later", 0, 1, 0, Options(2), {}}, "Later");
  ASSERT_NE(later, nullptr);
  // Number 1 still belongs to the radio group, so the next free one is 2.
  EXPECT_EQ(later->GroupIndex, 2);
  // The checkbox group is already disabled and still carries the number 1; destroying it must not
  // remove the radio group's entry either.
  runtime->Destroy(checkbox->gameObject());
  Step();
  EXPECT_EQ(UITargetValueGroup::Groups(), (std::map<int, UITargetValueGroup*>{{1, radio}, {2, later}}));

  // A registered group whose number was changed to another's releases its own entry only.
  later->GroupIndex = 1;
  runtime->Destroy(later->gameObject());
  Step();
  EXPECT_EQ(UITargetValueGroup::Groups(), (std::map<int, UITargetValueGroup*>{{1, radio}}));
}

TEST_F(TargetValueGroupTest, ValueGroupsRestoreTheStoredChoiceAndNeverShowNothingSelected) {
  struct Case {
    const char* what;
    int type;
    int selectLimit;
    // Indexes of the options that start on; more than one is possible even with a limit of 1.
    std::vector<int> startingOn;
    std::vector<int> stored;  // empty: nothing stored
    std::vector<bool> expected;
  };
  // A stored 1 means on. If no child ends up on, the first one that starts on is chosen, and
  // failing that the first child: stored 0, 0, 0 with options 1 and 2 starting on gives option 1.
  // In the last case 1, 5, 1 gives on, off, on, although option 1 starts on.
  const std::vector<Case> cases = {
      {"nothing stored, none starts on", 0, 1, {}, {}, {true, false, false}},
      {"nothing stored, the scene's choice stands", 0, 1, {2}, {}, {false, false, true}},
      {"all 0, the first start-on child", 0, 1, {1, 2}, {0, 0, 0}, {false, true, false}},
      {"all 0, none starts on", 0, 1, {}, {0, 0, 0}, {true, false, false}},
      {"the stored choice beats the scene's", 1, 1, {0}, {0, 0, 1}, {false, false, true}},
      {"stored for one child only", 2, 1, {0}, {kUnset, 1, kUnset}, {false, true, false}},
      {"a value other than 1 is off", 0, 3, {1, 2}, {1, 5, 1}, {true, false, true}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A key of its own for each case keeps the values stored by earlier cases from being restored
    // here.
    const std::string key = "k" + std::to_string(n++);
    Store(key + UITargetValueGroup::Suffix(static_cast<ValueType>(c.type)), c.stored);
    GroupSetup setup{key, c.type, c.selectLimit, 0, Options(3), {}};
    for (int i : c.startingOn) setup.options[i].startsOn = true;
    UITargetValueGroup* group = Build(setup, key);
    ASSERT_NE(group, nullptr);
    Step();
    EXPECT_EQ(States(group), c.expected);
  }
}

TEST_F(TargetValueGroupTest, BooleanGroupsRestoreWithTheStartStateAsDefaultAndMayShowNothing) {
  struct Case {
    const char* what;
    int type;
    std::vector<bool> startsOn;
    std::vector<int> stored;
    std::vector<bool> expected;
  };
  // A missing key falls back to the child's own start state, but there is no fallback for the
  // group as a whole: 0, 0 leaves both options off even though both start on. Type 4 also reads 1
  // as toggle on, without inverting it.
  const std::vector<Case> cases = {
      {"nothing stored", 3, {true, false}, {}, {true, false}},
      {"all off stays off", 3, {true, true}, {0, 0}, {false, false}},
      {"1 on, other values off", 4, {false, true}, {1, 2}, {true, false}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string key = "b" + std::to_string(n++);
    Store(key + UITargetValueGroup::Suffix(static_cast<ValueType>(c.type)), c.stored);
    GroupSetup setup{key, c.type, 2, 0, {}, {}};
    for (size_t i = 0; i < c.startsOn.size(); ++i) setup.options.push_back({"Opt" + std::to_string(i), c.startsOn[i]});
    UITargetValueGroup* group = Build(setup, key);
    ASSERT_NE(group, nullptr);
    Step();
    EXPECT_EQ(States(group), c.expected);
  }
}

TEST_F(TargetValueGroupTest, RestoringNotifiesTheTogglesListenersAndRunsOncePerGroup) {
  Store("maxRound__Int", {0, 1});
  UITargetValueGroup* group = Build({"maxRound", 0, 1, 0, Options(2, 0), {}});
  ASSERT_NE(group, nullptr);
  // Building alone announces nothing; the stored choice is applied in the step that follows.
  EXPECT_TRUE(Changes(group).empty());
  Step();
  // Opt0 starts on and the stored states are 0, 1, so each toggle changes once and is logged once.
  EXPECT_EQ(Changes(group), (std::vector<std::string>{"Opt0-", "Opt1+"}));

  // Enabled again: the number is claimed again but the stored choice is not read again.
  Store("maxRound__Int", {1, 0});
  group->SetEnabled(false);
  group->SetEnabled(true);
  Step();
  // Reading the preferences again would have given on, off from the newly stored 1, 0.
  EXPECT_EQ(States(group), (std::vector<bool>{false, true}));
}

TEST_F(TargetValueGroupTest, BoolNegativeReportsTheInvertedStateAndStoresTheToggle) {
  UITargetValueGroup* negative = Build({"noGang", 4, 1, 0, Options(1, 0), {}}, "Negative");
  ASSERT_NE(negative, nullptr);
  UITargetValueGroup* positive = Build({"hasZi", 3, 1, 0, Options(1, 0), {}}, "Positive");
  ASSERT_NE(positive, nullptr);
  Step();
  // Both groups have their one toggle on, so the types alone make the difference between false and
  // true.
  EXPECT_FALSE(negative->Value());
  EXPECT_TRUE(positive->Value());
  negative->Save();
  // The inversion applies to Value() and not to storage: the toggle is on, so 1 is saved while the
  // group reports false.
  EXPECT_EQ(Preferences::GetInt("noGang__Bool_Negative0", -1), 1);
  ASSERT_TRUE(HasChildren(negative, 1));
  negative->Children()[0]->SetValue(false);
  EXPECT_TRUE(negative->Value());
}

TEST_F(TargetValueGroupTest, AGroupWithoutChildrenReportsNothing) {
  UITargetValueGroup* group = Build({"none", 4, 2, 0, {}, {}});
  ASSERT_NE(group, nullptr);
  Step();
  Step();
  group->Save();
  // Type 4 reports true for a toggle that is off, but without a child there is nothing to invert
  // and the answer stays false.
  EXPECT_FALSE(group->Value());
  EXPECT_TRUE(group->IntValue().empty());
  EXPECT_TRUE(group->FloatValue().empty());
  EXPECT_TRUE(group->StringValue().empty());
  EXPECT_EQ(group->NumberOfSelected(), 0);
  EXPECT_FALSE(group->Off());
  EXPECT_EQ(PrefsFile(), "");
}

TEST_F(TargetValueGroupTest, TheSelectLimitLocksAndUnlocksTheClickAreas) {
  GroupSetup setup{"rules", 3, 2, 0, Options(4), {}};
  UITargetValueGroup* group = Build(setup);
  ASSERT_NE(group, nullptr);
  Step();
  // One of two allowed selections is used, so the limit is not reached and all four options stay
  // clickable.
  engine::Input::Tap("Group/Opt0");
  Step();
  EXPECT_FALSE(group->Off());
  EXPECT_EQ(Clickable(group), (std::vector<bool>{true, true, true, true}));

  engine::Input::Tap("Group/Opt2");
  Step();
  EXPECT_TRUE(group->Off());
  EXPECT_EQ(States(group), (std::vector<bool>{true, false, true, false}));
  // At the limit just the unselected options are locked. The selected ones must keep taking taps,
  // as switching one off is the way back below the limit.
  EXPECT_EQ(Clickable(group), (std::vector<bool>{true, false, true, false}));
  // Opt3 is locked by now, so the tap must not select a third option.
  engine::Input::Tap("Group/Opt3");
  Step();
  EXPECT_EQ(States(group), (std::vector<bool>{true, false, true, false}));

  // Locked once per crossing: a click area switched on meanwhile stays on.
  ASSERT_TRUE(HasChildren(group, 4));
  ASSERT_NE(group->Children()[1]->gameObject()->GetComponent<engine::BoxCollider>(), nullptr);
  group->Children()[1]->gameObject()->GetComponent<engine::BoxCollider>()->SetEnabled(true);
  Step();
  EXPECT_EQ(Clickable(group), (std::vector<bool>{true, true, true, false}));

  // Going from two selected to one crosses the limit downwards, which unlocks every option, Opt3
  // included.
  engine::Input::Tap("Group/Opt2");
  Step();
  EXPECT_FALSE(group->Off());
  EXPECT_EQ(States(group), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(Clickable(group), (std::vector<bool>{true, true, true, true}));
}

TEST_F(TargetValueGroupTest, ChildrenWithoutAClickAreaAreSkippedByTheLimit) {
  GroupSetup setup{"rules", 3, 2, 0, Options(3), {}};
  // Opt2 has no BoxCollider, so locking and unlocking must get past a missing component.
  setup.options[2].collider = false;
  UITargetValueGroup* group = Build(setup);
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(HasChildren(group, 3));
  Step();
  group->Children()[0]->SetValue(true);
  group->Children()[1]->SetValue(true);
  Step();
  // The limit counts options switched on by code just as it counts taps.
  EXPECT_TRUE(group->Off());
  EXPECT_EQ(group->Children()[2]->gameObject()->GetComponent<engine::BoxCollider>(), nullptr);
  group->Children()[1]->SetValue(false);
  Step();
  EXPECT_FALSE(group->Off());
  // The third entry is true although Opt2 has no collider: an object without one is not reported
  // as blocked.
  EXPECT_EQ(Clickable(group), (std::vector<bool>{true, true, true}));
}

TEST_F(TargetValueGroupTest, ValuesKeepSelectedChildrenOnActiveObjectsInOrder) {
  GroupSetup setup{"rules", 0, 4, 0, Options(4), {}};
  UITargetValueGroup* group = Build(setup);
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(HasChildren(group, 4));
  Step();
  // The limit of 4 equals the number of options, which leaves room for three selected at once.
  for (int i : {0, 1, 3}) group->Children()[i]->SetValue(true);
  group->Children()[1]->gameObject()->SetActive(false);
  // Opt1 is on but its object is inactive, so it is left out and the values of Opt0 and Opt3
  // remain. No step is needed in between, as the lists reflect the state at the time of the call.
  EXPECT_EQ(group->IntValue(), (std::vector<int32_t>{4, 16}));
  EXPECT_EQ(group->FloatValue(), (std::vector<float>{0.5f, 3.5f}));
  EXPECT_EQ(group->StringValue(), (std::vector<std::string>{"Opt0", "Opt3"}));
  EXPECT_EQ(group->NumberOfSelected(), 2);

  // Hidden children are stored as well.
  group->Save();
  EXPECT_EQ(Preferences::GetInt("rules__Int1", -1), 1);
  EXPECT_EQ(Preferences::GetInt("rules__Int2", -1), 0);
}

TEST_F(TargetValueGroupTest, TheChildOrderDecidesWhichOptionAStoredStateRestores) {
  UITargetValueGroup* first = Build({"maxRound", 0, 1, 0, Options(3, 1), {}});
  ASSERT_NE(first, nullptr);
  Step();
  first->Save();
  EXPECT_EQ(Preferences::GetInt("maxRound__Int1", -1), 1);
  // The preferences must survive the restart. The pointer to the first group is not used after
  // this.
  Restart();

  // States are stored by position in the child list, not by option name. Position 1 held Opt1 when
  // saving and holds Opt0 now.
  UITargetValueGroup* reordered = Build({"maxRound", 0, 1, 0, Options(3, 1), {"Opt2", "Opt0", "Opt1"}});
  ASSERT_NE(reordered, nullptr);
  Step();
  ASSERT_TRUE(HasChildren(reordered, 3));
  EXPECT_EQ(reordered->Children()[1]->gameObject()->Name(), "Opt0");
  // The stored 1 at position 1 switches Opt0 on, and Opt1, which starts on at position 2, goes
  // off. IntValue 4 confirms that the choice moved to Opt0.
  EXPECT_EQ(States(reordered), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(reordered->IntValue(), (std::vector<int32_t>{4}));
}

TEST_F(TargetValueGroupTest, AnOptionFindsItsCaptionAndReadsItsStartStateBeforeStart) {
  UITargetValueGroup* group = Build({"maxRound", 0, 1, 0, Options(2, 1), {}});
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(HasChildren(group, 2));
  UITargetValue* option = group->Children()[1];
  // No step has run, so this state comes straight from the scene data.
  EXPECT_TRUE(option->Value());
  ASSERT_NE(option->Label.Get(), nullptr);
  EXPECT_EQ(option->Label->gameObject()->Name(), "Caption");
  option->SetLabel("8局");
  EXPECT_EQ(option->Label->Text(), "8局");
  EXPECT_EQ(option->Toggle(), option->gameObject()->GetComponent<engine::Toggle>());

  // A label on an inactive object is not a caption.
  GameObject* nested = engine::SceneData::Instantiate(ParseJson(R"({"name": "Nested",
      "components": [{"class": "Qemo.UITargetValue"}],
      "children": [{"name": "Hidden", "active": false, "components": [{"class": "Engine.Label"}]},
                   {"name": "Row", "children": [{"name": "Shown", "components": [{"class": "Engine.Label"}]}]}]})"),
                                                      nullptr);
  ASSERT_NE(nested, nullptr);
  ASSERT_NE(nested->GetComponent<UITargetValue>(), nullptr);
  // Hidden comes first but is inactive, so the search passes over it and goes on to Shown, two
  // levels down.
  engine::Label* caption = nested->GetComponent<UITargetValue>()->Label.Get();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->gameObject()->Name(), "Shown");

  // Without a caption anywhere, setting one does nothing.
  GameObject* bare = runtime->CreateObject("Bare");
  // This object has neither a toggle nor a label: reading gives false, and setting a value or a
  // caption has no effect instead of failing.
  auto* lone = bare->AddComponent<UITargetValue>();
  EXPECT_EQ(lone->Label.Get(), nullptr);
  lone->SetLabel("nothing");
  EXPECT_FALSE(lone->Value());
  lone->SetValue(true);
  EXPECT_FALSE(lone->Value());
  EXPECT_EQ(lone->Toggle(), nullptr);
}

}  // namespace
}  // namespace qemo
