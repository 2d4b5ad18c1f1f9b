/*
 * Tests how store requests for message boxes and windows travel through the one registered
 * listener to whichever window controller exists at that moment. A test adds a listener and
 * usually a controller, sends requests through the root store or the message box controller, steps
 * the runtime, and then reads the open boxes, the window copies under the controller or the log.
 * The order of these steps is itself under test: a box asked for without a controller must wait,
 * while one asked for with a controller is made inside the request. The listener registration, the
 * built-in windows and the patch slots are global state, so the fixture and several tests check or
 * restore what is left behind.
 */
#include "ui/windows/controller/ui_game_event_listener_across_scenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/messages.h"
#include "services/message_box.h"
#include "services/message_box_controller.h"
#include "store/store.h"
#include "support/types_environment.h"
#include "support/window_test_util.h"
#include "ui/windows/controller/ui_message_box.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo {

// Keeps the data every "SetWindowData" brought.
class ListenerDataProbe : public engine::Component {
 public:
  ~ListenerDataProbe() override;
  static void Bind(engine::ClassBinder<ListenerDataProbe>& c) {
    c.Method("SetWindowData", &ListenerDataProbe::SetWindowData);
  }
  // Appends instead of overwriting, so the size of the vector also shows how often a window was
  // given data; the tests expect exactly one delivery per copy.
  void SetWindowData(const engine::Argument& data) { received.push_back(data); }
  std::vector<engine::Argument> received;
};

// Registration has to happen before a test instantiates a window, because the fixture's window
// trees name this component only by the text "Test.ListenerDataProbe".
[[maybe_unused]] const testing::Environment* const TEST_TYPES = qemo::test::RegisterTypesBeforeTests([] {
  ENGINE_CLASS(ListenerDataProbe, engine::Component, "Test.ListenerDataProbe");
});
ListenerDataProbe::~ListenerDataProbe() = default;

namespace {

using engine::GameObject;

// Shared setup for the listener tests. The helpers add a listener or a controller on demand
// instead of in the constructor, because each test depends on which of the two comes first.
class ListenerTest : public test::WindowTest {
 protected:
  ListenerTest() {
    // Both windows carry the probe, so a test can read from the copy itself which data reached it.
    for (const char* name : {"TestWindow", "AlmsWindow"}) {
      engine::BuiltinResources::Add(engine::ResourceKind::Window, name, ProbedWindow(name, "Test.ListenerDataProbe"));
    }
  }
  ~ListenerTest() override {
    // Windows and patches are held outside the fixture and would carry over into the next test.
    // The handler that one test installs captures a local vector by reference, so it must not
    // outlive that test for long.
    engine::BuiltinResources::Reset();
    PatchSlots::RemoveAll();
  }

