/*
 * Exercises Input by queueing taps, presses, drags and keys and then stepping the runtime, which
 * is when they are delivered. Test components write down what they receive with Note, and Take
 * hands back the notes since its last call as one space-separated string, so a single comparison
 * checks both which calls arrived and their order. The InputTest fixture builds a Box whose child
 * Btn has a collider, a button with two click targets and a listener. Tests that switch parts off
 * work on copies of that box.
 */
#include <functional>
#include <string>

#include "core/json.h"
#include "engine/input/input.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/instantiate.h"
#include "engine/widgets/box_collider.h"
#include "engine/widgets/button.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/scroll_view.h"
#include "support/engine_test_util.h"
#include "support/types_environment.h"

namespace qemo::engine::test {
namespace {

// Notes the taps and calls it receives as "<object>.<what>".
class Clicker : public Component {
 public:
  // The click targets in kBox name their methods as text, so each method has to be bound under
  // that text. A name that is not found is logged as an error and not called.
  static void Bind(ClassBinder<Clicker>& c) {
    c.Method("OnClick", &Clicker::OnClick).Method("Hit", &Clicker::Hit).Method("Pressed", &Clicker::Pressed);
  }
  void OnClick() { Note(gameObject()->Name() + ".OnClick"); }
  void Hit() { Note(gameObject()->Name() + ".Hit"); }
  void Pressed() { Note(gameObject()->Name() + ".Pressed"); }
};

// Notes what a held object hears: "<object>.press", ".lift", ".drag x,y" and ".dragEnd".
class Holdee : public Component {
 public:
  static void Bind(ClassBinder<Holdee>& c) {
    c.Method("OnPress", &Holdee::OnPress).Method("OnDrag", &Holdee::OnDrag).Method("OnDragEnd", &Holdee::OnDragEnd);
  }
  // One method hears both ends of a hold: true is noted as ".press", false as ".lift".
  void OnPress(bool pressed) { Note(gameObject()->Name() + (pressed ? ".press" : ".lift")); }
  void OnDrag(Vector2 delta) {
    // The casts drop the fraction to keep the notes short: a delta of {0, 90} is noted as "0,90".
    Note(gameObject()->Name() + ".drag " + std::to_string(static_cast<int>(delta.x)) + "," +
         std::to_string(static_cast<int>(delta.y)));
  }
  void OnDragEnd() { Note(gameObject()->Name() + ".dragEnd"); }
};

// Runs before the tests because the fixture builds kBox from text that names "Test.Input.Clicker",
// so the class must be known by then.
[[maybe_unused]] const testing::Environment* const TEST_TYPES = qemo::test::RegisterTypesBeforeTests([] {
  ENGINE_CLASS(Clicker, Component, "Test.Input.Clicker");
  ENGINE_CLASS(Holdee, Component, "Test.Input.Holdee");
});

// A box whose button calls the box's Hit, then the button object's Pressed by message.
constexpr const char* kBox = R"({"name": "Box", "components": [{"class": "Test.Input.Clicker"}],
    "children": [{"name": "Btn", "components": [
        {"class": "Engine.BoxCollider"},
        {"class": "Engine.Button", "fields": {"onClick": [
            {"target": {"$ref": ":Test.Input.Clicker"}, "method": "Hit"},
            {"target": {"$ref": "Btn"}, "method": "Pressed"}]}},
        {"class": "Test.Input.Clicker"}]}]})";

class InputTest : public EngineTest {
 protected:
  // btn is looked up through box, and a box that failed to build leaves btn null instead of being
  // dereferenced.
  InputTest() : box(SceneData::Instantiate(ParseJson(kBox), nullptr)), btn(box ? box->FindChild("Btn") : nullptr) {}
  // The checks are here because GoogleTest's ASSERT macros return from the function and so cannot
  // be used in a constructor. A failure here keeps the test body from running with null pointers.
  void SetUp() override {
    ASSERT_NE(box, nullptr);
    ASSERT_NE(btn, nullptr);
  }
  // Must stay declared before btn: members are initialised in declaration order, and btn is found
  // through box.
  GameObject* box;
  GameObject* btn;
};

