/*
 * Tests a message box from its record to its last frame: the choice of template, the layout of
 * text and buttons, and the ways it closes. Layout tests mostly take a bare copy of a built-in
 * template and hand it the record through SetWindowData, with no controller involved. Tests of
 * taps, automatic clicks and closing open the box through the window controller and advance a test
 * clock. These count the hide requests that reach the box's object, because a box must ask to be
 * hidden once however often it is tapped or closed.
 */
#include "ui/windows/controller/ui_message_box.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/class_registry.h"
#include "services/message_box.h"
#include "store/store.h"
#include "support/window_test_util.h"
#include "ui/windows/controller/ui_message_box_button.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/helpers/game_helper.h"

namespace qemo {
namespace {

using engine::GameObject;
using engine::Pivot;

// Counts the "HideWindow" requests that reach a box's object.
class HideCounter : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<HideCounter>& c) { c.Method("HideWindow", &HideCounter::HideWindow); }
  void HideWindow() { ++count; }
  // A count can tell one hide request from several, which the window's state alone could not.
  int count = 0;
};
ENGINE_CLASS(HideCounter, engine::Component, "Test.HideCounter");

// Fixture with a controller on "UI Root", so the boxes opened through it become children of ui.
// The clock helpers it uses, Run and In, come from the base class.
class UIMessageBoxTest : public test::MessageBoxClockTest {
 protected:
  UIMessageBoxTest() {
    ui = runtime.CreateObject("UI Root");
    ui->AddComponent<UIWindowController>()->LoadFromResource = true;
  }

  static void SetSceneId(const char* id) {
    // A null id stores a JSON null in place of the scene's context, which clears the id that an
    // earlier case in the same test may have set.
    Store::Root()->Set("navigation.sceneContexts.Main", id ? JsonValue(MakeObject({{"sceneId", id}})) : JsonValue());
  }

  // Shows the record through the window controller, to the end of the show animation.
  UIMessageBox* Open(const std::shared_ptr<MessageBox>& record) {
    // The list must grow by exactly one, otherwise null is returned and the caller's ASSERT stops
    // the test. The newest box is the last in the list. Its counter is added only after the show
    // animation, so it sees just the hides that the test itself causes.
    const size_t before = UIMessageBox::MessageBoxes().size();
    UIMessageBox::ShowMessageBox(record);
    runtime.Step(0);
    Run(0.5);
    const auto boxes = UIMessageBox::MessageBoxes();
    if (boxes.size() != before + 1) return nullptr;
    boxes.back()->gameObject()->AddComponent<HideCounter>();
    return boxes.back();
  }
  // A bare copy of a built-in template, outside any controller.
  UIMessageBox* Template(const char* name) {
    // Gives null for an unknown template name or a tree without a box on its root object, so
    // callers check the result before using it.
    std::optional<JsonValue> tree = engine::BuiltinResources::FindWindow(name);
    if (!tree) return nullptr;
    GameObject* object = engine::SceneData::Instantiate(*tree, nullptr);
    return object ? object->GetComponent<UIMessageBox>() : nullptr;
  }
  // The shown buttons; a box without its button grid fails the test and shows none.
  static std::vector<GameObject*> Buttons(UIMessageBox* box) {
    std::vector<GameObject*> active;
    if (!box->ButtonGrid()) {
      ADD_FAILURE() << "the box has no button grid";
      return active;
    }
    // The button template stays in the grid as an inactive child, so only active children count as
    // shown buttons.
    for (GameObject* child : box->ButtonGrid()->gameObject()->Children()) {
      if (child->ActiveSelf()) active.push_back(child);
    }
    return active;
  }
  // The colour tag that the box is expected to put in front of its content and signature text.
  static std::string Tag(UIMessageBox* box) { return GameHelper::ToBBCode(box->DefaultContentColor()); }

  GameObject* ui = nullptr;
};

