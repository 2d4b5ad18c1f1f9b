/*
 * Tests how interface parts react to a changed screen size and to the tilt of the device.
 * Screen::SetResolution reaches the subscribed controllers and updaters at once, so scales and
 * enabled flags are checked right after it, while an anchor takes its new place in the next
 * runtime.Step. The tilt tests feed Input::SetGravity and step the runtime, since the effect
 * filters gravity frame by frame. Objects are built in code or from scene data, and a destroyed
 * one needs a further Step before it is gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/json.h"
#include "engine/input/input.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/screen.h"
#include "engine/widgets/anchor.h"
#include "engine/widgets/ui_root.h"
#include "support/engine_test_util.h"
#include "ui/windows/adaptation/parallax_effect.h"
#include "ui/windows/adaptation/ui_ancthor_updater.h"
#include "ui/windows/adaptation/ui_scale_controller.h"

namespace qemo {
namespace {

using engine::Screen;
using engine::Vector3;

class ScreenAdaptationTest : public engine::test::EngineTest {
 protected:
  // An interface root with the 1280x720 design size and a child with a scale controller.
  engine::GameObject* MakeScaled(bool fitWidth, bool fitHeight, bool w, Vector3 authored = {2, 3, 1}) {
    engine::GameObject* rootObject = runtime.CreateObject("UI Root");
    root = rootObject->AddComponent<engine::UIRoot>();
    root->SetManualWidth(1280);
    root->SetManualHeight(720);
    root->SetFitWidth(fitWidth);
    root->SetFitHeight(fitHeight);
    engine::GameObject* object = runtime.CreateObject("Scaled", rootObject);
    // The scale is in place before the controller is added, so the controller finds this value as
    // its authored scale whenever it reads it.
    object->SetLocalScale(authored);
    controller = object->AddComponent<UIScaleController>();
    controller->w = w;
    return object;
  }

  // Both pointers belong to the latest MakeScaled call. They are not cleared when that hierarchy
  // is destroyed, so use them only while its objects live.
  engine::UIRoot* root = nullptr;
  UIScaleController* controller = nullptr;
};

TEST_F(ScreenAdaptationTest, ScaleControllerCorrectsTheAuthoredScaleByTheAspectRatio) {
  // Design 1280x720 (16:9) on a 2160x1080 (2:1) screen.
  const float fitHeightFactor = (2160.0f / 1280) * (720.0f / 1080);  // 1.125
  // 1.5 * 0.5926 = 0.8889, the reciprocal of 1.125. The case with both corrections therefore
  // multiplies out to about 1 and shows the authored scale again.
  const float fitWidthFactor = (1080.0f / 720) * (1280.0f / 2160);
  const struct {
    bool fitWidth, fitHeight, w;
    float factor;
  } cases[] = {
      {false, true, false, fitHeightFactor},
      {false, true, true, fitHeightFactor},  // w alone needs the root to fit width
      {true, false, false, 1},
      {true, false, true, fitWidthFactor},
      {true, true, true, fitHeightFactor * fitWidthFactor},
      {true, true, false, fitHeightFactor},
      {false, false, true, 1},
  };
  EXPECT_FLOAT_EQ(fitHeightFactor, 1.125f);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fitWidth " << c.fitWidth << " fitHeight " << c.fitHeight << " w " << c.w);
    engine::GameObject* object = MakeScaled(c.fitWidth, c.fitHeight, c.w);
    Screen::SetResolution(2160, 1080);
    EXPECT_FLOAT_EQ(object->LocalScale().x, 2 * c.factor);
    EXPECT_FLOAT_EQ(object->LocalScale().y, 3 * c.factor);
    EXPECT_FLOAT_EQ(object->LocalScale().z, 1 * c.factor);
    // Destroying the root takes the scaled child with it, and the step of zero length carries that
    // out, so the next case's resize finds no controller from this one.
    runtime.Destroy(object->Parent());
    runtime.Step(0);
    // The next case has to start from the default size, or its own SetResolution would not change
    // anything.
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
  }
}

// Both 2:1 sizes give the factor 1.125: 1440/1280 * 720/720 is the same as 2160/1280 * 720/1080.
// The result stays 2 * 1.125 = 2.25, where a correction stacked on the last scale would give 2 *
// 1.125 * 1.125 = 2.53.
TEST_F(ScreenAdaptationTest, ScaleControllerAlwaysStartsFromTheAuthoredScale) {
  engine::GameObject* object = MakeScaled(false, true, false);
  runtime.Step(0.1);
  EXPECT_EQ(object->LocalScale(), (Vector3{2, 3, 1}));  // starting does not rescale
  Screen::SetResolution(2160, 1080);
  Screen::SetResolution(1440, 720);  // 2:1 again, by another size
  EXPECT_FLOAT_EQ(object->LocalScale().x, 2.25f);
  Screen::SetResolution(1280, 720);
  EXPECT_EQ(object->LocalScale(), (Vector3{2, 3, 1}));
}

// The correction comes with a resize event and not with creation or start: a controller made on a
// screen that is already 2:1 keeps 2, 3, 1 until the size changes again.
TEST_F(ScreenAdaptationTest, ScaleControllerMadeAfterTheLastResizeKeepsItsAuthoredScale) {
  Screen::SetResolution(2160, 1080);
  engine::GameObject* object = MakeScaled(false, true, false);
  runtime.Step(0.1);
  EXPECT_EQ(object->LocalScale(), (Vector3{2, 3, 1}));
}

// The effect is a scene root beside the UIRoot, not below it, so a search through its parents
// would find nothing. The expected 2.25 is 2 * 1.125, the correction for fitHeight, with a design
// size that comes from the UIRoot's defaults.
TEST_F(ScreenAdaptationTest, ScaleControllerFindsTheRootOfTheSceneFromSceneData) {
  engine::SceneData::InstantiateScene(ParseJson(R"({"roots": [
      {"name": "UI Root", "components": [{"class": "Engine.UIRoot", "fields": {"fitHeight": true}}]},
      {"name": "Effect", "scale": [2, 2, 2],
       "components": [{"class": "Qemo.UIScaleController", "fields": {"w": true}}]}]})"));
  engine::GameObject* effect = runtime.Find("Effect");
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(effect->GetComponent<UIScaleController>(), nullptr);
  EXPECT_TRUE(effect->GetComponent<UIScaleController>()->w);
  Screen::SetResolution(2160, 1080);
  EXPECT_FLOAT_EQ(effect->LocalScale().x, 2.25f);
}

TEST_F(ScreenAdaptationTest, ScaleControllerWithoutRootOrAfterDestructionLeavesTheScale) {
  // This controller must be added before MakeScaled creates a root. A root does exist by the time
  // of the resize, yet the scale stays at 2, so the controller does not look for one again then.
  engine::GameObject* lone = runtime.CreateObject("Lone");
  lone->SetLocalScale({2, 2, 2});
  lone->AddComponent<UIScaleController>();
  engine::GameObject* object = MakeScaled(false, true, false);
  runtime.Destroy(controller);
  runtime.Step(0);  // freed: a handler left subscribed would touch freed memory
  Screen::SetResolution(2160, 1080);
  EXPECT_EQ(lone->LocalScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(object->LocalScale(), (Vector3{2, 3, 1}));
}

// ---- anchors

class AnchorUpdaterTest : public ScreenAdaptationTest {
 protected:
  // A 1280x720 design root, unscaled, with an anchor at its top right corner.
  engine::Anchor* MakeAnchor(const std::string& name) {
    // The root is shared by the anchors of one test, so a second call must not create another. It
    // is looked up by name, which has to match the one used in CreateObject.
    engine::GameObject* rootObject = runtime.Find("UI Root");
    if (!rootObject) {
      rootObject = runtime.CreateObject("UI Root");
      rootObject->AddComponent<engine::UIRoot>();
    }
    auto* anchor = runtime.CreateObject(name, rootObject)->AddComponent<engine::Anchor>();
    anchor->SetSide(engine::Pivot::TopRight);
    return anchor;
  }
  // The position is relative to the root, and so in design units and not in screen pixels.
  static float X(const engine::Anchor* anchor) { return anchor->gameObject()->LocalPosition().x; }
};

TEST_F(AnchorUpdaterTest, AResizeReplacesEveryRunOnceAnchorOnActiveObjects) {
  engine::Anchor* once = MakeAnchor("Once");
  engine::Anchor* switchedOff = MakeAnchor("SwitchedOff");
  switchedOff->SetRunOnlyOnce(false);
  switchedOff->SetEnabled(false);
  engine::Anchor* hidden = MakeAnchor("Hidden");
  runtime.CreateObject("Updater")->AddComponent<UIAncthorUpdater>();
  runtime.Step(0.1);
  // Hidden only after the first step, so this anchor has been placed and has switched itself off
  // like the first one. What sets it apart at the resize is its inactive object alone.
  hidden->gameObject()->SetActive(false);
  EXPECT_FLOAT_EQ(X(once), 640);  // half the design width
  EXPECT_FALSE(once->Enabled());  // placed once

  Screen::SetResolution(2160, 1080);  // 720 high in design units, so 1440 wide
  // The resize merely enables the anchor again. Its new place, half of 2160 * 720 / 1080 = 1440,
  // comes with the next step, after which it is disabled once more.
  EXPECT_TRUE(once->Enabled());
  EXPECT_FALSE(switchedOff->Enabled());
  EXPECT_FALSE(hidden->Enabled());
  runtime.Step(0.1);
  EXPECT_FLOAT_EQ(X(once), 720);
  EXPECT_FALSE(once->Enabled());
  // This one was disabled before the first step, so it was never placed and still has the position
  // it was created with.
  EXPECT_FLOAT_EQ(X(switchedOff), 0);
}

TEST_F(AnchorUpdaterTest, WithoutALiveUpdaterAnchorsStayWhereTheyWere) {
  engine::Anchor* anchor = MakeAnchor("Once");
  auto* updater = runtime.CreateObject("Updater")->AddComponent<UIAncthorUpdater>();
  runtime.Step(0.1);
  runtime.Destroy(updater);
  runtime.Step(0);  // freed: a handler left subscribed would touch freed memory
  Screen::SetResolution(2160, 1080);
  runtime.Step(0.1);
  // The anchor switched itself off after the first placement and nothing turned it on again, so it
  // keeps 640 where an updater would have led to 720.
  EXPECT_FALSE(anchor->Enabled());
  EXPECT_FLOAT_EQ(X(anchor), 640);
}

// ---- tilt

class ParallaxTest : public engine::test::EngineTest {
 protected:
  ParallaxTest() { effect = runtime.CreateObject("Card")->AddComponent<ParallaxEffect>(); }

  // Runs a hundred frames, long enough for the filtered gravity to come so close to the reading
  // that the angles fall within the tolerance of ExpectAngles.
  void Settle(Vector3 gravity) {
    engine::Input::SetGravity(gravity);
    for (int i = 0; i < 100; ++i) runtime.Step(1.0 / 30);
  }
  // World Euler angles as -180 to 180.
  Vector3 Angles() const {
    const Vector3 a = effect->gameObject()->WorldRotation().EulerAngles();
    // Brings an angle such as 345 to -15, so that small tilts to either side compare as small
    // numbers. Exactly 180 stays as it is.
    auto wrap = [](float d) { return d > 180 ? d - 360 : d; };
    return {wrap(a.x), wrap(a.y), wrap(a.z)};
  }

  ParallaxEffect* effect = nullptr;
};

void ExpectAngles(Vector3 actual, Vector3 expected) { engine::test::ExpectNear(actual, expected, 1e-3); }

TEST_F(ParallaxTest, ASteadyGravityVectorSettlesAtItsTilt) {
  // With 0.5 on the other axis this makes a unit vector tilted by 30 degrees. The pitch of -30
  // takes 6 off the resting 12, a fifth of the angle, and the roll of 30 adds 15, half of it.
  const float half = std::sqrt(3.0f) / 2;
  const struct {
    Vector3 gravity;
    Vector3 rotation;
  } cases[] = {
      {{0, 0, 0}, {12, 0, 0}},          // no reading yet
      {{0, 0, -1}, {12, 0, 0}},         // flat: the offset alone, scaled
      {{0, -0.5f, -half}, {6, 0, 0}},   // pitched by -30 degrees
      {{0.5f, 0, -half}, {12, 15, 0}},  // rolled by 30 degrees
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "gravity " << c.gravity.x << " " << c.gravity.y << " " << c.gravity.z);
    Settle(c.gravity);
    ExpectAngles(Angles(), c.rotation);
  }
  // The test never turns the gyroscope on itself, so the effect must have done it.
  EXPECT_TRUE(engine::Input::GyroEnabled());
}

TEST_F(ParallaxTest, GravityIsFilteredByTheClampedFactor) {
  Settle({0, 0, -1});
  const struct {
    float k;
    Vector3 gravity;  // after one frame towards (1, 0, 0)
  } cases[] = {{0.2f, {0.2f, 0, -0.8f}}, {5, {1, 0, 0}}, {-1, {0, 0, -1}}};
  // Each frame gives k * reading + (1 - k) * previous, with k held to 0 to 1. From (0, 0, -1)
  // towards (1, 0, 0), 0.2 gives (0.2, 0, -0.8), 5 acts as 1 and takes the reading whole, and -1
  // acts as 0 and changes nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    effect->gravity = {0, 0, -1};
    effect->gravityFilterK = c.k;
    engine::Input::SetGravity({1, 0, 0});
    runtime.Step(1.0 / 30);
    EXPECT_FLOAT_EQ(effect->gravity.x, c.gravity.x);
    EXPECT_FLOAT_EQ(effect->gravity.z, c.gravity.z);
  }
  // roll atan2(0.2, 0.8) is 14.04 degrees, half of it applied
  effect->gravity = {0, 0, -1};
  // The reading is still (1, 0, 0) from the loop, so one frame leads to (0.2, 0, -0.8) again, and
  // the rotation has to follow within that same frame.
  effect->gravityFilterK = 0.2f;
  runtime.Step(1.0 / 30);
  ExpectAngles(Angles(), {12, std::atan2(0.2f, 0.8f) * 90 / 3.14159265f, 0});
}

TEST_F(ParallaxTest, TheRotationIsAWorldRotationUnderARotatedParent) {
  engine::GameObject* parent = runtime.CreateObject("Table");
  // Set as a local rotation, the tilt would be combined with these 90 and 30 degrees and the world
  // angles would not be 12, 0, 0.
  parent->SetLocalEulerAngles({0, 90, 30});
  effect->gameObject()->SetParent(parent, false);
  Settle({0, 0, -1});
  ExpectAngles(Angles(), {12, 0, 0});
}

TEST_F(ParallaxTest, SceneDataSetsTheFactors) {
  engine::GameObject* logo = engine::SceneData::Instantiate(ParseJson(R"({"name": "Logo", "components": [
      {"class": "Qemo.ParallaxEffect", "fields": {"gravityFilterK": 1, "scale": [1, 1, 0], "offset": [0, 10, 0]}}]})"),
                                                             nullptr);
  ASSERT_NE(logo, nullptr);
  auto* tilted = logo->GetComponent<ParallaxEffect>();
  ASSERT_NE(tilted, nullptr);
  engine::Input::SetGravity({0, 0, -1});
  // A filter factor of 1 takes the reading over in a single frame, so one step does the work of
  // Settle. Flat gravity leaves just the offset, 10 * 1 about y.
  runtime.Step(0.1);
  EXPECT_EQ(tilted->gravity, (Vector3{0, 0, -1}));
  const Vector3 a = tilted->gameObject()->WorldRotation().EulerAngles();
  EXPECT_NEAR(a.x, 0, 1e-3);
  EXPECT_NEAR(a.y, 10, 1e-3);
}

}  // namespace
}  // namespace qemo
