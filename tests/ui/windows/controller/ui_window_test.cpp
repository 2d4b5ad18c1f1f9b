/*
 * Exercises single windows with no controller object in the scene: each is built from JSON, shown
 * on a depth base or hidden, and then carried through its animation by stepping frames. "showing"
 * and "hiding" are noted as the call starts, while "shown" and "hidden" need the animation to
 * reach its end without interruption. Showing also raises the panels above the base and puts the
 * window in the static list behind MaxDepth(), TopDepth() and WindowCount(), and hiding takes it
 * out at once, before the fade is over.
 */
#include "ui/windows/controller/ui_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/messages.h"
#include "engine/widgets/panel.h"
#include "support/engine_test_util.h"
#include "support/window_test_util.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo {
namespace {

using engine::Vector3;
using engine::test::Note;

// A window's logic: notes every message the window sends it.
class WindowLogic : public engine::Component {
 public:
  ~WindowLogic() override;
  static void Bind(engine::ClassBinder<WindowLogic>& c) {
    c.Method("SetWindowData", &WindowLogic::SetWindowData)
        .Method("OnShowingWindow", &WindowLogic::OnShowingWindow)
        .Method("OnHidingWindow", &WindowLogic::OnHidingWindow)
        .Method("OnShowWindowFinished", &WindowLogic::OnShowWindowFinished)
        .Method("OnHideWindowFinished", &WindowLogic::OnHideWindowFinished);
  }
  // Keeps the payload in the note, so a test can tell deliveries apart and see a duplicate one.
  void SetWindowData(const engine::Argument& data) {
    const JsonValue* json = data.Json();
    Note("data:" + (json ? WriteJson(*json) : std::string("none")));
  }
  void OnShowingWindow() { Note("showing"); }
  void OnHidingWindow() { Note("hiding"); }
  void OnShowWindowFinished() { Note("shown"); }
  void OnHideWindowFinished() { Note("hidden"); }
};
WindowLogic::~WindowLogic() = default;
ENGINE_CLASS(WindowLogic, engine::Component, "Qemo.Test.WindowLogic");

class UIWindowTest : public test::WindowTest {
 protected:
  // Both hooks are static, and a test sets them to lambdas that refer to its own local variables.
  // Left in place, the next window would call into a finished test.
  ~UIWindowTest() override {
    UIWindow::OnShow = nullptr;
    UIWindow::OnHide = nullptr;
  }

  // A window root "Window" with a panel at each depth and the noting logic.
  UIWindow* MakeWindow(const std::string& fields, std::vector<int> depths = {0}) {
    engine::GameObject* object =
        engine::SceneData::Instantiate(WindowWithPanels("Window", fields, depths, "Qemo.Test.WindowLogic"), nullptr);
    EXPECT_NE(object, nullptr);
    return object ? object->GetComponent<UIWindow>() : nullptr;
  }
};

// Reads each field back from the built window, then checks what the first step does with the
// panel.
TEST_F(UIWindowTest, TemplateFieldsReachTheWindowAndItsPanelIsFoundAtStart) {
  UIWindow* window = MakeWindow(R"({"WindowName": "ShopWindow", "Monopolize": true, "AutoDestroy": false,
      "ShowFromOffset": [0, -50, 0], "ShowFromScale": [0.5, 0.5, 1], "HideToOffset": [0, 100, 0],
      "HideToScale": [2, 2, 2], "Duration": 0.8, "StickTop": true})");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->WindowName, "ShopWindow");
  EXPECT_TRUE(window->Monopolize);
  EXPECT_FALSE(window->AutoDestroy);
  EXPECT_EQ(window->ShowFromOffset, (Vector3{0, -50, 0}));
  EXPECT_EQ(window->ShowFromScale, (Vector3{0.5f, 0.5f, 1}));
  EXPECT_EQ(window->HideToOffset, (Vector3{0, 100, 0}));
  EXPECT_EQ(window->HideToScale, (Vector3{2, 2, 2}));
  EXPECT_FLOAT_EQ(window->Duration, 0.8f);
  EXPECT_TRUE(window->StickTop);
  EXPECT_EQ(window->CurrentWindowState(), UIWindowState::None);

  // Placed straight in a scene, it stays invisible until shown.
  auto* panel = window->gameObject()->GetComponent<engine::Panel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Alpha(), 1.0f);
  // The panel is looked up and made transparent during this step. Until then the alpha is the
  // authored 1.
  runtime.Step(0.02);
  EXPECT_EQ(window->WindowPanel.Get(), panel);
  EXPECT_EQ(panel->Alpha(), 0.0f);
}

