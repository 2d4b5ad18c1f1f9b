/*
 * Sends window requests by name and follows each one from the template lookup to a copy under the
 * controller, then to the callback, the completion event and the show that a later frame step
 * performs. Templates come from the built-in resources, or from a patched loader whose deliveries
 * the test times itself. Logic components leave notes that Take() returns and clears, so one
 * string proves both what was sent and in what order. The window list and its depths are static
 * and shared by all controllers, and a new copy enters them when it is shown, not when it is made.
 */
#include "ui/windows/controller/ui_window_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/assets_helper.h"
#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/scene_data.h"
#include "engine/resources/scene_loader.h"
#include "engine/widgets/panel.h"
#include "support/engine_test_util.h"
#include "support/window_test_util.h"
#include "ui/windows/controller/ui_window.h"

namespace qemo {
namespace {

using engine::LogLevel;
using engine::Vector3;
using engine::test::Note;

// A window's logic: notes the data and the showing it is told of.
class ControllerWindowLogic : public engine::Component {
 public:
  ~ControllerWindowLogic() override;
  // Nothing here calls these methods directly. The window reaches them by the names bound here, so
  // the strings must stay equal to the messages it sends.
  static void Bind(engine::ClassBinder<ControllerWindowLogic>& c) {
    c.Method("SetWindowData", &ControllerWindowLogic::SetWindowData)
        .Method("OnShowingWindow", &ControllerWindowLogic::OnShowingWindow)
        .Method("OnHidingWindow", &ControllerWindowLogic::OnHidingWindow);
  }
  // Writes the payload back as JSON text, so a note shows exactly what arrived: JsonValue(1) gives
  // "data:1", and a string keeps its quotes. An argument that carries no JSON gives "data:none".
  void SetWindowData(const engine::Argument& data) {
    const JsonValue* json = data.Json();
    Note("data:" + (json ? WriteJson(*json) : std::string("none")));
  }
  void OnShowingWindow() { Note("showing"); }
  void OnHidingWindow() { Note("hiding"); }
};
ControllerWindowLogic::~ControllerWindowLogic() = default;
// Templates name the component by this string, so it must match the default logic argument of
// Template() and AddTemplate().
ENGINE_CLASS(ControllerWindowLogic, engine::Component, "Qemo.Test.ControllerWindowLogic");

// Logic that moves its window elsewhere while it takes its data.
class WanderingLogic : public engine::Component {
 public:
  ~WanderingLogic() override;
  static void Bind(engine::ClassBinder<WanderingLogic>& c) {
    c.Method("SetWindowData", &WanderingLogic::SetWindowData);
  }
  // Detaches first and sets the pose afterwards, so the final local values are 5, 6, 0 and scale 2
  // whatever the change of parent did to them. The show step must then cope with a window that is
  // no longer under its controller.
  void SetWindowData(const engine::Argument&) {
    gameObject()->SetParent(nullptr);
    gameObject()->SetLocalPosition({5, 6, 0});
    gameObject()->SetLocalScale({2, 2, 2});
  }
};
WanderingLogic::~WanderingLogic() = default;
ENGINE_CLASS(WanderingLogic, engine::Component, "Qemo.Test.WanderingLogic");

// Stands in for the asset loader: keeps every request so a test reports progress and
// delivers the template when it likes.
class FakeWindowLoader {
 public:
  // One captured request. Calling finish with a template delivers it, and calling it with
  // std::nullopt reports that there is none.
  struct Load {
    std::string name;
    AssetsHelper::ProcessCallback progress;
    AssetsHelper::AssetCallback<JsonValue> finish;
  };

  FakeWindowLoader() {
    // Takes the place of the loader call and delivers nothing by itself: a request stays open
    // until the test calls its finish. The size check keeps the three reads below within the
    // argument list.
    PatchSlots::Install(kKey, [this](const ScriptValue&, std::vector<ScriptValue>& args) {
      if (args.size() == 3) {
        loads.push_back({FromScript<std::string>(args[0]), FromScript<AssetsHelper::ProcessCallback>(args[1]),
                         FromScript<AssetsHelper::AssetCallback<JsonValue>>(args[2])});
      }
      return ScriptValue();
    });
  }
  // The installed handler captures this, so it has to be gone before loads is destroyed.
  ~FakeWindowLoader() { PatchSlots::Remove(kKey); }