TEST_F(InputTest, ATapReachesOnClickAndTheClickTargetsOnceInTheNextFrame) {
  ASSERT_EQ(log.Count(LogLevel::Error), 0u);
  Input::Tap("Box/Btn");
  // A tap is only queued, so nothing is noted until the runtime steps.
  EXPECT_EQ(Take(), "");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "Btn.OnClick Box.Hit Btn.Pressed");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "");
  // A tap can name its object by pointer, by path or by bare name. Two taps queued together both
  // arrive in the same step, unlike two presses.
  Input::Tap(btn);
  Input::Tap("Btn");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "Btn.OnClick Box.Hit Btn.Pressed Btn.OnClick Box.Hit Btn.Pressed");
}

TEST_F(InputTest, TapsDoNothingWhereTheObjectTakesNoTaps) {
  struct Case {
    const char* name;
    std::function<void(GameObject* btn)> setup;
    const char* expected;
  };
  const Case cases[] = {
      {"as authored", [](GameObject*) {}, "Btn.OnClick Box.Hit Btn.Pressed"},
      {"button disabled", [](GameObject* b) { b->GetComponent<Button>()->SetIsEnabled(false); }, ""},
      {"collider off", [](GameObject* b) { b->GetComponent<BoxCollider>()->SetEnabled(false); }, ""},
      {"object inactive", [](GameObject* b) { b->SetActive(false); }, ""},
      {"parent inactive", [](GameObject* b) { b->Parent()->SetActive(false); }, ""},
      // The message still goes; the button's own targets wait for it to be enabled.
      {"button component off", [](GameObject* b) { b->GetComponent<Button>()->SetEnabled(false); }, "Btn.OnClick"},
  };
  // Each case works on its own copy of the box, so what one setup switches off does not carry over
  // to the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* copy = Instantiate(*box, nullptr);
    ASSERT_NE(copy, nullptr);
    GameObject* copyBtn = copy->FindChild("Btn");
    ASSERT_NE(copyBtn, nullptr);
    ASSERT_NE(copyBtn->GetComponent<Button>(), nullptr);
    ASSERT_NE(copyBtn->GetComponent<BoxCollider>(), nullptr);
    // Gives the new copy a frame first, and Take discards whatever was noted, so the expected text
    // covers the tap alone.
    runtime.Step(0.1);
    Take();
    c.setup(copyBtn);
    // Tapped by pointer because the original box is still in the scene and its child is also
    // called "Btn".
    Input::Tap(copyBtn);
    runtime.Step(0.1);
    EXPECT_EQ(Take(), c.expected);
    runtime.Destroy(copy);
    runtime.Step(0.1);
  }
}

TEST_F(InputTest, ACopiedButtonCallsIntoItsCopy) {
  GameObject* copy = Instantiate(*box, nullptr);
  ASSERT_NE(copy, nullptr);
  copy->SetName("Copy");
  ASSERT_NE(copy->FindChild("Btn"), nullptr);
  const Button* button = copy->FindChild("Btn")->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->OnClickTargets().size(), 2u);
  // Copying redirects references inside the copied tree: the first target becomes the copy's own
  // Clicker and the second the copy's own Btn object. If they still pointed at the original, the
  // tap below would note "Box.Hit" instead of "Copy.Hit".
  EXPECT_EQ(button->OnClickTargets()[0].target.Get(), copy->GetComponent<Clicker>());
  EXPECT_EQ(button->OnClickTargets()[1].target.Get(), copy->FindChild("Btn"));
  Input::Tap(copy->FindChild("Btn"));
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "Btn.OnClick Copy.Hit Btn.Pressed");
}

TEST_F(InputTest, AGoneTargetOrMethodIsLoggedAndTheOthersStillRun) {
  Button* button = btn->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  // These three join the two targets from kBox, and targets run in the order they were added. The
  // first two each log one error and are passed over, so the last still adds a second "Box.Hit".
  button->AddOnClick(box->GetComponent<Clicker>(), "NoSuchMethod");
  button->AddOnClick(nullptr, "Hit");
  button->AddOnClick(box->GetComponent<Clicker>(), "Hit");
  Input::Tap(btn);
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "Btn.OnClick Box.Hit Btn.Pressed Box.Hit");
  EXPECT_EQ(log.Count(LogLevel::Error, "NoSuchMethod"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "gone"), 1u);
}