TEST_F(UIMessageBoxTest, TheTemplateFollowsTheTypeAndTheSceneId) {
  struct Case {
    const char* sceneId;
    const char* type;
    const char* window;  // "" for none
  };
  // The scene id matters only for an empty type, where "sy" selects SyMessageBox and the other ids
  // select MessageBox. A named type wins over the scene. Types are matched by exact case, so "ANN"
  // opens nothing, just like the unknown "notice", and neither logs an error.
  const Case cases[] = {
      {nullptr, "", "MessageBox"},        {"qemo", "", "MessageBox"},      {"sy", "", "SyMessageBox"},
      {"sy", "ann", "MessageBox_ann"},    {nullptr, "ann", "MessageBox_ann"}, {"sy", "update", "MessageBox_Update"},
      {"qemo", "update", "MessageBox_Update"}, {"sy", "notice", ""},        {nullptr, "ANN", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sceneId ? c.sceneId : "none") + "/" + c.type);
    SetSceneId(c.sceneId);
    auto record = MessageBox::Create("m", nullptr);
    record->Type = c.type;
    UIMessageBox::ShowMessageBox(record);
    runtime.Step(0);
    std::vector<std::string> names;
    for (GameObject* child : ui->Children()) names.push_back(child->Name());
    if (*c.window) {
      ASSERT_EQ(names, std::vector<std::string>{c.window});
      UIMessageBox* box = ui->Child(0)->GetComponent<UIMessageBox>();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->CurrentData(), record);
      ASSERT_NE(ui->Child(0)->GetComponent<UIWindow>(), nullptr);
      EXPECT_EQ(ui->Child(0)->GetComponent<UIWindow>()->WindowName, c.window);
      EXPECT_EQ(UIMessageBox::MessageBoxes(), std::vector<UIMessageBox*>{box});
      // Clears the root for the next case, which expects either exactly one child or none. The
      // zero step completes the removal without moving the clock.
      runtime.Destroy(ui->Child(0));
      runtime.Step(0);
    } else {
      EXPECT_TRUE(names.empty());
      EXPECT_TRUE(UIMessageBox::MessageBoxes().empty());
    }
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(UIMessageBoxTest, OnlyAnAnnouncementShowsItsSignatureInTheContentColour) {
  for (const char* type : {"ann", ""}) {
    SCOPED_TRACE(type);
    UIMessageBox* box = Template(type == std::string("ann") ? "MessageBox_ann" : "MessageBox");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->DefaultContentColor(), engine::Color::White());  // the template sets it
    auto record = MessageBox::Create("Body", nullptr);
    record->Type = type;
    record->Title = "Notice";
    record->Signature = "The team";
    ASSERT_TRUE(box->SetWindowData(engine::Argument::Of(record)));
    ASSERT_NE(box->Title(), nullptr);
    ASSERT_NE(box->Content(), nullptr);
    ASSERT_NE(box->Signature(), nullptr);
    EXPECT_EQ(box->Title()->Text(), "Notice");
    EXPECT_EQ(box->Content()->Text(), Tag(box) + "Body");
    // Only the announcement case has a non-empty type. The other box gets the same signature in
    // its record but must keep that label inactive.
    const bool shown = *type != '\0';
    EXPECT_EQ(box->Signature()->gameObject()->ActiveSelf(), shown);
    if (shown) {
      EXPECT_EQ(box->Signature()->Text(), Tag(box) + "The team");
    }
  }
}

TEST_F(UIMessageBoxTest, TheContentWidthHasAMinimumAndStaysCentred) {
  struct Case {
    int32_t width;
    int expected;
  };
  // Widths below 430 are raised to it, so 300 and -20 both give 430, while 431 is kept as it is. A
  // record without a width is another case, covered by the next test.
  const Case cases[] = {{300, 430}, {800, 800}, {430, 430}, {431, 431}, {-20, 430}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    UIMessageBox* box = Template("MessageBox");
    ASSERT_NE(box, nullptr);
    engine::Label* content = box->Content();
    ASSERT_NE(content, nullptr);
    const engine::Rect before = content->LocalRect();
    auto record = MessageBox::Create("m", nullptr);
    record->Width = c.width;
    ASSERT_TRUE(box->SetWindowData(engine::Argument::Of(record)));
    EXPECT_EQ(content->Width(), c.expected);
    EXPECT_EQ(content->GetPivot(), Pivot::Left);
    const engine::Rect after = content->LocalRect();
    // The sum of both edges is twice the centre. The pivot moves to the left edge, so the label
    // has to be shifted when its width changes: centred on 0, a width of 430 spans -215 to 215 and
    // a width of 800 spans -400 to 400, and both sums are 0.
    EXPECT_FLOAT_EQ(after.left + after.right, before.left + before.right);  // same centre
  }
}