  // In request order, so loads[1] is the second request. A new request can move the elements, so
  // index again rather than keep a reference across a CreateWindow call.
  std::vector<Load> loads;

 private:
  static constexpr const char* kKey = "AssetsHelper.LoadWindow/3";
};

// Listens to the completion event for the whole life of a test, so a test can tell a request that
// ended without a window from one that was never taken up.
class UIWindowControllerTest : public test::WindowTest {
 protected:
  UIWindowControllerTest() {
    completedId_ = UIWindowController::AddOnCreateWindowCompleted(
        [this](const UIWindowControllerMessagePtr& message) { completed.push_back(message); });
  }
  // Both steps undo static state. The handler captures this and would write into a dead fixture,
  // and the built-in templates would still be found by the next test.
  ~UIWindowControllerTest() override {
    UIWindowController::RemoveOnCreateWindowCompleted(completedId_);
    engine::BuiltinResources::Reset();
  }

  // A controller in the scene, with a loading mask below it when asked.
  UIWindowController* MakeController(bool loadFromResource = true, bool withMask = false,
                                     const std::string& name = "WindowController") {
    // The reference names a child object and a component class, so it resolves only together with
    // the child called "Mask" built just below.
    const std::string mask = withMask ? R"(, "LoadingMask": {"$ref": "Mask:Engine.Panel"})" : "";
    const std::string children =
        withMask ? R"([{"name": "Mask", "components": [{"class": "Engine.Panel", "fields": {"depth": 0}}]}])" : "[]";
    engine::GameObject* object = engine::SceneData::Instantiate(
        ParseJson(R"({"name": ")" + name +
                  R"(", "components": [{"class": "Qemo.UIWindowController", "fields": {"LoadFromResource": )" +
                  (loadFromResource ? "true" : "false") + mask + R"(}}], "children": )" + children + "}"),
        nullptr);
    // ASSERT_NE cannot be used in a function that returns a value, so a failure is recorded here
    // and null is returned. Callers that use the pointer assert on it themselves.
    EXPECT_NE(object, nullptr);
    return object ? object->GetComponent<UIWindowController>() : nullptr;
  }
  // A window template "Template": the window fields as given, a panel at each depth and
  // the logic.
  static JsonValue Template(const std::string& fields, const std::vector<int>& depths = {0},
                            const std::string& logic = "Qemo.Test.ControllerWindowLogic") {
    return WindowWithPanels("Template", fields, depths, logic);
  }
  // The resource name and the "WindowName" inside fields are independent. CreateWindow finds the
  // template by the first, while later state requests match the second, so a test can make them
  // differ on purpose.
  static void AddTemplate(const std::string& name, const std::string& fields, const std::vector<int>& depths = {0},
                          const std::string& logic = "Qemo.Test.ControllerWindowLogic") {
    engine::BuiltinResources::Add(engine::ResourceKind::Window, name, Template(fields, depths, logic));
  }
  // The copies under a controller, in order (its mask left out).
  static std::vector<UIWindow*> Copies(UIWindowController* controller) {
    std::vector<UIWindow*> copies;
    for (engine::GameObject* child : controller->gameObject()->Children()) {
      // The mask drops out because it has no UIWindow. The destroyed check keeps a copy that is
      // already on its way out from being counted.
      if (auto* window = child->GetComponent<UIWindow>(); window && !child->IsDestroyed()) copies.push_back(window);
    }
    return copies;
  }
  // Opens a window and returns what the finished callback received (at once: for
  // built-in templates only).
  static UIWindow* Open(const std::string& name, const JsonValue& data = JsonValue(), int32_t customDepth = 0,
                        UIWindowState state = UIWindowState::Show) {
    // The callback writes to this local, so it must run before CreateWindow returns. With a loader
    // that answers later, it would write to a variable that no longer exists. The result stays
    // null when the callback is not called or is given no window.
    UIWindow* received = nullptr;
    UIWindowController::CreateWindow(name, state, data, customDepth, [&](UIWindow* window) { received = window; });
    return received;
  }

  // One entry for each time the event is raised, in order. Two controllers answering one request
  // put the same message in here twice.
  std::vector<UIWindowControllerMessagePtr> completed;

 private:
  int completedId_ = 0;
};

// Splits the request into its two halves. Copy, callback and completion event are done when
// CreateWindow returns, while data, state, depths and the window list change only in the following
// step.
TEST_F(UIWindowControllerTest, ABuiltInCopyIsReadyWhenCreateWindowReturnsAndShownAtTheEndOfTheFrame) {
  UIWindowController* controller = MakeController();
  ASSERT_NE(controller, nullptr);
  AddTemplate("ShopWindow", R"({"WindowName": "ShopWindow"})", {0, 5});
  int calls = 0;
  UIWindow* received = nullptr;
  UIWindowController::CreateWindow("ShopWindow", UIWindowState::Show, ParseJson(R"({"id": 7})"),
                                   [&](UIWindow* window) {
                                     ++calls;
                                     received = window;
                                   });
  engine::GameObject* copy = controller->gameObject()->FindChild("ShopWindow");
  ASSERT_NE(copy, nullptr);  // named exactly as asked, not as the template's root
  EXPECT_TRUE(copy->ActiveSelf());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(received, copy->GetComponent<UIWindow>());
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0]->Window.Get(), received);
  EXPECT_EQ(completed[0]->Name, "ShopWindow");
  EXPECT_EQ(log.Count(LogLevel::Log, "LoadFromResource"), 1u);
  // No data and no showing yet.
  EXPECT_EQ(Take(), "");
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->CurrentWindowState(), UIWindowState::None);
  // The copy exists but is not listed yet, so it takes no part in MaxDepth() or in the search for
  // a reusable window.
  EXPECT_EQ(UIWindowController::WindowCount(), 0);