TEST_F(InputTest, ABadClickTargetInDataIsLoggedAndTheRestIsBuilt) {
  GameObject* bad = SceneData::Instantiate(ParseJson(R"({"name": "Bad", "components": [
      {"class": "Engine.Button", "fields": {"onClick": [
          {"target": {"$ref": "Missing"}, "method": "Hit"}, {"target": "text", "method": "Hit"}]}}]})"),
                                           nullptr);
  ASSERT_NE(bad, nullptr);
  ASSERT_NE(bad->GetComponent<Button>(), nullptr);
  // One target refers to an object that does not exist and the other is plain text. Neither is
  // kept, and together they give a single error, while the object and its Button are still built.
  EXPECT_TRUE(bad->GetComponent<Button>()->OnClickTargets().empty());
  EXPECT_EQ(log.Count(LogLevel::Error, "onClick"), 1u);
}

TEST_F(InputTest, AnUnknownPathIsAWarning) {
  Input::Tap("Box/Nothing");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(log.Count(LogLevel::Warning, "Box/Nothing"), 1u);
}

TEST_F(InputTest, ATapOnAnObjectDestroyedBeforeItsFrameDoesNothing) {
  Input::Tap(btn);
  runtime.Destroy(box);
  // Two steps, so that a tap delivered a frame late would be noticed as well.
  runtime.Step(0.1);
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "");
}

TEST_F(InputTest, AKeyIsDownOnlyInTheFrameItIsDelivered) {
  Input::KeyPress("Escape");
  // The key is queued like a tap: not down before the step, down during the frame that delivers
  // it, and up again in the next without any release call.
  EXPECT_FALSE(Input::GetKeyDown("Escape"));
  runtime.Step(0.1);
  EXPECT_TRUE(Input::GetKeyDown("Escape"));
  EXPECT_FALSE(Input::GetKeyDown("Return"));
  runtime.Step(0.1);
  EXPECT_FALSE(Input::GetKeyDown("Escape"));
}

// Notes whether the key is down when it updates.
class KeyWatcher : public Component {
 protected:
  void Update() override { Note(Input::GetKeyDown("Escape") ? "down" : "up"); }
};

TEST_F(InputTest, ComponentsSeeTheKeyInTheirUpdate) {
  runtime.CreateObject("Watcher")->AddComponent<KeyWatcher>();
  // A frame before the key press gives the first "up", so the result shows the change in both
  // directions.
  runtime.Step(0.1);
  Input::KeyPress("Escape");
  runtime.Step(0.1);
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "up down up");
}

// Notes the mouse as a component reads it in its frame: "down x,y" or "up x,y".
class PointerWatcher : public Component {
 protected:
  void Update() override {
    // The position is read in the same Update as the button, so each note shows the two as one
    // frame sees them.
    const Vector3 p = Input::MousePosition();
    Note(std::string(Input::GetMouseButton(0) ? "down " : "up ") + std::to_string(static_cast<int>(p.x)) + "," +
         std::to_string(static_cast<int>(p.y)));
  }
};

TEST_F(InputTest, PressesAndReleasesReachTheFramesOneAtATimeInOrder) {
  runtime.CreateObject("Watcher")->AddComponent<PointerWatcher>();
  Input::Press({10, 20});
  Input::Release({10, 20});
  Input::Tap(btn);  // queued after the release: it waits with it
  Input::Press({30, 40});
  // Nothing has been delivered yet. The first frame takes only the press at 10,20. The second
  // takes the release with the tap queued behind it, and the tap is noted before the watcher's
  // Update. The third takes the press at 30,40, and the fourth finds nothing new, so the button
  // simply stays down.
  EXPECT_FALSE(Input::GetMouseButton(0));
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "down 10,20");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "Btn.OnClick Box.Hit Btn.Pressed up 10,20");
  runtime.Step(0.1);
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "down 30,40 down 30,40");
}