TEST_F(UIMessageBoxTest, NoWidthTakesTheDefaultWidthAndLeavesThePivot) {
  UIMessageBox* box = Template("MessageBox");
  ASSERT_NE(box, nullptr);
  engine::Label* content = box->Content();
  ASSERT_NE(content, nullptr);
  // Width and pivot are first set to values that the box would not choose. The width must then
  // become 612, while the pivot and the position must stay as they were set here.
  content->SetWidth(100);
  content->SetRawPivot(Pivot::Top);
  const engine::Vector3 position = content->gameObject()->LocalPosition();
  ASSERT_TRUE(box->SetWindowData(engine::Argument::Of(MessageBox::Create("m", nullptr))));
  EXPECT_EQ(box->DefaultWidth(), 612);
  EXPECT_EQ(content->Width(), 612);
  EXPECT_EQ(content->GetPivot(), Pivot::Top);
  EXPECT_EQ(content->gameObject()->LocalPosition(), position);
}

TEST_F(UIMessageBoxTest, AContentSizeSetsBothFontSizesAndZeroKeepsTheTemplates) {
  // Size 0 means that the record sets none, so both labels keep the font sizes of the template.
  // With 40, content and signature both change to 40.
  for (int32_t size : {0, 40}) {
    SCOPED_TRACE(size);
    UIMessageBox* box = Template("MessageBox_ann");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->Content(), nullptr);
    ASSERT_NE(box->Signature(), nullptr);
    const int contentSize = box->Content()->FontSize();
    const int signatureSize = box->Signature()->FontSize();
    auto record = MessageBox::Create("m", nullptr);
    record->ContentSize = size;
    ASSERT_TRUE(box->SetWindowData(engine::Argument::Of(record)));
    EXPECT_EQ(box->Content()->FontSize(), size ? size : contentSize);
    EXPECT_EQ(box->Signature()->FontSize(), size ? size : signatureSize);
  }
}

TEST_F(UIMessageBoxTest, ButtonsAreNamedInOrderWithTheSpriteOfTheirLevel) {
  UIMessageBox* box = Template("MessageBox");
  ASSERT_NE(box, nullptr);
  std::vector<std::shared_ptr<ButtonData>> buttons;
  // Levels -1 and 1 have sprites of their own, while the unlisted level 7 falls back to the sprite
  // of level 0.
  for (int level : {-1, 0, 1, 7}) {
    buttons.push_back(ButtonData::Create("L" + std::to_string(level), nullptr));
    buttons.back()->Level = level;
  }
  // The list becomes L-1, L0, L1, null, L7. The last button therefore has index 4 and is named
  // Btn4, although it is the fourth one shown.
  buttons.insert(buttons.begin() + 3, nullptr);  // its copy goes, its index is used up
  ASSERT_TRUE(box->SetWindowData(engine::Argument::Of(MessageBox::Create("m", buttons))));
  // Ends the frame before the children are counted, so that the copy made for the null entry is no
  // longer among them.
  runtime.Step(0);

  struct Expected {
    const char* name;
    const char* text;
    const char* sprite;
  };
  const Expected expected[] = {{"Btn0", "L-1", "Common_Button_W"},
                               {"Btn1", "L0", "Common_Button_O"},
                               {"Btn2", "L1", "Common_Button_G"},
                               {"Btn4", "L7", "Common_Button_O"}};
  const std::vector<GameObject*> shown = Buttons(box);
  ASSERT_EQ(shown.size(), 4u);
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    auto* button = shown[i]->GetComponent<UIMessageBoxButton>();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->Content(), nullptr);
    ASSERT_NE(button->Sprite(), nullptr);
    EXPECT_EQ(shown[i]->Name(), expected[i].name);
    EXPECT_EQ(button->Content()->Text(), expected[i].text);
    EXPECT_EQ(button->Sprite()->SpriteName(), expected[i].sprite);
    // Positions follow the order of the shown buttons, not the number in the name: Btn4 stands at
    // three cell widths, so the null entry leaves no gap.
    EXPECT_EQ(shown[i]->LocalPosition().x, box->ButtonGrid()->CellWidth() * static_cast<float>(i));
  }
  ASSERT_NE(box->ButtonTemplate(), nullptr);
  EXPECT_FALSE(box->ButtonTemplate()->gameObject()->ActiveSelf());
  EXPECT_EQ(box->ButtonGrid()->gameObject()->ChildCount(), 5u);  // the template and four copies
}