  runtime.Step(0.02);
  // The expected text goes through the same parse and write as the note, so the comparison does
  // not depend on how the writer spaces its output.
  EXPECT_EQ(Take(), "data:" + WriteJson(ParseJson(R"({"id": 7})")) + " showing");
  EXPECT_EQ(received->CurrentWindowState(), UIWindowState::Show);
  // The depth base is 0 with no window listed, so the lowest panel moves from 0 to 1 and the other
  // keeps its distance of 5, giving 6.
  EXPECT_EQ(Depths(received), (std::vector<int>{1, 6}));
  EXPECT_EQ(UIWindowController::WindowCount(), 1);
  EXPECT_EQ(UIWindowController::MaxDepth(), 6);
}

// Reuse looks for a window that has already been shown. Before the step neither copy has been, so
// even a "Monopolize" template is copied twice.
TEST_F(UIWindowControllerTest, TwoRequestsBeforeTheFirstShowMakeTwoCopiesAndALaterOneReusesTheFirst) {
  UIWindowController* controller = MakeController();
  ASSERT_NE(controller, nullptr);
  AddTemplate("ShopWindow", R"({"WindowName": "ShopWindow", "Monopolize": true})");
  UIWindow* first = Open("ShopWindow", JsonValue(1));
  UIWindow* second = Open("ShopWindow", JsonValue(2));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  runtime.Step(0.02);
  // Each copy gets its data and its showing together, in the order of the requests, rather than
  // all data first.
  EXPECT_EQ(Take(), "data:1 showing data:2 showing");

  EXPECT_EQ(Open("ShopWindow", JsonValue(3)), first);
  EXPECT_EQ(Copies(controller).size(), 2u);
  // Still two loads after three requests, so the third was met without touching the template.
  EXPECT_EQ(log.Count(LogLevel::Log, "LoadFromResource"), 2u);
  ASSERT_EQ(completed.size(), 3u);
  // On reuse the callback receives the window, but the message's Window stays empty, since no copy
  // was made.
  EXPECT_EQ(completed[2]->Window.Get(), nullptr);
  // The reuse is a state request by name, which every copy of that name takes.
  EXPECT_EQ(Take(), "data:3 data:3");
}