  UIGameEventListenerAcrossScenes* AddListener(const std::string& name = "Listener") {
    return runtime.CreateObject(name)->AddComponent<UIGameEventListenerAcrossScenes>();
  }
  // Returns the controller's object, not the component, since the tests look for window copies
  // among that object's children.
  GameObject* AddController() {
    GameObject* root = runtime.CreateObject("UI Root");
    GameObject* object = runtime.CreateObject("WindowController", root);
    object->AddComponent<UIWindowController>()->LoadFromResource = true;
    return object;
  }
  static std::vector<std::shared_ptr<MessageBox>> OpenRecords() {
    std::vector<std::shared_ptr<MessageBox>> records;
    // Collects the record pointers in the order of the open boxes. Comparing them with an expected
    // vector compares identity, so another record with the same text would not match.
    for (UIMessageBox* box : UIMessageBox::MessageBoxes()) records.push_back(box->CurrentData());
    return records;
  }
  // The boxes the registered listener holds back; with none registered the test fails.
  static size_t WaitingCount() {
    const UIGameEventListenerAcrossScenes* listener = UIGameEventListenerAcrossScenes::Current();
    if (!listener) {
      // An ASSERT cannot be used in a function that returns a value, so the failure is recorded by
      // hand and 0 lets the caller go on.
      ADD_FAILURE() << "no listener is registered";
      return 0;
    }
    return listener->WaitingCount();
  }
  static void Show(const std::shared_ptr<MessageBox>& box) { MessageBoxController::Instance()->Show(box); }
  static void Close(const std::shared_ptr<MessageBox>& box) { MessageBoxController::Instance()->Close(box); }
};

// Three frames without a controller leave the request waiting and no box open. One frame after the
// controller appears, the box is open and the count has dropped from 1 to 0.
TEST_F(ListenerTest, BoxRequestedBeforeAnyControllerAppearsInTheFirstFrameWithOne) {
  AddListener();
  auto box = MessageBox::Create("wait for me", nullptr);
  Show(box);
  Steps(3);
  EXPECT_TRUE(UIMessageBox::MessageBoxes().empty());
  EXPECT_EQ(WaitingCount(), 1u);

  AddController();
  runtime.Step(0.1);
  EXPECT_EQ(OpenRecords(), std::vector{box});
  EXPECT_EQ(WaitingCount(), 0u);
  Steps(3);
  EXPECT_EQ(UIMessageBox::MessageBoxes().size(), 1u);  // shown once, not once per frame
}

// No frame runs between adding the two objects and the request, so the listener must already be
// registered and the controller usable before their first step.
TEST_F(ListenerTest, WithAControllerTheBoxIsMadeWithinTheRequest) {
  AddListener();
  AddController();
  auto box = MessageBox::Create("at once", nullptr);
  Show(box);
  EXPECT_EQ(UIMessageBox::MessageBoxes().size(), 1u);  // its data follows at the end of the frame
  EXPECT_EQ(WaitingCount(), 0u);
  runtime.Step(0.1);
  EXPECT_EQ(OpenRecords(), std::vector{box});
}

TEST_F(ListenerTest, RequestDuringASceneChangeWaitsForTheNextScenesController) {
  AddListener();
  AddController();
  runtime.Step(0.1);  // the listener starts and is kept from now on
  // Takes the controller away but not the listener, which became persistent in the step before.
  // Without that step the listener would go with the scene, as a later test shows.
  runtime.ClearScene();
  auto box = MessageBox::Create("next scene", nullptr);
  Show(box);
  Steps(2);
  ASSERT_NE(UIGameEventListenerAcrossScenes::Current(), nullptr);
  EXPECT_TRUE(UIGameEventListenerAcrossScenes::Current()->gameObject()->IsPersistent());
  EXPECT_TRUE(UIMessageBox::MessageBoxes().empty());

  AddController();
  runtime.Step(0.1);
  EXPECT_EQ(OpenRecords(), std::vector{box});
}

TEST_F(ListenerTest, BoxClosedWhileWaitingNeverAppears) {
  AddListener();
  auto closed = MessageBox::Create("closed early", nullptr);
  auto kept = MessageBox::Create("still wanted", nullptr);
  Show(closed);
  Show(kept);
  Show(closed);  // asked twice: both requests go
  Steps(2);
  // Three requests are waiting here, two of them for this record. Closing it drops both, which
  // leaves a count of 1.
  Close(closed);
  EXPECT_EQ(WaitingCount(), 1u);

  AddController();
  Steps(3);
  EXPECT_EQ(OpenRecords(), std::vector{kept});
}

TEST_F(ListenerTest, ClosedHidesTheOpenBoxOfThatRecordOnly) {
  AddListener();
  AddController();
  auto first = MessageBox::Create("first", nullptr);
  auto second = MessageBox::Create("second", nullptr);
  Show(first);
  Show(second);
  runtime.Step(0.1);
  // No frame runs before the check: a box leaves the open list as soon as it starts to hide, not
  // when its object is gone.
  Close(first);
  EXPECT_EQ(OpenRecords(), std::vector{second});
  Close(first);  // already hiding: nothing
  EXPECT_EQ(OpenRecords(), std::vector{second});
}

TEST_F(ListenerTest, ContextThatIsNoMessageBoxIsPassedOnAsNone) {
  std::vector<ScriptValue> shown;
  // Records the first argument of each call, which is the record the listener passes on.
  PatchSlots::Install("UIMessageBox.ShowMessageBox", [&](const ScriptValue&, std::vector<ScriptValue>& args) {
    shown.push_back(args.at(0));
    return ScriptValue();
  });
  AddListener();
  AddController();
  const std::vector<Context> contexts{Context("a text"), Context(MakeObject({{"Message", "x"}})), Context()};
  // Sent to the store directly, because the Show helper accepts only message box records. A text,
  // a JSON object and an empty context must each still lead to one call, with a null record.
  for (const Context& context : contexts) Store::Root()->Do("messageBox.showed", context);
  ASSERT_EQ(shown.size(), contexts.size());
  for (const ScriptValue& argument : shown) EXPECT_EQ(FromScript<std::shared_ptr<MessageBox>>(argument), nullptr);
}

TEST_F(ListenerTest, WindowShowPassesTheContextObjectOrNoneAndWindowHideHidesIt) {
  AddListener();
  GameObject* controller = AddController();
  struct Case {
    const char* request;
    const char* data;  // written back as JSON; "" for none
  };
  // A missing "context" and an explicit null count as the same thing: the window opens in both
  // cases, without usable data.
  const Case cases[] = {
      {R"({"name": "TestWindow", "context": {"a": 1}})", R"({"a":1})"},
      {R"({"name": "TestWindow"})", ""},
      {R"({"name": "TestWindow", "context": null})", ""},
  };
  for (const Case& c : cases) {
    Store::Root()->Do("window.show", ParseJson(c.request));
    runtime.Step(0.1);
    std::vector<GameObject*> copies = CopiesOf(controller, "TestWindow");
    ASSERT_EQ(copies.size(), 1u) << c.request;
    auto* probe = copies[0]->GetComponent<ListenerDataProbe>();
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(copies[0]->GetComponent<UIWindow>(), nullptr);
    ASSERT_EQ(probe->received.size(), 1u) << c.request;
    const engine::Argument& data = probe->received[0];
    // An empty expected string marks the cases without data. Those accept either no argument or a
    // JSON null.
    if (*c.data) {
      ASSERT_NE(data.Json(), nullptr) << c.request;
      EXPECT_EQ(WriteJson(*data.Json()), c.data);
    } else {
      EXPECT_TRUE(data.IsNone() || (data.Json() && data.Json()->IsNull())) << c.request;
    }
    EXPECT_EQ(copies[0]->GetComponent<UIWindow>()->CurrentWindowState(), UIWindowState::Show);

    // The state changes within the request, but the copy goes some frames later. It must be gone
    // before the next case, which expects exactly one copy.
    Store::Root()->Do("window.hide", ParseJson(R"({"name": "TestWindow"})"));
    EXPECT_EQ(copies[0]->GetComponent<UIWindow>()->CurrentWindowState(), UIWindowState::Hide);
    Steps(5);
    EXPECT_TRUE(CopiesOf(controller, "TestWindow").empty()) << c.request;
  }
}

// A plain text and a number are both refused, even though the text is the name of a real window.
// Each request logs one warning that contains its own name.
TEST_F(ListenerTest, WindowRequestsWithoutAnObjectAreLoggedAndIgnored) {
  AddListener();
  GameObject* controller = AddController();
  Store::Root()->Do("window.show", "TestWindow");
  Store::Root()->Do("window.hide", JsonValue(3));
  runtime.Step(0.1);
  EXPECT_TRUE(CopiesOf(controller, "TestWindow").empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "window.show"), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "window.hide"), 1u);
}