TEST_F(UIMessageBoxTest, DataThatIsNoRecordOrATemplateWithoutContentLaysNothingOut) {
  UIMessageBox* box = Template("MessageBox");
  ASSERT_NE(box, nullptr);
  // A valid record comes first, so the null checks below prove that bad data clears the current
  // record and does not just leave it unset.
  ASSERT_TRUE(box->SetWindowData(engine::Argument::Of(MessageBox::Create("m", nullptr))));
  for (const engine::Argument& data : {engine::Argument(), engine::Argument(JsonValue(5)),
                                       engine::Argument::Of(std::string("m")),
                                       engine::Argument::Of(std::shared_ptr<MessageBox>())}) {
    EXPECT_FALSE(box->SetWindowData(data));
    EXPECT_EQ(box->CurrentData(), nullptr);
  }

  UIMessageBox* bare = Template("MessageBox");
  ASSERT_NE(bare, nullptr);
  ASSERT_NE(bare->Title(), nullptr);
  ASSERT_NE(bare->Content(), nullptr);
  const std::string title = bare->Title()->Text();
  // Without a content label the layout must stop before it writes anything. The record is still
  // kept as the current data, but the old title stays, no button is shown and the result is false.
  runtime.Destroy(bare->Content()->gameObject());
  auto record = MessageBox::Create("m", nullptr);
  record->Title = "New";
  EXPECT_FALSE(bare->SetWindowData(engine::Argument::Of(record)));
  EXPECT_EQ(bare->CurrentData(), record);
  EXPECT_EQ(bare->Title()->Text(), title);
  EXPECT_TRUE(Buttons(bare).empty());
}

TEST_F(UIMessageBoxTest, TheOnlyOkButtonOfABoxWithoutButtonsClosesIt) {
  // The record is cancelable and has an empty button list, yet the box still offers one button to
  // answer with.
  UIMessageBox* box = Open(MessageBox::Create("m", true, {}));
  ASSERT_NE(box, nullptr);
  // The handle turns false once the object is destroyed, which a plain pointer could not show. The
  // box leaves the open list right after the tap, but its object lives until the hide animation
  // ends.
  engine::Handle<GameObject> object = box->gameObject();
  const std::vector<GameObject*> shown = Buttons(box);
  ASSERT_EQ(shown.size(), 1u);
  const auto* ok = shown[0]->GetComponent<UIMessageBoxButton>();
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(ok->Content(), nullptr);
  EXPECT_EQ(ok->Content()->Text(), "确定");
  engine::Input::Tap(shown[0]);
  runtime.Step(0);
  EXPECT_TRUE(UIMessageBox::MessageBoxes().empty());
  Run(0.3);
  EXPECT_FALSE(object);
}