// Runs the same open, hide and reopen with both values of "AutoDestroy". The kept window must come
// back as the same object without a load, and the destroyed one must be copied anew.
TEST_F(UIWindowControllerTest, AHiddenMonopolizeWindowIsReusedOnlyWhenItIsKept) {
  for (bool autoDestroy : {false, true}) {
    SCOPED_TRACE(autoDestroy);
    UIWindowController* controller = MakeController();
    ASSERT_NE(controller, nullptr);
    AddTemplate("ShopWindow", std::string(R"({"WindowName": "ShopWindow", "Monopolize": true, "AutoDestroy": )") +
                                  (autoDestroy ? "true" : "false") + "}");
    UIWindow* first = Open("ShopWindow", JsonValue("first"));
    ASSERT_NE(first, nullptr);
    // A handle reads false once its window is destroyed, where the raw pointer would dangle. It
    // decides below whether first may still be compared.
    engine::Handle<UIWindow> firstAlive(first);
    runtime.Step(0.02);
    EXPECT_TRUE(UIWindowController::SetWindowState("ShopWindow", UIWindowState::Hide));
    // Longer than the 0.25 s a hide takes by default, so the window has been either put away or
    // destroyed by now.
    Frames(0.3);
    EXPECT_EQ(static_cast<bool>(firstAlive), !autoDestroy);
    // Drops the notes and log lines of the first round, so the counts below belong to the
    // reopening alone.
    Take();
    log.Clear();

    UIWindow* again = Open("ShopWindow", JsonValue("again"));
    if (autoDestroy) {
      EXPECT_NE(again, nullptr);
      EXPECT_EQ(log.Count(LogLevel::Log, "LoadFromResource"), 1u);
      EXPECT_EQ(Take(), "");
      // A new copy needs a step before it is shown. The reused window in the other branch gets
      // data and showing inside CreateWindow itself, which is why that branch does not step.
      runtime.Step(0.02);
    } else {
      EXPECT_EQ(again, first);
      EXPECT_EQ(log.Count(LogLevel::Log, "LoadFromResource"), 0u);
    }
    EXPECT_EQ(Take(), R"(data:"again" showing)");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->CurrentWindowState(), UIWindowState::Show);
    EXPECT_EQ(Copies(controller).size(), 1u);
    // The next pass makes its own controller. If this one stayed, both would answer the request
    // and the counts would double.
    runtime.Destroy(controller->gameObject());
    runtime.Step(0.02);
  }
}

// The requested state is passed on only when a window is reused. A fresh copy is shown whatever
// state was asked for.
TEST_F(UIWindowControllerTest, CreateWindowWithHideHidesAReusableWindowButShowsANewCopyOfAnyOther) {
  UIWindowController* controller = MakeController();
  ASSERT_NE(controller, nullptr);
  AddTemplate("ShopWindow", R"({"WindowName": "ShopWindow", "Monopolize": true})");
  AddTemplate("MailWindow", R"({"WindowName": "MailWindow"})");
  UIWindow* shop = Open("ShopWindow");
  ASSERT_NE(shop, nullptr);
  runtime.Step(0.02);
  Take();
  // The reused window starts hiding before the call returns. The request's null data leaves no
  // note, so "hiding" stands alone.
  EXPECT_EQ(Open("ShopWindow", JsonValue(), 0, UIWindowState::Hide), shop);
  EXPECT_EQ(shop->CurrentWindowState(), UIWindowState::Hide);
  EXPECT_EQ(Take(), "hiding");

  UIWindow* mail = Open("MailWindow", JsonValue(), 0, UIWindowState::Hide);
  ASSERT_NE(mail, nullptr);
  runtime.Step(0.02);
  EXPECT_EQ(mail->CurrentWindowState(), UIWindowState::Show);
  // The shop copy still counts because 0.02 s have passed since its hide began, well short of the
  // 0.25 s fade.
  EXPECT_EQ(Copies(controller).size(), 2u);
}

