/*
 * Checks easing curves and the life of a tween, from its start value to completion, kill or
 * failure. The easing tests call Evaluate directly. The others create tweens through Tweens::To,
 * which holds them in state shared by every test here, so ActiveCount and Kill by target see all
 * of them. Nothing moves until runtime.Step, except through Kill(true), so a value set before the
 * first step becomes the start value.
 */
#include "engine/tween/tweens.h"

#include <cmath>
#include <string>

#include "engine/widgets/panel.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

class TweenTest : public EngineTest {
 protected:
  // The base fixture's runtime is built before this member, so it can already create objects here.
  TweenTest() : panel(runtime.CreateObject("Panel")->AddComponent<Panel>()) {}

  TweenPtr Fade(float to, float duration) {
    return Tweens::To(
        panel, [this] { return panel->Alpha(); }, [this](float a) { panel->SetAlpha(a); }, to, duration);
  }
  // Relative makes `by` a distance from the start value instead of an end value. It has to be set
  // before the first step, when the end is worked out.
  TweenPtr MoveClip(Vector2 by, float duration) {
    TweenPtr tween = Tweens::To(
        panel, [this] { return panel->ClipOffset(); }, [this](Vector2 v) { panel->SetClipOffset(v); }, by, duration);
    tween->SetRelative();
    return tween;
  }

  // Belongs to its game object, not the fixture; it dangles once that object has been destroyed
  // and the frame has ended.
  Panel* panel;
};

TEST(EaseTest, EveryEaseRunsFromZeroToOne) {
  struct Row {
    Ease ease;
    float half;
  };
  // Halfway values tell the curves apart: InQuint gives 0.5^5 = 0.03125 and OutQuint mirrors it as
  // 1 - 0.03125. OutBack is above 1 here because it overshoots before settling.
  const Row rows[] = {
      {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},       {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},  {Ease::InQuint, 0.03125f},   {Ease::OutQuint, 0.96875f},
      {Ease::InOutQuint, 0.5f}, {Ease::OutBack, 1.0876975f},   {Ease::OutBounce, 0.765625f},
  };
  for (const Row& row : rows) {
    EXPECT_FLOAT_EQ(Evaluate(row.ease, 0), 0) << static_cast<int>(row.ease);
    EXPECT_FLOAT_EQ(Evaluate(row.ease, 1), 1) << static_cast<int>(row.ease);
    EXPECT_NEAR(Evaluate(row.ease, 0.5f), row.half, 1e-6) << static_cast<int>(row.ease);
  }
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(EaseTest, InBackBacksOffBelowTheStartAsOutBackRunBackwards) {
  EXPECT_FLOAT_EQ(Evaluate(Ease::InBack, 0), 0);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InBack, 1), 1);
  EXPECT_NEAR(Evaluate(Ease::InBack, 0.5f), -0.0876975f, 1e-6);
  // Mirror rule: the value at t equals 1 minus OutBack at 1 - t. The tolerance is looser because
  // adding 0.05f repeatedly gathers rounding error.
  for (float t = 0.05f; t < 1; t += 0.05f) {
    EXPECT_NEAR(Evaluate(Ease::InBack, t), 1 - Evaluate(Ease::OutBack, 1 - t), 1e-5) << t;
  }
  // Below the start until about two thirds of the way: a shrink to 0 swells first.
  EXPECT_LT(Evaluate(Ease::InBack, 0.6f), 0);
  EXPECT_GT(Evaluate(Ease::InBack, 0.7f), 0);
}

TEST(EaseTest, OutBounceLandsOnTheEndAndBouncesLowerEachTimeNeverPastIt) {
  constexpr float d = 2.75f;
  // Touches down at 1/d, 2/d and 2.5/d; the tops of the bounces between are 1/4, 1/16, 1/64 below.
  for (float touch : {1 / d, 2 / d, 2.5f / d}) EXPECT_NEAR(Evaluate(Ease::OutBounce, touch), 1, 1e-5) << touch;
  EXPECT_NEAR(Evaluate(Ease::OutBounce, 1.5f / d), 0.75f, 1e-6);
  EXPECT_NEAR(Evaluate(Ease::OutBounce, 2.25f / d), 0.9375f, 1e-6);
  EXPECT_NEAR(Evaluate(Ease::OutBounce, 2.625f / d), 0.984375f, 1e-6);
  for (int i = 0; i <= 1000; ++i) EXPECT_LE(Evaluate(Ease::OutBounce, static_cast<float>(i) / 1000), 1.00001f) << i;
}

// The scaled time adds up to 0.25, then 0.25 + 0.5 = 0.75, then 1.75. The last step overshoots the
// one second duration, so the exact comparison with 0 proves that the end value itself is set.
TEST_F(TweenTest, AdvancesOnScaledTimeFromTheNextFrameAndEndsExactly) {
  panel->SetAlpha(1);
  TweenPtr tween = Fade(0, 1);
  tween->SetEase(Ease::Linear);
  runtime.Step(0.25);
  EXPECT_FLOAT_EQ(panel->Alpha(), 0.75f);
  runtime.SetTimeScale(2);
  runtime.Step(0.25);  // half a second of scaled time
  EXPECT_FLOAT_EQ(panel->Alpha(), 0.25f);
  EXPECT_TRUE(tween->IsActive());
  runtime.Step(0.5);
  EXPECT_EQ(panel->Alpha(), 0.0f);
  EXPECT_TRUE(tween->IsComplete());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  panel->SetAlpha(0);
  Fade(1, 1);
  runtime.Step(0.5);
  EXPECT_FLOAT_EQ(panel->Alpha(), 0.75f);
}