TEST_F(InputTest, AHoldReachesTheObjectAsPressDragsDragEndAndReleaseEachPointerChangeInItsOwnFrame) {
  // Btn now has both Clicker and Holdee, so the notes also show that a press and release sent this
  // way do not count as a click.
  btn->AddComponent<Holdee>();
  Input::PressObject("Box/Btn");
  // Drags do not wait for a frame of their own: the press, both drags and the drag end all arrive
  // in the first step, as separate calls that are not added together.
  Input::Drag(btn, {0, 90});
  Input::Drag(btn, {0, 60});
  Input::DragEnd(btn);
  Input::ReleaseObject(btn);
  Input::PressObject(btn);  // a second press waits a frame after the release
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "Btn.press Btn.drag 0,90 Btn.drag 0,60 Btn.dragEnd");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "Btn.lift");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "Btn.press");
  runtime.Step(0.1);
  EXPECT_EQ(Take(), "");
  // The pointer device is not touched: components reading it see no button down.
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, OnlyAPressNeedsAnObjectThatTakesTapsAndNothingReachesAnInactiveOne) {
  struct Case {
    const char* name;
    std::function<void(GameObject* btn)> setup;
    const char* expected;
  };
  const Case cases[] = {
      {"as authored", [](GameObject*) {}, "Btn.press Btn.dragEnd Btn.lift"},
      {"button disabled", [](GameObject* b) { b->GetComponent<Button>()->SetIsEnabled(false); },
       "Btn.dragEnd Btn.lift"},
      {"collider off", [](GameObject* b) { b->GetComponent<BoxCollider>()->SetEnabled(false); },
       "Btn.dragEnd Btn.lift"},
      {"object inactive", [](GameObject* b) { b->SetActive(false); }, ""},
  };
  // Drag end and release arrive even when the press was refused, so a listener can hear a lift
  // with no press before it. Only an inactive object hears nothing at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* copy = Instantiate(*box, nullptr);
    ASSERT_NE(copy, nullptr);
    GameObject* copyBtn = copy->FindChild("Btn");
    ASSERT_NE(copyBtn, nullptr);
    copyBtn->AddComponent<Holdee>();
    runtime.Step(0.1);
    Take();
    c.setup(copyBtn);
    Input::PressObject(copyBtn);
    Input::DragEnd(copyBtn);
    Input::ReleaseObject(copyBtn);
    // Two steps are needed because the release waits for the frame after the press.
    runtime.Step(0.1);
    runtime.Step(0.1);
    EXPECT_EQ(Take(), c.expected);
    runtime.Destroy(copy);
    runtime.Step(0.1);
  }
}

TEST_F(InputTest, ADragMovesTheScrollViewAboveAndKeepsItsClipRegionInPlace) {
  GameObject* view = runtime.CreateObject("View");
  auto* panel = view->AddComponent<Panel>();
  auto* scroll = view->AddComponent<ScrollView>();
  // The inner call makes Row under View, and Item goes under Row. The drag is therefore sent to an
  // object two levels below the ScrollView that has to move.
  GameObject* item = runtime.CreateObject("Item", runtime.CreateObject("Row", view));
  Input::Drag("View/Row/Item", {0, 30});
  Input::Drag(item, {0, 10});
  runtime.Step(0.1);
  // Both drags are applied in one frame and add up: 30 + 10 = 40. The view moves up by 40 and its
  // clip offset goes to -40, so the clip region stays where it was, at 40 - 40 = 0.
  EXPECT_EQ(scroll->ContentOffset(), (Vector2{0, 40}));
  EXPECT_EQ(view->LocalPosition(), (Vector3{0, 40, 0}));
  EXPECT_EQ(panel->ClipOffset(), (Vector2{0, -40}));
  scroll->ResetPosition();
  EXPECT_EQ(view->LocalPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(panel->ClipOffset(), (Vector2{0, 0}));
}

// Uses plain TEST, without the fixture, so that no runtime exists when the tap is made.
TEST(InputWithoutRuntimeTest, InjectingNeedsARuntime) {
  EXPECT_THROW(Input::Tap("Btn"), std::logic_error);
}

}  // namespace
}  // namespace qemo::engine::test
