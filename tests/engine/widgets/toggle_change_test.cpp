/*
 * Checks which toggle a change listener sees as current and when listeners are told at all.
 * ChangeListener writes down Toggle::Current() through Note, and the tests collect the notes with
 * Take, which joins them with spaces and empties the list. Listeners are attached both from scene
 * data and in code, by method name in either case.
 */
#include <string>

#include "core/json.h"
#include "engine/input/input.h"
#include "engine/resources/scene_data.h"
#include "engine/widgets/toggle.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using ToggleChangeTest = EngineTest;

// Notes which toggle is current when it hears of a change, and its value.
class ChangeListener : public Component {
 public:
  // The text name is what onChange entries and AddOnChange look up, so it must match theirs.
  static void Bind(ClassBinder<ChangeListener>& c) { c.Method("Heard", &ChangeListener::Heard); }
  void Heard() {
    Toggle* current = Toggle::Current();
    Note(current ? current->gameObject()->Name() + (current->Value() ? "=on" : "=off") : std::string("none"));
  }
};
// Registers the class under the name that the scene data below uses, both to create it and to
// refer to it.
ENGINE_CLASS(ChangeListener, Component, "Test.ToggleChange.Listener");

// Turning B on turns A off from within B's change, so Current has to become A and then go back to
// B. It is null again once the change is over.
TEST_F(ToggleChangeTest, ListenersSeeTheToggleThatChanged) {
  GameObject* window = SceneData::Instantiate(ParseJson(R"({"name": "W", "children": [
      {"name": "A", "components": [{"class": "Engine.Toggle", "fields": {"group": 3, "value": true,
          "onChange": [{"target": {"$ref": "A:Test.ToggleChange.Listener"}, "method": "Heard"}]}},
        {"class": "Test.ToggleChange.Listener"}]},
      {"name": "B", "components": [{"class": "Engine.Toggle", "fields": {"group": 3}},
        {"class": "Test.ToggleChange.Listener"}]}]})"),
                                              nullptr);
  ASSERT_NE(window, nullptr);
  GameObject* objectA = window->FindChild("A");
  GameObject* objectB = window->FindChild("B");
  ASSERT_NE(objectA, nullptr);
  ASSERT_NE(objectB, nullptr);
  Toggle* a = objectA->GetComponent<Toggle>();
  Toggle* b = objectB->GetComponent<Toggle>();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  b->AddOnChange(objectB->GetComponent<ChangeListener>(), "Heard");
  // A second entry for the same target and method would add another "B=on" to the notes.
  b->AddOnChange(objectB->GetComponent<ChangeListener>(), "Heard");  // listed once
  EXPECT_TRUE(a->StartsActive());
  EXPECT_FALSE(b->StartsActive());

  Input::Tap("W/B");
  runtime.Step(0.1);
  // A is turned off inside B's change, before B's listeners run.
  EXPECT_EQ(Take(), "A=off B=on");
  EXPECT_EQ(Toggle::Current(), nullptr);
  EXPECT_EQ(Toggle::GetActiveToggle(3), b);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(ToggleChangeTest, SetWithoutNotifyRunsNoListenerOfThatToggle) {
  GameObject* object = runtime.CreateObject("T");
  auto* toggle = object->AddComponent<Toggle>();
  toggle->AddOnChange(object->AddComponent<ChangeListener>(), "Heard");
  struct Case {
    bool value;
    bool notify;
    const char* heard;
  };
  // The rows build on each other, since one toggle is used throughout. The first turns it on
  // silently, which makes the second a real change; the third sets the same value again and so
  // tells nobody.
  const Case cases[] = {{true, false, ""}, {false, true, "T=off"}, {false, true, ""} /* no change */,
                        {true, true, "T=on"}};
  for (const Case& c : cases) {
    toggle->Set(c.value, c.notify);
    EXPECT_EQ(toggle->Value(), c.value);
    EXPECT_EQ(Take(), c.heard);
  }
  // The toggle is on by now, so this doesn't follow the current value.
  EXPECT_FALSE(toggle->StartsActive());
}

}  // namespace
}  // namespace qemo::engine::test
