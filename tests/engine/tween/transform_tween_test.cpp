/*
 * Animates objects with tweens and checks position, scale and rotation at set moments. A tween is
 * created for an object and then moved on by the runtime's steps, so no test advances one by hand.
 * The tests cover the values on the way and at the end, easing that overshoots, punches that
 * return to their start, and what happens to tweens that are killed or whose object is destroyed.
 */
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/runtime/game_object.h"
#include "engine/tween/tweens.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using TransformTweenTest = EngineTest;

TEST_F(TransformTweenTest, EachTransformTweenMovesItsValueThroughTheEase) {
  // make starts the tween under test and read fetches the value it should move, so one loop can
  // serve position, scale and rotation.
  struct Case {
    const char* name;
    std::function<TweenPtr(GameObject*)> make;
    std::function<Vector3(const GameObject*)> read;
    Vector3 half;  // after half the time, linear
    Vector3 end;
  };
  auto local = [](const GameObject* o) { return o->LocalPosition(); };
  // The object starts at local (10, 10, 0) with scale 1, so half of a move to (20, 40, 0) is (15,
  // 25, 0). Moves along one axis must leave the other two as they were.
  const Case cases[] = {
      {"local move", [](GameObject* o) { return Tweens::LocalMove(o, {20, 40, 0}, 1); }, local, {15, 25, 0}, {20, 40, 0}},
      {"local x", [](GameObject* o) { return Tweens::LocalMoveX(o, 30, 1); }, local, {20, 10, 0}, {30, 10, 0}},
      {"local y", [](GameObject* o) { return Tweens::LocalMoveY(o, -10, 1); }, local, {10, 0, 0}, {10, -10, 0}},
      {"local z", [](GameObject* o) { return Tweens::LocalMoveZ(o, 4, 1); }, local, {10, 10, 2}, {10, 10, 4}},
      {"relative", [](GameObject* o) {
         TweenPtr t = Tweens::LocalMoveY(o, 100, 1);
         // Makes 100 a distance instead of a target: y runs from 10 to 110 and is at 60 halfway.
         t->SetRelative();
         return t;
       }, local, {10, 60, 0},
       {10, 110, 0}},
      // The parent is at (100, 0) scaled by 2: world (140, 20) is local (20, 10).
      {"world move", [](GameObject* o) { return Tweens::Move(o, {140, 20, 0}, 1); }, local, {15, 10, 0}, {20, 10, 0}},
      {"scale", [](GameObject* o) { return Tweens::Scale(o, {3, 3, 1}, 1); },
       [](const GameObject* o) { return o->LocalScale(); }, {2, 2, 1}, {3, 3, 1}},
      {"rotate", [](GameObject* o) { return Tweens::Rotate(o, {0, 0, 90}, 1); },
       [](const GameObject* o) { return o->LocalEulerAngles(); }, {0, 0, 45}, {0, 0, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = runtime.CreateObject("Parent");
    parent->SetLocalPosition({100, 0, 0});
    // The scaled and shifted parent makes local and world targets differ, so a mix-up of the two
    // would show.
    parent->SetLocalScale({2, 2, 1});
    GameObject* object = runtime.CreateObject("O", parent);
    object->SetLocalPosition({10, 10, 0});
    TweenPtr tween = c.make(object);
    // Without a linear ease, half the time would not have to mean half the way.
    tween->SetEase(Ease::Linear);
    runtime.Step(0.5);
    ExpectNear(c.read(object), c.half, 1e-3);
    runtime.Step(0.5);
    ExpectNear(c.read(object), c.end, 1e-3);
    EXPECT_TRUE(tween->IsComplete());
    // Takes the child along, so the next case starts with fresh objects.
    runtime.Destroy(parent);
  }
}

TEST_F(TransformTweenTest, OutBackOvershootsAndEndsOnTheValue) {
  GameObject* object = runtime.CreateObject("O");
  TweenPtr tween = Tweens::LocalMoveX(object, 100, 1);
  tween->SetEase(Ease::OutBack);
  float highest = 0;
  for (int i = 0; i < 10; ++i) {
    runtime.Step(0.1);
    // The overshoot happens on the way, so the peak has to be collected over the steps.
    highest = std::max(highest, object->LocalPosition().x);
  }
  EXPECT_GT(highest, 100);
  // An exact comparison: the last step must land on the target itself, without rounding left over
  // from ten steps of 0.1.
  EXPECT_EQ(object->LocalPosition().x, 100);
}

TEST_F(TransformTweenTest, APunchSwingsAlongItsVectorFadingAndEndsWhereItBegan) {
  for (float elasticity : {1.0f, 0.0f}) {
    SCOPED_TRACE(elasticity);
    GameObject* object = runtime.CreateObject("O");
    object->SetLocalPosition({5, 7, 0});
    Tweens::PunchLocalPosition(object, {10, 0, 0}, 0.8f, 10, elasticity);
    float lowest = 5;
    float highest = 5;
    float firstSwing = 0;
    // Eighty steps of 0.01 cover the 0.8 seconds of the punch.
    for (int i = 0; i < 80; ++i) {
      runtime.Step(0.01);
      const Vector3 p = object->LocalPosition();
      // The punch vector has no y part, so y must not change at all, not even by rounding.
      EXPECT_EQ(p.y, 7);
      lowest = std::min(lowest, p.x);
      highest = std::max(highest, p.x);
      // Only the first 0.08 seconds count here, because the swings fade later. The first one must
      // come near the full 10.
      if (i < 8) firstSwing = std::max(firstSwing, p.x - 5);
    }
    EXPECT_GT(firstSwing, 8);
    // The start at 5 plus the vector's 10 is the furthest it may go.
    EXPECT_LE(highest, 15);
    // Without elasticity it never swings back past its start.
    if (elasticity == 0) EXPECT_GE(lowest, 5); else EXPECT_LT(lowest, 0);
    // One more step makes sure the end is passed, even if the small steps add up to slightly less
    // than 0.8.
    runtime.Step(0.1);
    EXPECT_EQ(object->LocalPosition().x, 5);
    runtime.Destroy(object);
  }
}

TEST_F(TransformTweenTest, KillingAnObjectsTweensStopsOrCompletesThemAll) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "complete" : "stop");
    GameObject* object = runtime.CreateObject("O");
    GameObject* other = runtime.CreateObject("Other");
    int completed = 0;
    Tweens::LocalMoveX(object, 100, 1)->SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Tweens::Scale(object, {2, 2, 2}, 1)->SetEase(Ease::Linear);
    // Belongs to another object, so the kill below must neither count nor stop it.
    TweenPtr kept = Tweens::LocalMoveX(other, 100, 1);
    runtime.Step(0.5);
    EXPECT_EQ(Tweens::Kill(object, complete), 2);
    // Stopping leaves the value where half the time had brought it, 50, while completing moves it
    // to the end.
    EXPECT_EQ(object->LocalPosition().x, complete ? 100 : 50);
    EXPECT_EQ(object->LocalScale().x, complete ? 2 : 1.5f);
    // The callback runs for a completed tween but not for one that was merely stopped.
    EXPECT_EQ(completed, complete ? 1 : 0);
    // Time goes on to show that the killed tweens no longer move anything, while the other one
    // reaches its end.
    runtime.Step(0.5);
    EXPECT_EQ(object->LocalPosition().x, complete ? 100 : 50);
    EXPECT_TRUE(kept->IsComplete());
    runtime.Destroy(object);
    runtime.Destroy(other);
  }
}

TEST_F(TransformTweenTest, ADestroyedObjectDropsItsTweens) {
  GameObject* object = runtime.CreateObject("O");
  TweenPtr tween = Tweens::LocalMove(object, {1, 1, 1}, 1);
  runtime.Destroy(object);
  runtime.Step(0.5);
  // A whole second has now passed, enough for the tween to finish. It must have been dropped, not
  // completed.
  runtime.Step(0.5);
  EXPECT_FALSE(tween->IsActive());
  EXPECT_FALSE(tween->IsComplete());
}

TEST_F(TransformTweenTest, ANullObjectIsRefused) {
  // The exception comes from creating the tween, not from a later frame.
  EXPECT_THROW(Tweens::LocalMove(nullptr, {}, 1), std::invalid_argument);
  EXPECT_THROW(Tweens::Rotate(nullptr, {}, 1), std::invalid_argument);
}

}  // namespace
}  // namespace qemo::engine::test