// A show moves and fades for the full duration and scales for half of it, while a hide uses half
// for all three. An offset or scale that would change nothing makes no tween.
TEST_F(UIWindowTest, TweensRunForTheirDurationsAndOnlyWhenThereIsSomethingToMove) {
  struct Case {
    const char* fields;
    bool show;
    float move, scale, alpha;  // durations; negative: no such tween
  };
  // Without a "Duration" field the full time is 0.5 s, hence 0.25 s for the halves. The fourth row
  // gives a hide nothing but show fields, so it fades without moving or scaling. The last row
  // doubles as a check of the halving: 2 s gives a scale of 1 s.
  const Case cases[] = {
      {R"({"ShowFromOffset": [0, -50, 0], "ShowFromScale": [0.5, 0.5, 1]})", true, 0.5f, 0.25f, 0.5f},
      {R"({})", true, -1, -1, 0.5f},
      {R"({"HideToOffset": [0, 100, 0], "HideToScale": [0, 0, 0]})", false, 0.25f, 0.25f, 0.25f},
      {R"({"ShowFromOffset": [0, -50, 0], "ShowFromScale": [0.5, 0.5, 1]})", false, -1, -1, 0.25f},
      {R"({"Duration": 2, "ShowFromOffset": [1, 0, 0], "ShowFromScale": [0, 0, 0]})", true, 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + (c.show ? " show" : " hide"));
    UIWindow* window = MakeWindow(c.fields);
    ASSERT_NE(window, nullptr);
    if (c.show) window->ShowWindow(0);
    else window->HideWindow();
    for (auto [tween, duration] : {std::pair{window->OffsetTweener(), c.move}, std::pair{window->ScaleTweener(), c.scale},
                                   std::pair{window->AlphaTweener(), c.alpha}}) {
      if (duration < 0) {
        EXPECT_EQ(tween, nullptr);
      } else {
        ASSERT_NE(tween, nullptr);
        EXPECT_FLOAT_EQ(tween->Duration(), duration);
      }
    }
    if (engine::TweenPtr scale = window->ScaleTweener()) {
      // Showing uses an ease of its own for the scale, and hiding keeps the default.
      EXPECT_EQ(scale->GetEase(), c.show ? engine::Ease::OutBack : engine::kDefaultEase);
    }
    runtime.Destroy(window->gameObject());
  }
}

// Follows one show through three moments: the start pose, the time when the scale is done but the
// move is not, and the end.
TEST_F(UIWindowTest, ShowAnimatesThePanelFromItsOffsetAndScaleIntoPlaceAndFadesItIn) {
  UIWindow* window = MakeWindow(R"({"ShowFromOffset": [0, -50, 0], "ShowFromScale": [0.5, 0.5, 1]})");
  ASSERT_NE(window, nullptr);
  engine::GameObject* object = window->gameObject();
  object->SetLocalPosition({10, 20, 0});
  window->ShowWindow(0);
  // The offset is subtracted from the resting place: 20 - (-50) = 70. The window then travels back
  // to 20.
  EXPECT_EQ(object->LocalPosition(), (Vector3{10, 70, 0}));
  EXPECT_EQ(object->LocalScale(), (Vector3{0.5f, 0.5f, 1}));
  ASSERT_NE(window->WindowPanel.Get(), nullptr);
  EXPECT_EQ(window->WindowPanel->Alpha(), 0.0f);
  EXPECT_EQ(Take(), "showing");
  // Past the 0.25 s scale but short of the 0.5 s move and fade, so the scale is at rest while
  // "shown" has not come yet.
  Frames(0.3);
  EXPECT_GT(window->WindowPanel->Alpha(), 0.0f);
  EXPECT_EQ(object->LocalScale(), (Vector3{1, 1, 1}));
  EXPECT_EQ(Take(), "");
  Frames(0.3);
  EXPECT_EQ(object->LocalPosition(), (Vector3{10, 20, 0}));
  EXPECT_EQ(window->WindowPanel->Alpha(), 1.0f);
  EXPECT_EQ(Take(), "shown");
}