TEST_F(TweenTest, DelayPostponesTheStartValueAndTheMove) {
  panel->SetAlpha(1);
  std::string done;
  Fade(0, 1)->SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([&] { done += "done"; });
  runtime.Step(0.25);
  panel->SetAlpha(0.5f);  // changed during the delay: the tween starts from here
  runtime.Step(0.25);
  EXPECT_FLOAT_EQ(panel->Alpha(), 0.5f);
  runtime.Step(0.5);
  EXPECT_FLOAT_EQ(panel->Alpha(), 0.25f);
  runtime.Step(0.5);
  EXPECT_EQ(panel->Alpha(), 0.0f);
  EXPECT_EQ(done, "done");
  runtime.Step(1);
  EXPECT_EQ(done, "done");
}

// The end is fixed once from the start value: {10, 20} gives {15, 15}, then {20, 10}. Splitting
// the second move over two frames would show an offset added again on each frame.
TEST_F(TweenTest, RelativeMovesOnFromWhereTheLastOneEnded) {
  panel->SetClipOffset({10, 20});
  MoveClip({5, -5}, 0.5f);
  runtime.Step(0.5);
  EXPECT_EQ(panel->ClipOffset(), (Vector2{15, 15}));
  MoveClip({5, -5}, 0.5f);
  runtime.Step(0.25);
  runtime.Step(0.25);
  EXPECT_EQ(panel->ClipOffset(), (Vector2{20, 10}));
}

TEST_F(TweenTest, KillStopsWhereItIsOrCompletes) {
  panel->SetAlpha(1);
  int completions = 0;
  TweenPtr first = Fade(0, 1);
  first->SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  runtime.Step(0.5);
  first->Kill();
  runtime.Step(1);
  EXPECT_FLOAT_EQ(panel->Alpha(), 0.5f);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(first->IsActive());

  TweenPtr second = Fade(0.2f, 1);
  second->OnComplete([&] { ++completions; });
  second->Kill(true);  // not started yet: starts, jumps to the end
  EXPECT_FLOAT_EQ(panel->Alpha(), 0.2f);
  EXPECT_EQ(completions, 1);
  // A finished tween ignores a further kill, so the callback can't run twice.
  second->Kill(true);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillByTargetTouchesOnlyThatTarget) {
  Panel* other = runtime.CreateObject("Other")->AddComponent<Panel>();
  Fade(0, 1);
  MoveClip({1, 1}, 1);
  Tweens::To(
      other, [other] { return other->Alpha(); }, [other](float a) { other->SetAlpha(a); }, 0, 1);
  // Returns how many tweens it ended: the fade and the clip move, but not the one on `other`.
  EXPECT_EQ(Tweens::Kill(panel, true), 2);
  EXPECT_EQ(panel->Alpha(), 0.0f);
  EXPECT_EQ(panel->ClipOffset(), (Vector2{1, 1}));
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  EXPECT_EQ(Tweens::Kill(panel), 0);
}

// The steps add up to 1.6 s, past the fade's end, so a tween that was kept would have completed
// and called a setter on a freed panel.
TEST_F(TweenTest, DestroyedTargetDropsItsTweensWithoutCompleting) {
  bool completed = false;
  Fade(0, 1)->OnComplete([&] { completed = true; });
  runtime.Step(0.5);
  runtime.Destroy(panel->gameObject());
  runtime.Step(0.1);  // the panel is freed at the end of this frame
  runtime.Step(1);
  EXPECT_FALSE(completed);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// The new tween is added while the tweens are being advanced. It must wait for the next frame: had
// it used the same 0.5 s step, alpha would already be 1.
TEST_F(TweenTest, CompletionMayStartTheNextTween) {
  panel->SetAlpha(1);
  Fade(0, 0.5f)->OnComplete([this] { Fade(1, 0.5f)->SetEase(Ease::Linear); });
  runtime.Step(0.5);
  EXPECT_EQ(panel->Alpha(), 0.0f);
  runtime.Step(0.25);
  EXPECT_FLOAT_EQ(panel->Alpha(), 0.5f);
}

// The exception is caught per tween and logged once. The broken tween is dropped, while the fade
// created after it still gets its step and reaches 0.5.
TEST_F(TweenTest, FailingSetterEndsOnlyItsTween) {
  Tweens::To(
      panel, [] { return 0.0f; }, [](float) { throw std::runtime_error("broken"); }, 1, 1);
  panel->SetAlpha(1);
  Fade(0, 1)->SetEase(Ease::Linear);
  runtime.Step(0.5);
  EXPECT_FLOAT_EQ(panel->Alpha(), 0.5f);
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
}

// Creating the tween changes nothing; even a step of 0 s then finishes it. Progress can't simply
// be elapsed over duration here, since 0 / 0 is not a number.
TEST_F(TweenTest, ZeroDurationEndsInTheFirstFrame) {
  panel->SetAlpha(1);
  Fade(0.5f, 0);
  EXPECT_EQ(panel->Alpha(), 1.0f);
  runtime.Step(0);
  EXPECT_EQ(panel->Alpha(), 0.5f);
}

}  // namespace
}  // namespace qemo::engine::test