// The Part's own behaviour runs the action on every tap; here a box takes one answer.
TEST_F(UIMessageBoxTest, ABoxsButtonsActOnceEvenWhenTappedAgainWhileItHides) {
  int first = 0;
  int second = 0;
  auto record = MessageBox::Create("m", std::vector{ButtonData::Create("A", [&first] { ++first; }),
                                                    ButtonData::Create("B", [&second] { ++second; })});
  UIMessageBox* box = Open(record);
  ASSERT_NE(box, nullptr);
  auto* hides = box->gameObject()->GetComponent<HideCounter>();
  engine::Handle<GameObject> object = box->gameObject();
  const std::vector<GameObject*> shown = Buttons(box);
  ASSERT_EQ(shown.size(), 2u);
  // Both taps come before the next step, so the second one arrives while the first is still being
  // handled. Only one action and one hide request may result.
  engine::Input::Tap(shown[0]);
  engine::Input::Tap(shown[0]);
  runtime.Step(0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(hides->count, 1);
  // Part of the hide has run when the next taps arrive. If they started it over, the 0.15 s that
  // follow would fall short of 0.2 s and the object would still exist. Without a restart, 0.1 +
  // 0.15 = 0.25 s have passed and it is gone.
  runtime.Step(0.1);
  engine::Input::Tap(shown[0]);
  engine::Input::Tap(shown[1]);
  runtime.Step(0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(hides->count, 1);
  runtime.Step(0.15);  // the hide (0.2 s) was not started over
  EXPECT_FALSE(object);
}

TEST_F(UIMessageBoxTest, ALobbyButtonWithoutABoxRunsItsActionOnEveryTap) {
  int count = 0;
  GameObject* object = runtime.CreateObject("Lobby Button");
  auto* button = object->AddComponent<UIMessageBoxButton>();
  // Missing button data is refused, but a missing box is allowed. With no box to close, nothing
  // limits the button to a single answer, so two clicks give a count of 2.
  EXPECT_FALSE(button->SetData(nullptr, nullptr));
  EXPECT_TRUE(button->SetData(nullptr, ButtonData::Create("x", [&count] { ++count; })));
  button->OnClick();
  button->OnClick();
  EXPECT_EQ(count, 2);
}

TEST_F(UIMessageBoxTest, HideMessageClosesTheFirstBoxOfThatRecordOnlyOnce) {
  auto record = MessageBox::Create("m", nullptr);
  // The same record is opened twice on purpose. HideMessage takes the first box in the open list
  // that shows the record, so a second call reaches the second box only because the first has
  // already left the list.
  UIMessageBox* first = Open(record);
  UIMessageBox* second = Open(record);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  auto* firstHides = first->gameObject()->GetComponent<HideCounter>();
  auto* secondHides = second->gameObject()->GetComponent<HideCounter>();

  // Records are matched by identity: this one has the same text but belongs to no open box. A null
  // record is ignored as well.
  UIMessageBox::HideMessage(MessageBox::Create("m", nullptr));  // another record
  UIMessageBox::HideMessage(nullptr);
  EXPECT_EQ(firstHides->count + secondHides->count, 0);

  UIMessageBox::HideMessage(record);
  EXPECT_EQ(firstHides->count, 1);
  EXPECT_EQ(UIMessageBox::MessageBoxes(), std::vector<UIMessageBox*>{second});
  UIMessageBox::HideMessage(record);
  EXPECT_EQ(firstHides->count, 1);
  EXPECT_EQ(secondHides->count, 1);
  UIMessageBox::HideMessage(record);  // both hiding: nothing
  // Closing the box directly obeys the same rule as HideMessage: a box that is already hiding
  // sends no second request.
  first->CloseMessageBox();
  EXPECT_EQ(firstHides->count, 1);
  EXPECT_EQ(secondHides->count, 1);
}

TEST_F(UIMessageBoxTest, AnAutomaticClickRunsTheActionAndLeavesTheBoxOpen) {
  int count = 0;
  auto button = ButtonData::Create("Auto", [&count] { ++count; });
  // The date is set before the box opens, and opening takes 0.5 s of the clock. After Run(4.3) the
  // clock stands at 4.8 s, just before the click is due. After another 0.3 s it stands at 5.1 s
  // and the action has run once.
  button->SetAutoClickDate(In(5));
  UIMessageBox* box = Open(MessageBox::Create("m", std::vector{button}));
  ASSERT_NE(box, nullptr);
  Run(4.3);
  EXPECT_EQ(count, 0);
  Run(0.3);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(UIMessageBox::MessageBoxes(), std::vector<UIMessageBox*>{box});
  // Unlike a tap, the automatic click asks for no hide, so the box is still open and its counter
  // is still 0.
  EXPECT_EQ(box->gameObject()->GetComponent<HideCounter>()->count, 0);
}

TEST_F(UIMessageBoxTest, AnAutomaticClickIsCancelledWhenItsBoxCloses) {
  int automatic = 0;
  auto autoButton = ButtonData::Create("Auto", [&automatic] { ++automatic; });
  autoButton->SetAutoClickDate(In(3));
  UIMessageBox* box = Open(MessageBox::Create("m", std::vector{ButtonData::Create("No", nullptr), autoButton}));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(Buttons(box).size(), 2u);
  // Taps the other button, which has no action of its own but still closes the box. Closing must
  // also clear the automatic date of its neighbour.
  engine::Input::Tap(Buttons(box)[0]);
  runtime.Step(0);
  EXPECT_FALSE(autoButton->AutoClickDate());
  // Opening took 0.5 s, so this brings the clock to 4.5 s, well past the 3 s at which the click
  // would have come.
  Run(4);
  EXPECT_EQ(automatic, 0);
}

TEST_F(UIMessageBoxTest, TheCancelButtonShowsForCancelableBoxesAndClosesThem) {
  // This box stays open during the whole test, so the last check can show that the cancel button
  // closed its own box and not the other one.
  UIMessageBox* plain = Open(MessageBox::Create("m", nullptr));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(plain->CancelButton(), nullptr);
  EXPECT_FALSE(plain->CancelButton()->ActiveSelf());

  UIMessageBox* box = Open(MessageBox::Create("m", true, {}));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->CancelButton(), nullptr);
  ASSERT_TRUE(box->CancelButton()->ActiveSelf());
  engine::Input::Tap(box->CancelButton());
  runtime.Step(0);
  EXPECT_EQ(box->gameObject()->GetComponent<HideCounter>()->count, 1);
  EXPECT_EQ(UIMessageBox::MessageBoxes(), std::vector<UIMessageBox*>{plain});
}

}  // namespace
}  // namespace qemo