// The amount added is base + 1 minus the lowest panel depth, and never less than 0. All panels get
// the same amount, so their distances stay as authored.
TEST_F(UIWindowTest, DepthsRiseJustAboveTheBase) {
  struct Case {
    std::vector<int> depths;
    int base;
    std::vector<int> expected;
    int addDepth, panelMaxDepth;
  };
  // With base 12 and lowest 0, 13 is added. With lowest 20 the sum is 12 + 1 - 20 = -7, so nothing
  // is added. In the last row the lowest panel is the second one, and 1 + 1 - 1 = 1 is added to
  // both.
  const Case cases[] = {
      {{0, 5}, 12, {13, 18}, 13, 18},
      {{0, 5}, 0, {1, 6}, 1, 6},
      {{20, 25}, 12, {20, 25}, 0, 25},
      {{3, 1}, 1, {4, 2}, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    UIWindow* window = MakeWindow(R"({"WindowName": "DepthWindow"})", c.depths);
    ASSERT_NE(window, nullptr);
    window->ShowWindow(c.base);
    EXPECT_EQ(Depths(window), c.expected);
    EXPECT_EQ(window->AddDepth, c.addDepth);
    EXPECT_EQ(window->PanelMaxDepth, c.panelMaxDepth);
    runtime.Destroy(window->gameObject());
    runtime.Step(0.02);
  }
}

// Windows marked "StickTop" ignore the base they are given. The first starts at 5000 and the next
// goes one above the highest of them, 5002 + 1 = 5003.
TEST_F(UIWindowTest, StickTopWindowsStackInTheirOwnBand) {
  UIWindow* plain = MakeWindow(R"({"WindowName": "PlainWindow"})", {0, 40});
  ASSERT_NE(plain, nullptr);
  plain->ShowWindow(0);
  UIWindow* first = MakeWindow(R"({"WindowName": "TopWindow", "StickTop": true})", {0, 2});
  ASSERT_NE(first, nullptr);
  first->ShowWindow(UIWindowController::MaxDepth());
  EXPECT_EQ(Depths(first), (std::vector<int>{5000, 5002}));
  UIWindow* second = MakeWindow(R"({"WindowName": "OtherTopWindow", "StickTop": true})", {0, 1});
  ASSERT_NE(second, nullptr);
  second->ShowWindow(UIWindowController::MaxDepth());
  EXPECT_EQ(Depths(second), (std::vector<int>{5003, 5004}));
  EXPECT_EQ(UIWindowController::TopDepth(), 5004);
  // The high band is left out of MaxDepth(), so a plain window opened later still lands at 42 and
  // not above 5004.
  EXPECT_EQ(UIWindowController::MaxDepth(), 41);
}

// The window is already in the list, so its own top of 18 is the base. Its lowest panel goes from
// 13 to 19, which adds 6 to both.
TEST_F(UIWindowTest, ShowingAShownWindowAgainRaisesItAboveItsOwnTop) {
  UIWindow* window = MakeWindow(R"({"WindowName": "ShopWindow"})", {0, 5});
  ASSERT_NE(window, nullptr);
  window->ShowWindow(12);
  EXPECT_EQ(Take(), "showing");
  window->ShowWindow(UIWindowController::MaxDepth());
  EXPECT_EQ(Depths(window), (std::vector<int>{19, 24}));
  EXPECT_EQ(window->PanelMaxDepth, 24);
  EXPECT_EQ(Take(), "");  // no second "OnShowingWindow"

  // A stick-top window shown again counts with its own top too.
  UIWindow* top = MakeWindow(R"({"WindowName": "TopWindow", "StickTop": true})", {0, 2});
  ASSERT_NE(top, nullptr);
  top->ShowWindow(0);
  top->ShowWindow(0);
  // The first show gave 5000 and 5002. The second counts from 5002, so the window moves up by 3
  // although nothing else is in the band.
  EXPECT_EQ(Depths(top), (std::vector<int>{5003, 5005}));
}

// Uses the default "AutoDestroy", under which the end of the fade destroys the window.
TEST_F(UIWindowTest, HidingFadesOutThenDestroysTheWindow) {
  UIWindow* window = MakeWindow(R"({"WindowName": "ShopWindow"})", {0, 5});
  ASSERT_NE(window, nullptr);
  engine::Handle<UIWindow> alive(window);
  window->ShowWindow(12);
  Frames(0.6);
  EXPECT_EQ(Take(), "showing shown");
  window->HideWindow();
  EXPECT_EQ(window->CurrentWindowState(), UIWindowState::Hide);
  // The depth is given up when the hide starts, so a window opened during the fade does not stack
  // above one that is leaving.
  EXPECT_EQ(window->PanelMaxDepth, 0);
  EXPECT_EQ(UIWindowController::MaxDepth(), 0);
  EXPECT_EQ(Take(), "hiding");
  window->HideWindow();  // starts over, without a second "OnHidingWindow"
  EXPECT_EQ(Take(), "");
  // Longer than the 0.25 s fade, counted from the second HideWindow() call.
  Frames(0.3);
  EXPECT_EQ(Take(), "hidden");
  EXPECT_FALSE(alive);
  EXPECT_EQ(UIWindowController::WindowCount(), 0);
}

// Reversing an animation must drop the end step of the one it replaces. A leftover hide completion
// would put the window away while it is being shown.
TEST_F(UIWindowTest, InterruptedAnimationsSkipTheirCompletion) {
  UIWindow* window = MakeWindow(R"({"WindowName": "ShopWindow", "AutoDestroy": false})", {0, 5});
  ASSERT_NE(window, nullptr);
  window->ShowWindow(12);
  Frames(0.2);
  window->HideWindow();  // the show never finishes
  Frames(0.1);
  // The hiding window no longer counts, so the base is 0. Its panels still stand at 13 and 18,
  // already above that, and nothing is added.
  window->ShowWindow(UIWindowController::MaxDepth());  // nor does the hide
  Frames(0.6);
  EXPECT_EQ(Take(), "showing hiding showing shown");
  EXPECT_TRUE(window->gameObject()->ActiveSelf());
  // The depth added by the first show was not taken back before the second added more.
  EXPECT_EQ(Depths(window), (std::vector<int>{13, 18}));
}

// Runs the full cycle three times to catch errors that add up, in pose, depths or subscriptions.
TEST_F(UIWindowTest, AKeptWindowComesBackToItsAuthoredPoseAfterEachCycle) {
  int shows = 0;
  int hides = 0;
  UIWindow::OnShow = [&] { ++shows; };
  UIWindow::OnHide = [&] { ++hides; };
  UIWindow* window = MakeWindow(R"({"WindowName": "KeptWindow", "AutoDestroy": false,
      "ShowFromOffset": [0, -30, 0], "HideToOffset": [0, 100, 0], "HideToScale": [0.5, 0.5, 0.5]})",
                                {0, 5});
  ASSERT_NE(window, nullptr);
  engine::GameObject* object = window->gameObject();
  // Set after the window is built and before it is first shown. This is the pose that each show
  // must come back to.
  object->SetLocalPosition({0, 40, 0});
  // The hook follows the object becoming active, so building the window counts as one although it
  // has not been shown.
  EXPECT_EQ(shows, 1);
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    // From the second cycle on the object is inactive here. The request still reaches it, so its
    // subscription outlasts being put away.
    EXPECT_TRUE(UIWindowController::SetWindowState("KeptWindow", UIWindowState::Show, JsonValue(cycle)));
    Frames(0.6);
    // The previous hide ended at y = -60. Coming to rest at 40 proves that the authored pose is
    // remembered and not read from wherever the object happens to be.
    EXPECT_EQ(object->LocalPosition(), (Vector3{0, 40, 0}));
    EXPECT_EQ(object->LocalScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(Depths(window), (std::vector<int>{1, 6}));
    // One subscription: the data arrives once per request.
    EXPECT_EQ(Take(), "data:" + std::to_string(cycle) + " showing shown");

    EXPECT_TRUE(UIWindowController::SetWindowState("KeptWindow", UIWindowState::Hide));
    Frames(0.3);
    EXPECT_EQ(Take(), "hiding hidden");
    EXPECT_FALSE(object->ActiveSelf());
    // The hide offset is subtracted like the show offset: 40 - 100 = -60.
    EXPECT_EQ(object->LocalPosition(), (Vector3{0, -60, 0}));
    EXPECT_EQ(object->LocalScale(), (Vector3{0.5f, 0.5f, 0.5f}));
    // Lowered back by what the show added.
    EXPECT_EQ(Depths(window), (std::vector<int>{0, 5}));
    EXPECT_EQ(UIWindowController::WindowCount(), 0);
  }
  // One from building the window and one for each reactivation in the second and third cycles. The
  // first show finds the object already active. The three hides each deactivate it.
  EXPECT_EQ(shows, 3);
  EXPECT_EQ(hides, 3);
}