TEST_F(ListenerTest, AlmsTagAlreadyTrueOpensTheAlmsWindowWithItsConfigAndFalseHidesIt) {
  GameObject* controller = AddController();
  // Config and tag are set before the listener exists, so the window can open only if the listener
  // looks at the present value of the tag and does not just wait for a change.
  Store::Root()->Set("resource.alms.config", MakeObject({{"times", 3}}));
  Store::Root()->Set("resource.alms.tag", true);
  AddListener();
  runtime.Step(0.1);
  std::vector<GameObject*> copies = CopiesOf(controller, "AlmsWindow");
  ASSERT_EQ(copies.size(), 1u);
  ASSERT_NE(copies[0]->GetComponent<ListenerDataProbe>(), nullptr);
  ASSERT_NE(copies[0]->GetComponent<UIWindow>(), nullptr);
  const auto& received = copies[0]->GetComponent<ListenerDataProbe>()->received;
  ASSERT_EQ(received.size(), 1u);
  ASSERT_NE(received[0].Json(), nullptr);
  EXPECT_EQ(WriteJson(*received[0].Json()), R"({"times":3})");

  Store::Root()->Set("resource.alms.tag", true);  // unchanged: no second window
  Store::Root()->Set("resource.alms.tag", false);
  EXPECT_EQ(copies[0]->GetComponent<UIWindow>()->CurrentWindowState(), UIWindowState::Hide);
  Steps(5);
  EXPECT_TRUE(CopiesOf(controller, "AlmsWindow").empty());

  // A text is not taken as true: no window opens, and one warning names the path.
  Store::Root()->Set("resource.alms.tag", "yes");
  runtime.Step(0.1);
  EXPECT_TRUE(CopiesOf(controller, "AlmsWindow").empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "resource.alms.tag"), 1u);
}