// The return value tells whether a window took the request, so a miss must be false and leave
// other windows as they were.
TEST_F(UIWindowControllerTest, AStateRequestForANameWithoutLiveWindowsChangesNothing) {
  MakeController();
  AddTemplate("ShopWindow", R"({"WindowName": "ShopWindow"})");
  UIWindow* shop = Open("ShopWindow");
  ASSERT_NE(shop, nullptr);
  runtime.Step(0.02);
  Take();
  EXPECT_FALSE(UIWindowController::SetWindowState("MailWindow", UIWindowState::Hide));
  // Names are compared with their case, so "shopwindow" does not reach "ShopWindow".
  EXPECT_FALSE(UIWindowController::SetWindowState("shopwindow", UIWindowState::Hide));
  EXPECT_EQ(shop->CurrentWindowState(), UIWindowState::Show);
  EXPECT_EQ(Take(), "");
  EXPECT_TRUE(UIWindowController::SetWindowState("ShopWindow", UIWindowState::Hide));
}

// The first show goes straight to the new copy, so the wrong name does no harm there. Later
// requests search by "WindowName" and miss it, and so each CreateWindow call makes another copy in
// spite of "Monopolize".
TEST_F(UIWindowControllerTest, ACopyWhoseWindowNameDiffersIsShownOnceButCannotBeReachedByTheRequestedName) {
  UIWindowController* controller = MakeController();
  ASSERT_NE(controller, nullptr);
  AddTemplate("ShopWindow", R"({"WindowName": "OtherWindow", "Monopolize": true})");
  UIWindow* first = Open("ShopWindow");
  ASSERT_NE(first, nullptr);
  runtime.Step(0.02);
  EXPECT_EQ(first->CurrentWindowState(), UIWindowState::Show);
  EXPECT_FALSE(UIWindowController::SetWindowState("ShopWindow", UIWindowState::Hide));
  EXPECT_NE(Open("ShopWindow"), first);
  EXPECT_EQ(Copies(controller).size(), 2u);
}

// A custom depth above zero replaces MaxDepth() as the base, while zero and negative values fall
// back to it. The window's lowest panel lands one above the base.
TEST_F(UIWindowControllerTest, APositiveCustomDepthIsTheDepthBaseEvenBelowMaxDepth) {
  MakeController();
  AddTemplate("BaseWindow", R"({"WindowName": "BaseWindow"})", {0, 17});
  AddTemplate("DepthWindow", R"({"WindowName": "DepthWindow"})", {0});
  Open("BaseWindow");
  runtime.Step(0.02);
  // Panels at 0 and 17 were raised by 1. This 18 is the fallback base behind the expected 19 in
  // the first two cases.
  ASSERT_EQ(UIWindowController::MaxDepth(), 18);
  struct Case {
    int customDepth;
    int expected;
  };
  for (const Case c : {Case{0, 19}, Case{-3, 19}, Case{4, 5}, Case{30, 31}}) {
    SCOPED_TRACE(c.customDepth);
    UIWindow* window = Open("DepthWindow", JsonValue(), c.customDepth);
    ASSERT_NE(window, nullptr);
    runtime.Step(0.02);
    EXPECT_EQ(Depths(window), std::vector<int>{c.expected});
    // Brings MaxDepth() back to 18 for the next case. With the first window left in place at 19,
    // the case of -3 would end at 20 instead of 19.
    runtime.Destroy(window->gameObject());
    runtime.Step(0.02);
  }
}