// HideWindow can also be reached by its name, at once through a message or later through a delayed
// call.
TEST_F(UIWindowTest, TheHideWindowMessageAndADelayedCallByNameHideIt) {
  UIWindow* messaged = MakeWindow(R"({"WindowName": "AWindow"})");
  ASSERT_NE(messaged, nullptr);
  UIWindow* delayed = MakeWindow(R"({"WindowName": "BWindow"})");
  ASSERT_NE(delayed, nullptr);
  engine::Handle<UIWindow> messagedAlive(messaged);
  engine::Handle<UIWindow> delayedAlive(delayed);
  messaged->ShowWindow(0);
  delayed->ShowWindow(0);
  engine::SendMessage(messaged->gameObject(), "HideWindow");
  engine::Invoke(delayed, "HideWindow", 2);
  EXPECT_EQ(messaged->CurrentWindowState(), UIWindowState::Hide);
  // Enough for the first window's 0.25 s fade, but short of the 2 s delay of the other.
  Frames(0.5);
  EXPECT_FALSE(messagedAlive);
  EXPECT_EQ(delayed->CurrentWindowState(), UIWindowState::Show);
  // Brings the total to 2.5 s, past the 2 s delay and the 0.25 s fade that follows it.
  Frames(2);
  EXPECT_FALSE(delayedAlive);
}

