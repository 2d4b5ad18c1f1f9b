/*
 * Tests a scroll view that moves its content by tween, and a sprite animation that follows game
 * time. The scroll view moves the panel's object and shifts the clip offset the opposite way, so
 * that the visible window keeps its place, and brings the scroll bar up to date when the move is
 * over. Its fixture builds the window from scene data and checks it in SetUp. The animation
 * fixture builds the same sprite for the derived class or the toolkit's own, so the two can be run
 * side by side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/resources/atlas.h"
#include "engine/resources/scene_data.h"
#include "engine/tween/tweens.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/scroll_bar.h"
#include "engine/widgets/spring_panel.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/sprite_animation.h"
#include "support/engine_test_util.h"
#include "support/window_test_util.h"
#include "ui/windows/adaptation/ui_sa_improve.h"
#include "ui/windows/behaviours/ui_my_scroll_view.h"

namespace qemo {
namespace {

using engine::GameObject;
using engine::LogLevel;

// --- UIMyScrollView ---

class MyScrollViewTest : public test::WindowTest {
 protected:
  // The list reaches from y 50 down to -350 and the window from 50 to -50, which leaves 300 to
  // scroll. Fatal assertions cannot be used in a constructor, so a part that is not found stays
  // null here.
  MyScrollViewTest() {
    // A 100 x 100 window on a 100 x 400 list whose top is 50 above the window's centre.
    object = engine::SceneData::Instantiate(ParseJson(R"({"name": "Records", "position": [10, 20, 0],
        "components": [{"class": "Engine.Panel", "fields": {"clipRegion": [0, 0, 100, 100]}},
                       {"class": "Qemo.UIMyScrollView", "fields": {"verticalScrollBar": {"$ref": "Bar:Engine.ScrollBar"}}}],
        "children": [{"name": "List", "position": [0, -150, 0], "components": [
                        {"class": "Engine.Sprite", "fields": {"width": 100, "height": 400}}]},
                     {"name": "Bar", "components": [{"class": "Engine.ScrollBar"}]}]})"),
                                                  nullptr);
    if (!object) return;  // SetUp fails the test
    view = object->GetComponent<UIMyScrollView>();
    panel = object->GetComponent<engine::Panel>();
    GameObject* barObject = object->FindChild("Bar");
    bar = barObject ? barObject->GetComponent<engine::ScrollBar>() : nullptr;
    runtime.Step(0.1);
  }
  // A fatal failure here keeps the test body from running, so the tests can use these four
  // pointers without checking them.
  void SetUp() override {
    ASSERT_NE(object, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(bar, nullptr);
  }
  // The clip region stays where it is on the screen while the content moves.
  void ExpectClipRegionInPlace() {
    // Position and clip offset add up to the starting position. After a move of 100 up, for
    // example, y is 120 and the offset -100, which still gives 20.
    const engine::Vector3 p = object->LocalPosition();
    EXPECT_NEAR(panel->ClipOffset().x + p.x, 10, kSlack);
    EXPECT_NEAR(panel->ClipOffset().y + p.y, 20, kSlack);
  }
  // Float sums of the steps of a move.
  static constexpr float kSlack = 1e-3f;
  void ExpectAt(engine::Vector3 position, engine::Vector2 clipOffset) {
    engine::test::ExpectNear(object->LocalPosition(), position, kSlack);
    EXPECT_NEAR(panel->ClipOffset().x, clipOffset.x, kSlack);
    EXPECT_NEAR(panel->ClipOffset().y, clipOffset.y, kSlack);
  }
  GameObject* object = nullptr;
  UIMyScrollView* view = nullptr;
  engine::Panel* panel = nullptr;
  engine::ScrollBar* bar = nullptr;
};

TEST_F(MyScrollViewTest, MoveRelativeTweensContentAndClipOffsetThenUpdatesTheBar) {
  view->MoveRelative({0, 100, 0}, 0.3f);
  runtime.Step(0.1);
  const float partway = object->LocalPosition().y;
  EXPECT_GT(partway, 20);
  EXPECT_LT(partway, 120);
  ExpectClipRegionInPlace();
  EXPECT_FLOAT_EQ(bar->Value(), 0);  // bars follow once the move is over
  Steps(3);
  // An undisturbed move ends exactly on its target, so this comparison needs no slack.
  EXPECT_EQ(object->LocalPosition(), (engine::Vector3{10, 120, 0}));
  EXPECT_EQ(panel->ClipOffset(), (engine::Vector2{0, -100}));
  // 100 of the 300 the window can travel down the list.
  EXPECT_NEAR(bar->Value(), 1.0f / 3, 1e-5);
  // The window shows 100 of the list's 400.
  EXPECT_NEAR(bar->BarSize(), 0.25f, 1e-5);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}

TEST_F(MyScrollViewTest, MoveRelativeStopsARunningMoveWhereItIs) {
  view->MoveRelative({0, 100, 0}, 0.3f);
  runtime.Step(0.1);
  const float stoppedAt = object->LocalPosition().y;
  view->MoveRelative({0, 100, 0}, 0.3f);
  // A move runs two tweens, one for the content and one for the clip offset. Two and not four
  // means the first pair was stopped, and the unchanged position below means it was not jumped to
  // its end.
  EXPECT_EQ(engine::Tweens::ActiveCount(), 2);  // the first pair did not complete
  EXPECT_FLOAT_EQ(object->LocalPosition().y, stoppedAt);
  Steps(4);
  EXPECT_NEAR(object->LocalPosition().y, stoppedAt + 100, kSlack);
  // The second move counts from where the first was stopped. Had the first been completed, the end
  // would be 20 + 100 + 100 = 220.
  EXPECT_LT(object->LocalPosition().y, 220);
  ExpectClipRegionInPlace();
}

TEST_F(MyScrollViewTest, MoveRelativeTurnsTheSpringOff) {
  // The spring aims at the place where the content already is, so if it stayed enabled it would
  // work against the move to y 80.
  engine::SpringPanel* spring = engine::SpringPanel::Begin(object, {10, 20, 0}, 8);
  ASSERT_NE(spring, nullptr);
  view->MoveRelative({0, 60, 0}, 0.2f);
  EXPECT_FALSE(spring->Enabled());
  Steps(5);
  EXPECT_EQ(object->LocalPosition(), (engine::Vector3{10, 80, 0}));
}

TEST_F(MyScrollViewTest, ResetClippingPositionReturnsToTheStart) {
  // A drag and an unfinished move both come before the reset, which therefore has to return to the
  // original place and not to where the last move began.
  engine::Input::Drag(object->FindChild("List"), {0, 30});
  runtime.Step(0.1);
  view->MoveRelative({5, 100, 0}, 0.3f);
  runtime.Step(0.1);  // part of the way
  view->ResetClippingPosition();
  ExpectAt({10, 20, 0}, {0, 0});
  EXPECT_EQ(view->ContentOffset(), (engine::Vector2{0, 0}));
  Steps(4);  // the interrupted move does not resume
  ExpectAt({10, 20, 0}, {0, 0});
  // A later move starts from the start again.
  view->MoveRelative({0, 50, 0}, 0.2f);
  Steps(3);
  // x is 10 again, so nothing of the interrupted move's 5 to the side is left in the new target,
  // and y is 20 + 50.
  ExpectAt({10, 70, 0}, {0, -50});
}

TEST_F(MyScrollViewTest, WithoutPanelNothingMovesAndItIsLogged) {
  runtime.Destroy(panel);
  // The step carries the destruction out, so the view finds no panel when it is asked to move.
  runtime.Step(0.1);
  view->MoveRelative({0, 100, 0}, 0.3f);
  Steps(4);
  EXPECT_EQ(object->LocalPosition(), (engine::Vector3{10, 20, 0}));
  // Logged once for the call, not again in the frames that follow.
  EXPECT_EQ(log.Count(LogLevel::Error, "no panel"), 1u);
}

// --- UISAImprove ---

class SAImproveTest : public engine::test::EngineTest {
 protected:
  template <class T>
  T* Make(const std::string& name, bool loop) {
    std::string error;
    // The frames are listed out of order and with a sprite of another prefix, so the animation has
    // to filter and sort them. Each frame's width is ten times its number, which lets a test tell
    // from the width that the sprite was resized.
    engine::AtlasPtr atlas = engine::Atlas::Parse(R"({"name": "Fx", "sprites": [
        {"name": "egg_3", "width": 30, "height": 3}, {"name": "coin", "width": 9, "height": 9},
        {"name": "egg_1", "width": 10, "height": 1}, {"name": "egg_2", "width": 20, "height": 2}]})",
                                                  &error);
    EXPECT_TRUE(atlas) << error;
    GameObject* object = runtime.CreateObject(name);
    auto* sprite = object->AddComponent<engine::Sprite>();
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName("egg_1");
    T* animation = object->AddComponent<T>();
    animation->SetNamePrefix("egg_");
    animation->SetFramesPerSecond(4);  // a frame every 0.25 s
    animation->SetLoop(loop);
    return animation;
  }
  static std::string Shown(const engine::SpriteAnimation* animation) {
    return animation->gameObject()->GetComponent<engine::Sprite>()->SpriteName();
  }
};

TEST_F(SAImproveTest, FollowsGameTimeWhereTheToolkitsFollowsRealTime) {
  UISAImprove* improved = Make<UISAImprove>("Improved", true);
  engine::SpriteAnimation* plain = Make<engine::SpriteAnimation>("Plain", true);
  runtime.SetTimeScale(0);
  runtime.Step(0.3);
  runtime.Step(0.3);
  EXPECT_EQ(Shown(improved), "egg_1");
  // Two steps of 0.3 s each exceed the period of 0.25 s once, so the toolkit's animation moves two
  // frames on while the game's time stands still.
  EXPECT_EQ(Shown(plain), "egg_3");
  runtime.SetTimeScale(0.5);
  runtime.Step(0.6);  // 0.3 s of game time
  EXPECT_EQ(Shown(improved), "egg_2");
  EXPECT_EQ(improved->FrameIndex(), 1);
}

// Each step of 0.3 s passes one period of 0.25 s and leaves 0.05 s over. After four steps that is
// 0.2 s, still short of a period, so no step moves two frames.
TEST_F(SAImproveTest, StepsFramesAndStopsAfterTheLastWithoutLoop) {
  struct Case {
    bool loop;
    std::vector<const char*> shown;  // after each frame of 0.3 s
    std::vector<int> sizes;          // the sprite's width then (pixel snap)
    bool playingAtEnd;
  };
  const Case cases[] = {
      {true, {"egg_2", "egg_3", "egg_1", "egg_2"}, {20, 30, 10, 20}, true},
      {false, {"egg_2", "egg_3", "egg_3", "egg_3"}, {20, 30, 30, 30}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop ? "loop" : "once");
    UISAImprove* animation = Make<UISAImprove>("Egg", c.loop);
    auto* sprite = animation->gameObject()->GetComponent<engine::Sprite>();
    // Sorted by name, without the coin. The atlas lists egg_3 first.
    EXPECT_EQ(animation->Frames(), (std::vector<std::string>{"egg_1", "egg_2", "egg_3"}));
    for (size_t i = 0; i < c.shown.size(); ++i) {
      runtime.Step(0.3);
      EXPECT_EQ(sprite->SpriteName(), c.shown[i]);
      EXPECT_EQ(sprite->Width(), c.sizes[i]);
    }
    EXPECT_EQ(animation->IsPlaying(), c.playingAtEnd);
    runtime.Destroy(animation->gameObject());
    // Carries the destruction out before the next case builds an object of the same name.
    runtime.Step(0);
  }
}

TEST_F(SAImproveTest, LongFrameIsCappedAtOneSecondAndPausedDoesNotMove) {
  UISAImprove* animation = Make<UISAImprove>("Egg", true);
  // Counts as 1 s: three periods are exceeded (5 s would be nineteen, ending on egg_2).
  runtime.Step(5);
  EXPECT_EQ(Shown(animation), "egg_1");
  EXPECT_EQ(animation->FrameIndex(), 0);
  animation->Pause();
  // Time spent paused is not saved up. If it were, 0.25 + 0.3 + 0.01 s would pass two periods
  // after Play and show egg_3.
  runtime.Step(0.3);
  EXPECT_EQ(Shown(animation), "egg_1");
  animation->Play();
  runtime.Step(0.01);  // the 0.25 s left over is now exceeded
  EXPECT_EQ(Shown(animation), "egg_2");
  // The first frame is shown at once, without waiting for a step.
  animation->ResetToBeginning();
  EXPECT_EQ(Shown(animation), "egg_1");
}

TEST_F(SAImproveTest, IsRegisteredWithTheToolkitsFields) {
  // The toolkit's own getters read back the values that scene data sets on the derived class. The
  // sprite is given no atlas, which must count as an empty animation and not as an error.
  GameObject* object = engine::SceneData::Instantiate(ParseJson(R"({"name": "Egg", "components": [
      {"class": "Engine.Sprite"},
      {"class": "Qemo.UISAImprove", "fields": {"framesPerSecond": 8, "namePrefix": "egg_", "loop": false,
                                               "pixelSnap": false}}]})"),
                                                      nullptr);
  ASSERT_NE(object, nullptr);
  auto* animation = object->GetComponent<UISAImprove>();
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->FramesPerSecond(), 8);
  EXPECT_EQ(animation->NamePrefix(), "egg_");
  EXPECT_FALSE(animation->Loop());
  EXPECT_FALSE(animation->PixelSnap());
  runtime.Step(0.1);  // no atlas: no frames, nothing happens
  EXPECT_TRUE(animation->Frames().empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace qemo