// Plays three loads with the mask: one that ends before the fade starts, one that ends during it,
// and one that lasts until it is complete. Times count from the first unfinished report of each
// load.
TEST_F(UIWindowControllerTest, TheLoadingMaskShowsOnlyForUnfinishedReportsAndFadesInAfterHalfASecond) {
  FakeWindowLoader loader;
  UIWindowController* controller = MakeController(false, true);
  ASSERT_NE(controller, nullptr);
  engine::Panel* mask = controller->LoadingMask.Get();
  ASSERT_NE(mask, nullptr);
  EXPECT_FALSE(mask->gameObject()->ActiveSelf());  // hidden when the controller is enabled
  AddTemplate("BaseWindow", R"({"WindowName": "BaseWindow"})", {0, 17});
  AddTemplate("ShopWindow", R"({"WindowName": "ShopWindow"})");
  UIWindowController::CreateWindow("BaseWindow", UIWindowState::Show, JsonValue(), nullptr);
  ASSERT_EQ(loader.loads.size(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Log, "LoadFromAssetBundle"), 1u);
  // Shown first so that MaxDepth() is 18, which lets the mask's depth of 19 prove that it sits one
  // above the highest window.
  loader.loads[0].finish(Template(R"({"WindowName": "BaseWindow"})", {0, 17}));
  runtime.Step(0.02);
  ASSERT_EQ(UIWindowController::MaxDepth(), 18);

  // A load that ends within half a second leaves the mask at 0.01.
  UIWindowController::CreateWindow("ShopWindow", UIWindowState::Show, JsonValue(), nullptr);
  ASSERT_EQ(loader.loads.size(), 2u);
  // A report of 1 means finished, so it must not bring up the mask.
  loader.loads[1].progress(1);
  EXPECT_FALSE(mask->gameObject()->ActiveSelf());
  loader.loads[1].progress(0.2f);
  EXPECT_TRUE(mask->gameObject()->ActiveSelf());
  EXPECT_EQ(mask->Depth(), 19);
  EXPECT_FLOAT_EQ(mask->Alpha(), 0.01f);
  // Just short of the half second delay. The report that follows must not restart that delay or
  // change the alpha.
  Frames(0.45);
  loader.loads[1].progress(0.6f);  // already showing: nothing starts over
  EXPECT_FLOAT_EQ(mask->Alpha(), 0.01f);
  loader.loads[1].finish(Template(R"({"WindowName": "ShopWindow"})"));
  EXPECT_FALSE(mask->gameObject()->ActiveSelf());

  // A longer one fades it in after the delay; the next showing starts the fade over.
  UIWindowController::CreateWindow("ShopWindow", UIWindowState::Show, JsonValue(), nullptr);
  ASSERT_EQ(loader.loads.size(), 3u);
  loader.loads[2].progress(0.1f);
  // About 0.25 s into the fade, so the alpha must lie strictly between its start and its end.
  Frames(0.75);
  EXPECT_GT(mask->Alpha(), 0.01f);
  EXPECT_LT(mask->Alpha(), 1.0f);
  // A load that ends without a template has to take the mask down too, or it would stay over the
  // screen.
  loader.loads[2].finish(std::nullopt);
  EXPECT_FALSE(mask->gameObject()->ActiveSelf());
  UIWindowController::CreateWindow("ShopWindow", UIWindowState::Show, JsonValue(), nullptr);
  ASSERT_EQ(loader.loads.size(), 4u);
  loader.loads[3].progress(0.1f);
  // The previous load left the alpha part of the way up. Reading 0.01 here proves that both the
  // value and the delay began again.
  Frames(0.45);
  EXPECT_FLOAT_EQ(mask->Alpha(), 0.01f);
  // Brings the total to 1.05 s, by which time the delay and the whole fade are over.
  Frames(0.6);
  EXPECT_FLOAT_EQ(mask->Alpha(), 1.0f);
}

