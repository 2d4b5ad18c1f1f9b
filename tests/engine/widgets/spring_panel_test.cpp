/*
 * Checks the widgets that move or measure a panel's view: the spring that glides it to a target,
 * the scroll bar that shows its place, and the anchor that pins an object to a screen edge. Each
 * test builds its objects by hand and drives them with runtime.Step, except the scroll bar test,
 * where MoveRelative updates the bar at once.
 */
#include <cmath>

#include "engine/runtime/screen.h"
#include "engine/widgets/anchor.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/scroll_bar.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/spring_panel.h"
#include "engine/widgets/ui_root.h"
#include "engine/widgets/widget.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using SpringPanelTest = EngineTest;

TEST_F(SpringPanelTest, ConvergesOnRealTimeKeepingTheClipRegionInPlace) {
  GameObject* view = runtime.CreateObject("View");
  auto* panel = view->AddComponent<Panel>();
  view->AddComponent<ScrollView>();
  int finished = 0;
  SpringPanel* spring = SpringPanel::Begin(view, {0, 100, 0}, 8);
  ASSERT_NE(spring, nullptr);
  spring->onFinished = [&] { ++finished; };
  // Stops game time, so any movement below must come from real time.
  runtime.SetTimeScale(0);

  runtime.Step(0.1);
  // exp(-8 * 0.1) of the way is left
  EXPECT_NEAR(view->LocalPosition().y, 100 * (1 - std::exp(-0.8)), 1e-3);
  float last = view->LocalPosition().y;
  // The cap of 30 frames keeps a spring that never ends from hanging the test. The spring must
  // snap to its target before the steps get too small to change a float near 100, or the strict
  // comparison fails.
  for (int frame = 0; frame < 30 && finished == 0; ++frame) {
    runtime.Step(0.1);
    EXPECT_GT(view->LocalPosition().y, last);  // always on towards the target
    last = view->LocalPosition().y;
  }
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(view->LocalPosition(), (Vector3{0, 100, 0}));
  // The clip offset moves against the object: 100 up and 100 back leaves the region where it was.
  EXPECT_FLOAT_EQ(panel->ClipOffset().y, -100);
  EXPECT_FALSE(spring->Enabled());
  runtime.Step(0.1);
  EXPECT_EQ(finished, 1);

  // Begin again reuses the spring.
  EXPECT_EQ(SpringPanel::Begin(view, {0, 0, 0}, 8), spring);
  EXPECT_TRUE(spring->Enabled());
  EXPECT_EQ(SpringPanel::Begin(nullptr, {}, 8), nullptr);
}

TEST_F(SpringPanelTest, ScrollBarsShowWhereTheClipRegionIs) {
  GameObject* view = runtime.CreateObject("View");
  auto* panel = view->AddComponent<Panel>();
  panel->SetClipRegion({0, 0, 100, 100});
  auto* scroll = view->AddComponent<ScrollView>();
  auto* bar = runtime.CreateObject("Bar")->AddComponent<ScrollBar>();
  scroll->SetVerticalScrollBar(bar);
  GameObject* content = runtime.CreateObject("Content", view);
  auto* list = content->AddComponent<Widget>();
  list->SetWidth(100);
  list->SetHeight(400);
  list->SetRawPivot(Pivot::Top);
  content->SetLocalPosition({0, 50, 0});  // top edge at the top of the region

  scroll->UpdateScrollbars(true);
  // The size is the visible share, 100 of 400. The value runs over the 300 left to scroll, so 150
  // gives 0.5, and going past the end is held at 1.
  EXPECT_FLOAT_EQ(bar->BarSize(), 0.25f);
  EXPECT_FLOAT_EQ(bar->Value(), 0);
  scroll->MoveRelative({0, 150});  // half of the 300 it can scroll
  EXPECT_FLOAT_EQ(bar->Value(), 0.5f);
  scroll->MoveRelative({0, 1000});
  EXPECT_FLOAT_EQ(bar->Value(), 1);
}

TEST_F(SpringPanelTest, RunOnceAnchorPlacesItsObjectWhenEnabledAgain) {
  GameObject* root = runtime.CreateObject("UI Root");
  root->AddComponent<UIRoot>();  // fits height: 720 design units high
  GameObject* corner = runtime.CreateObject("Corner", root);
  auto* anchor = corner->AddComponent<Anchor>();
  anchor->SetSide(Pivot::TopRight);
  anchor->SetPixelOffset({-10, -20});

  Screen::SetResolution(1280, 720);
  runtime.Step(0.1);
  // At 1280 x 720 one unit is one pixel, so the top right corner is at (640, 360) and the offset
  // makes it (630, 340). The wider screen puts the corner at 720, hence 710 below.
  EXPECT_EQ(corner->LocalPosition(), (Vector3{630, 340, 0}));
  EXPECT_FALSE(anchor->Enabled());

  Screen::SetResolution(1440, 720);
  runtime.Step(0.1);
  EXPECT_EQ(corner->LocalPosition().x, 630);  // it ran once only
  anchor->SetEnabled(true);
  runtime.Step(0.1);
  EXPECT_EQ(corner->LocalPosition(), (Vector3{710, 340, 0}));
}

}  // namespace
}  // namespace qemo::engine::test
