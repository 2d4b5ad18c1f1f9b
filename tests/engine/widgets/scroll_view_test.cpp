#include <set>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/widget.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using ScrollViewTest = EngineTest;

// A vertical list 400 high whose top sits at the top of a 100 x 100 clip region.
struct List {
  GameObject* view;
  Panel* panel;
  ScrollView* scroll;
};

List MakeList(Runtime& runtime) {
  GameObject* view = runtime.CreateObject("View");
  auto* panel = view->AddComponent<Panel>();
  panel->SetClipRegion({0, 0, 100, 100});
  auto* scroll = view->AddComponent<ScrollView>();
  scroll->SetMovement(Movement::Vertical);
  GameObject* content = runtime.CreateObject("Content", view);
  auto* widget = content->AddComponent<Widget>();
  widget->SetWidth(100);
  widget->SetHeight(400);
  widget->SetRawPivot(Pivot::Top);
  content->SetLocalPosition({0, 50, 0});
  return {view, panel, scroll};
}

TEST_F(ScrollViewTest, EachDragEndsOnceAfterItMovedAndBeforeTheContentSpringsBack) {
  List list = MakeList(runtime);
  list.scroll->SetRestrictWithinPanel(true);
  // How far the content is from covering the region when each drag ends.
  std::vector<Vector2> seen;
  GameObject* owner = runtime.CreateObject("Owner");
  list.scroll->AddDragFinishedListener(owner, [&] {
    const Rect bounds = list.scroll->Bounds();
    seen.push_back(list.panel->ConstrainOffset({bounds.left, bounds.bottom}, {bounds.right, bounds.top}));
  });

  Input::Drag("View/Content", {0, 100});
  Input::Drag("View/Content", {0, -300});  // pulled 200 past its top edge
  runtime.Step(0.1);
  EXPECT_EQ(seen, (std::vector<Vector2>{{0, 0}, {0, 200}}));
  EXPECT_EQ(list.scroll->ContentOffset(), (Vector2{0, 0}));  // and then put back

  list.scroll->RemoveDragFinishedListeners(owner);
  Input::Drag("View/Content", {0, 10});
  runtime.Step(0.1);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ScrollViewTest, AListenerWhoseOwnerIsGoneIsNotCalled) {
  List list = MakeList(runtime);
  int calls = 0;
  GameObject* owner = runtime.CreateObject("Owner");
  list.scroll->AddDragFinishedListener(owner, [&] { ++calls; });
  runtime.Destroy(owner);
  runtime.Step(0.1);
  Input::Drag("View/Content", {0, 10});
  runtime.Step(0.1);
  EXPECT_EQ(calls, 0);
}

TEST_F(ScrollViewTest, TheEndOfTheListIsInViewExactlyWhenItsCornerNeedsNoVerticalMove) {
  struct Case {
    float dragY;
    bool endInView;
  };
  // The list's bottom is 300 below the region's bottom; dragging up by 300 or more brings it in.
  const Case cases[] = {{0, false}, {299, false}, {300, true}, {350, true}};
  for (const Case& c : cases) {
    List list = MakeList(runtime);
    std::vector<float> offsets;
    list.scroll->AddDragFinishedListener(list.view, [&] {
      const Rect bounds = list.scroll->Bounds();
      const Vector2 corner{bounds.left, bounds.bottom};
      offsets.push_back(list.panel->ConstrainOffset(corner, corner).y);
    });
    Input::Drag(list.view, {0, c.dragY});
    runtime.Step(0.1);
    ASSERT_EQ(offsets.size(), 1u) << c.dragY;
    EXPECT_EQ(offsets[0] == 0, c.endInView) << c.dragY << " offset " << offsets[0];
    runtime.Destroy(list.view);
    runtime.Step(0.1);
  }
}

TEST(PanelConstrainTest, TheMoveThatBringsARectangleInOrMakesItCoverTheRegion) {
  struct Case {
    Vector2 min, max;
    Vector2 expected;
  };
  // Region 100 x 100 around (0, 0), clip offset (0, 20): it spans y -30..70.
  const Case cases[] = {
      {{-10, -10}, {-10, -10}, {0, 0}},      // a point in view
      {{-10, -40}, {-10, -40}, {0, 10}},     // a point below: up by 10
      {{60, 80}, {60, 80}, {-10, -10}},      // right of and above
      {{-50, -30}, {50, 70}, {0, 0}},        // exactly the region
      {{-20, -20}, {20, 80}, {0, -10}},      // smaller, sticking out at the top
      {{-50, -100}, {50, 300}, {0, 0}},      // larger and covering
      {{-50, -10}, {50, 300}, {0, -20}},     // larger, its bottom inside: down to cover
      {{-50, -300}, {50, 60}, {0, 10}},      // larger, its top inside: up to cover
  };
  Runtime runtime;
  Panel panel;
  panel.SetClipRegion({0, 0, 100, 100});
  panel.SetClipOffset({0, 20});
  for (const Case& c : cases) {
    EXPECT_EQ(panel.ConstrainOffset(c.min, c.max), c.expected) << c.min.x << "," << c.min.y;
  }
  Panel unclipped;
  EXPECT_EQ(unclipped.ConstrainOffset({1000, 1000}, {1000, 1000}), (Vector2{0, 0}));
}

TEST_F(ScrollViewTest, InstanceIdsDifferBetweenObjectsAndComponentsAndAreNeverReused) {
  std::set<int> ids;
  for (int i = 0; i < 50; ++i) {
    GameObject* object = runtime.CreateObject("O" + std::to_string(i));
    ids.insert(object->InstanceId());
    ids.insert(object->AddComponent<Panel>()->InstanceId());
    runtime.Destroy(object);
    runtime.Step(0.1);
  }
  EXPECT_EQ(ids.size(), 100u);
}

}  // namespace
}  // namespace qemo::engine::test