// Without a panel of its own the window has no fade, and the end step hangs on that fade. So no
// "shown" or "hidden" comes, and the hidden window is neither destroyed nor deactivated.
TEST_F(UIWindowTest, WithoutAPanelDepthsAreStillAssignedButNothingAnimates) {
  UIWindow* window = MakeWindow(R"({"WindowName": "BareWindow"})", {});
  ASSERT_NE(window, nullptr);
  engine::GameObject* inactive = runtime.CreateObject("Hidden", window->gameObject());
  inactive->AddComponent<engine::Panel>()->SetDepth(3);
  // Panels on inactive children must be raised as well. This one goes from 3 to 11, one above the
  // base of 10.
  inactive->SetActive(false);
  window->ShowWindow(10);
  EXPECT_EQ(window->WindowPanel.Get(), nullptr);
  EXPECT_EQ(window->AlphaTweener(), nullptr);
  EXPECT_EQ(Depths(window), (std::vector<int>{11}));
  EXPECT_EQ(UIWindowController::WindowCount(), 1);
  window->HideWindow();
  Frames(1);
  EXPECT_EQ(Take(), "showing hiding");
  EXPECT_TRUE(window->gameObject()->ActiveSelf());
  EXPECT_EQ(window->CurrentWindowState(), UIWindowState::Hide);
}

// Destroying the window in the middle of its fade must stop the animation, drop its "hidden"
// message and end its subscription, so the later request by name finds nobody.
TEST_F(UIWindowTest, AWindowDestroyedWhileHidingFinishesNothing) {
  UIWindow* window = MakeWindow(R"({"WindowName": "ShopWindow"})");
  ASSERT_NE(window, nullptr);
  window->ShowWindow(0);
  window->HideWindow();
  Take();
  runtime.Destroy(window->gameObject());
  Frames(0.5);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(UIWindowController::WindowCount(), 0);
  EXPECT_FALSE(UIWindowController::SetWindowState("ShopWindow", UIWindowState::Show));
}

// Calls the handler directly to look at the request itself. Another name or a null request changes
// nothing, and IsDone stays false so that the sender can see that nobody took it.
TEST_F(UIWindowTest, AStateRequestForAnotherNameIsLeftAlone) {
  UIWindow* window = MakeWindow(R"({"WindowName": "ShopWindow"})");
  ASSERT_NE(window, nullptr);
  auto request = std::make_shared<UIWindowMessage>();
  request->State = UIWindowState::Show;
  request->Name = "MailWindow";
  window->UIWindowController_OnSetWindowState(request);
  window->UIWindowController_OnSetWindowState(nullptr);
  EXPECT_FALSE(request->IsDone);
  EXPECT_EQ(window->CurrentWindowState(), UIWindowState::None);
  request->Name = "ShopWindow";
  // A matching name is enough to mark the request done, even when the state None asks for no
  // change.
  request->State = UIWindowState::None;
  window->UIWindowController_OnSetWindowState(request);
  EXPECT_TRUE(request->IsDone);
  EXPECT_EQ(window->CurrentWindowState(), UIWindowState::None);
  // A window without a name takes no requests at all.
  MakeWindow(R"({})");
  // An empty request name equals the window's empty name, yet it must not count as a match.
  EXPECT_FALSE(UIWindowController::SetWindowState("", UIWindowState::Show));
}

}  // namespace
}  // namespace qemo