TEST_F(ListenerTest, AMissingAlmsTagDoesNothing) {
  GameObject* controller = AddController();
  AddListener();
  runtime.Step(0.1);
  EXPECT_TRUE(controller->Children().empty());
}

TEST_F(ListenerTest, ALaterListenerDestroysItselfAndTheFirstKeepsEveryRegistration) {
  UIGameEventListenerAcrossScenes* first = AddListener("First");
  GameObject* controller = AddController();
  runtime.Step(0.1);
  // The second listener is already marked destroyed when AddComponent returns. This is read before
  // the next step, and the pointer is not used after it.
  GameObject* second = AddListener("Second")->gameObject();
  EXPECT_TRUE(second->IsDestroyed());
  runtime.Step(0.1);
  EXPECT_EQ(UIGameEventListenerAcrossScenes::Current(), first);

  Store::Root()->Do("window.show", ParseJson(R"({"name": "TestWindow"})"));
  EXPECT_EQ(CopiesOf(controller, "TestWindow").size(), 1u);  // one listener, one copy

  // Disabling the registered one frees the slot for the next.
  first->SetEnabled(false);
  EXPECT_EQ(UIGameEventListenerAcrossScenes::Current(), nullptr);
  // The result of Do tells whether anything answered the request: false while no listener is
  // registered, true again once the third has taken the slot.
  EXPECT_FALSE(Store::Root()->Do("window.show", ParseJson(R"({"name": "TestWindow"})")));
  UIGameEventListenerAcrossScenes* third = AddListener("Third");
  EXPECT_FALSE(third->gameObject()->IsDestroyed());
  EXPECT_EQ(UIGameEventListenerAcrossScenes::Current(), third);
  EXPECT_TRUE(Store::Root()->Do("window.show", ParseJson(R"({"name": "TestWindow"})")));
}

TEST_F(ListenerTest, AListenerDestroyedWithItsSceneLeavesNoRegistrationBehind) {
  // Destroyed before its first frame, when it would have been kept across scenes.
  AddListener("Gone");
  ASSERT_NE(UIGameEventListenerAcrossScenes::Current(), nullptr);
  runtime.ClearScene();
  runtime.Step(0.1);
  // Both kinds of request go unanswered, so neither the window nor the message box registration
  // outlived the object. The next listener can then register and does not destroy itself as a
  // latecomer.
  EXPECT_FALSE(Store::Root()->Do("window.show", ParseJson(R"({"name": "TestWindow"})")));
  EXPECT_FALSE(Store::Root()->Do(MessageBoxController::SHOWED, Context::Of(MessageBox::Create("x", nullptr))));
  UIGameEventListenerAcrossScenes* next = AddListener("Next");
  EXPECT_EQ(UIGameEventListenerAcrossScenes::Current(), next);
}

TEST_F(ListenerTest, TestMessageBoxShowsItsFixedText) {
  AddController();
  UIGameEventListenerAcrossScenes* listener = AddListener();
  // Calls the method by its text name, so this also fails if the name is not bound on the
  // listener.
  engine::SendMessage(listener->gameObject(), "ShowATestMessageBox");
  runtime.Step(0.1);
  std::vector<std::shared_ptr<MessageBox>> records = OpenRecords();
  ASSERT_EQ(records.size(), 1u);
  ASSERT_NE(records[0], nullptr);
  EXPECT_EQ(records[0]->Message, "测试弹窗");
}

}  // namespace
}  // namespace qemo