// A failed load still answers: the callback runs once with null and the completion event is raised
// once, so a waiting caller is not left hanging. No error is logged for it.
TEST_F(UIWindowControllerTest, AMissingTemplateEndsWithNothingAndTheCompletionEvent) {
  FakeWindowLoader loader;
  MakeController(false, true);
  int calls = 0;
  UIWindowController::CreateWindow("GhostWindow", UIWindowState::Show, JsonValue(), [&](UIWindow* window) {
    ++calls;
    EXPECT_EQ(window, nullptr);
  });
  ASSERT_EQ(loader.loads.size(), 1u);
  loader.loads[0].progress(0.5f);
  loader.loads[0].finish(std::nullopt);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completed.size(), 1u);
  // Gives a queued show the chance to run, so the count of 0 means that none was queued.
  runtime.Step(0.02);
  EXPECT_EQ(UIWindowController::WindowCount(), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Here the request is dropped outright: neither the callback nor the completion event comes, so
// callers have to use Check() if they need to know.
TEST_F(UIWindowControllerTest, WithoutAnEnabledControllerNothingHappens) {
  AddTemplate("ShopWindow", R"({"WindowName": "ShopWindow"})");
  EXPECT_FALSE(UIWindowController::Check());
  UIWindowController* controller = MakeController();
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(UIWindowController::Check());
  controller->SetEnabled(false);
  EXPECT_FALSE(UIWindowController::Check());
  int calls = 0;
  UIWindowController::CreateWindow("ShopWindow", UIWindowState::Show, JsonValue(), [&](UIWindow*) { ++calls; });
  UIWindowController::CreateWindow("", UIWindowState::Show, JsonValue(), [&](UIWindow*) { ++calls; });
  runtime.Step(0.02);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(completed.empty());
  EXPECT_TRUE(Copies(controller).empty());
  // With the controller enabled again, the empty name is the one remaining reason for the request
  // to be ignored.
  controller->SetEnabled(true);
  UIWindowController::CreateWindow("", UIWindowState::Show, JsonValue(), [&](UIWindow*) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(completed.empty());
}

// The template has no UIWindow, so the callback gets null although a copy was made. The copy is
// made active even though the template says it is not.
TEST_F(UIWindowControllerTest, ATemplateWithoutAWindowIsMadeButNeitherShownNorListed) {
  UIWindowController* controller = MakeController();
  ASSERT_NE(controller, nullptr);
  engine::BuiltinResources::Add(
      engine::ResourceKind::Window, "PlainWindow",
      ParseJson(R"({"name": "Plain", "active": false, "components": [{"class": "Qemo.Test.ControllerWindowLogic"}]})"));
  int calls = 0;
  UIWindowController::CreateWindow("PlainWindow", UIWindowState::Show, JsonValue(1), [&](UIWindow* window) {
    ++calls;
    EXPECT_EQ(window, nullptr);
  });
  EXPECT_EQ(calls, 1);
  engine::GameObject* copy = controller->gameObject()->FindChild("PlainWindow");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->ActiveSelf());
  runtime.Step(0.02);
  // The logic component is there and data was passed, yet nothing arrives, because there is no
  // window to show.
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(UIWindowController::WindowCount(), 0);
}

// The controller disappears between the request and the delivery. The late template must not be
// copied by a destroyed controller or left loose in the scene.
TEST_F(UIWindowControllerTest, AControllerGoneBeforeTheTemplateArrivesMakesNothing) {
  FakeWindowLoader loader;
  UIWindowController* controller = MakeController(false);
  ASSERT_NE(controller, nullptr);
  int calls = 0;
  UIWindowController::CreateWindow("ShopWindow", UIWindowState::Show, JsonValue(), [&](UIWindow*) { ++calls; });
  runtime.Destroy(controller->gameObject());
  runtime.Step(0.02);
  ASSERT_EQ(loader.loads.size(), 1u);
  loader.loads[0].finish(Template(R"({"WindowName": "ShopWindow"})"));
  runtime.Step(0.02);
  EXPECT_EQ(calls, 0);
  // The callback is dropped along with the controller, but the completion event still comes, once.
  EXPECT_EQ(completed.size(), 1u);
  EXPECT_EQ(runtime.Find("ShopWindow"), nullptr);
}

// Disabling the controller cancels the pending show. The copy stays where it is in state None, and
// ten times the usual step does not bring the show back.
TEST_F(UIWindowControllerTest, AControllerDisabledBeforeTheEndOfTheFrameLeavesItsCopyUnshown) {
  UIWindowController* controller = MakeController();
  ASSERT_NE(controller, nullptr);
  AddTemplate("ShopWindow", R"({"WindowName": "ShopWindow"})");
  UIWindow* window = Open("ShopWindow", JsonValue(1));
  ASSERT_NE(window, nullptr);
  controller->SetEnabled(false);
  Frames(0.2);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(window->CurrentWindowState(), UIWindowState::None);
}

// Each controller answers the request with its own copy and its own callback call, in the order
// they were created.
TEST_F(UIWindowControllerTest, TwoControllersEachMakeACopyAndTheSharedRequestNamesTheLast) {
  UIWindowController* a = MakeController(true, false, "A");
  ASSERT_NE(a, nullptr);
  UIWindowController* b = MakeController(true, false, "B");
  ASSERT_NE(b, nullptr);
  AddTemplate("ShopWindow", R"({"WindowName": "ShopWindow"})");
  std::vector<UIWindow*> received;
  UIWindowController::CreateWindow("ShopWindow", UIWindowState::Show, JsonValue(),
                                   [&](UIWindow* window) { received.push_back(window); });
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(Copies(a), std::vector<UIWindow*>{received[0]});
  EXPECT_EQ(Copies(b), std::vector<UIWindow*>{received[1]});
  ASSERT_EQ(completed.size(), 2u);
  // Both events carry the same message object. Each controller writes its copy into it, so
  // afterwards both entries name the second copy.
  EXPECT_EQ(completed[0], completed[1]);
  EXPECT_EQ(completed[0]->Window.Get(), received[1]);
}

// The show puts the window back under the controller and keeps its local pose. Keeping the world
// position instead would give x = 5 - 100 = -95.
TEST_F(UIWindowControllerTest, TheShowStepBringsAWanderingWindowBackUnderTheControllerWithItsPose) {
  UIWindowController* controller = MakeController();
  ASSERT_NE(controller, nullptr);
  controller->gameObject()->SetLocalPosition({100, 0, 0});
  AddTemplate("ShopWindow", R"({"WindowName": "ShopWindow"})", {0}, "Qemo.Test.WanderingLogic");
  UIWindow* window = Open("ShopWindow");
  ASSERT_NE(window, nullptr);
  runtime.Step(0.02);
  EXPECT_EQ(window->gameObject()->Parent(), controller->gameObject());
  EXPECT_EQ(window->gameObject()->LocalPosition(), (Vector3{5, 6, 0}));
  EXPECT_EQ(window->gameObject()->LocalScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(window->CurrentWindowState(), UIWindowState::Show);
}

// Windows of the old scene leave the list late, after the first window of the new scene has taken
// its depth.
TEST_F(UIWindowControllerTest, WindowsOfAnotherSceneAreDroppedWhenTheFirstOfTheNextIsShown) {
  engine::BuiltinResources::Add(engine::ResourceKind::Scene, "Lobby", ParseJson(R"({"roots": []})"));
  engine::BuiltinResources::Add(engine::ResourceKind::Scene, "Table", ParseJson(R"({"roots": []})"));
  ASSERT_TRUE(engine::SceneLoader::LoadScene("Lobby"));
  UIWindowController* controller = MakeController();
  ASSERT_NE(controller, nullptr);
  // Keeps the controller, and the window below it, alive through the scene change. Otherwise there
  // would be no old window left to drop.
  runtime.DontDestroyOnLoad(controller->gameObject());
  AddTemplate("ShopWindow", R"({"WindowName": "ShopWindow"})", {0, 5});
  Open("ShopWindow");
  runtime.Step(0.02);
  ASSERT_EQ(UIWindowController::MaxDepth(), 6);
  ASSERT_TRUE(engine::SceneLoader::LoadScene("Table"));
  EXPECT_EQ(UIWindowController::MaxDepth(), 6);  // kept until a window shows in the new scene
  Open("ShopWindow");
  runtime.Step(0.02);
  // The new copy was raised above the old one, which then left the list.
  EXPECT_EQ(UIWindowController::WindowCount(), 1);
  // The old top of 6 was still the base, so panels 0 and 5 became 7 and 12. Had the old window
  // left first, the result would be 1 and 6.
  EXPECT_EQ(UIWindowController::MaxDepth(), 12);
}

// Changes the handler list from inside a handler. A handler removed during a raise is not called
// any more in that raise, and one added during it waits for the next.
TEST(UIWindowEventTest, HandlersMayComeAndGoWhileItIsRaised) {
  UIWindowEvent<int> event;
  std::vector<std::string> calls;
  // Zero stands for "not added yet". The first handler captures both ids by reference, so second
  // has its real value by the time of the first raise.
  int second = 0;
  int third = 0;
  event.Add([&](int n) {
    calls.push_back("first " + std::to_string(n));
    event.Remove(second);
    if (third == 0) third = event.Add([&](int m) { calls.push_back("third " + std::to_string(m)); });
  });
  second = event.Add([&](int n) { calls.push_back("second " + std::to_string(n)); });
  event.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));
  event.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "third 2"}));
  // The first and the third handler remain. The second raise removed an id that was already gone,
  // which changed nothing, and did not add the third again.
  EXPECT_EQ(event.Count(), 2u);
}

}  // namespace
}  // namespace qemo
