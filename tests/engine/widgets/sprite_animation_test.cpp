/*
 * Checks how a sprite animation picks its frames from an atlas and steps through them. The
 * fixture's Make builds an object with a sprite and an animation of three frames at four per
 * second; each test then steps the runtime and reads the sprite's name to see which frame is
 * shown. The stock animation runs on real time, while a subclass can replace the clock.
 */
#include <string>
#include <vector>

#include "engine/resources/atlas.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/sprite_animation.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

// Clocked by game time instead, through the protected step.
class GameTimeAnimation : public SpriteAnimation {
 protected:
  // Doesn't call the base Update, which would add real time on top of the game time.
  void Update() override { Advance(gameObject()->runtime().DeltaTime()); }
};

class SpriteAnimationTest : public EngineTest {
 protected:
  // Builds a new object on each call and points `sprite` at it. The atlas lists its frames out of
  // order and with a stray idle_01, so a correct frame list proves both the prefix filter and the
  // sorting by name. Widths of 10, 20 and 30 tell the frames apart by size.
  template <class T = SpriteAnimation>
  T* Make(bool loop) {
    std::string error;
    AtlasPtr atlas = Atlas::Parse(R"({"name": "Fx", "sprites": [
        {"name": "run_03", "width": 30, "height": 3}, {"name": "idle_01", "width": 9, "height": 9},
        {"name": "run_01", "width": 10, "height": 1}, {"name": "run_02", "width": 20, "height": 2}]})",
                                  &error);
    EXPECT_TRUE(atlas) << error;
    GameObject* object = runtime.CreateObject("Fx");
    sprite = object->AddComponent<Sprite>();
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName("run_01");
    T* animation = object->AddComponent<T>();
    animation->SetNamePrefix("run_");
    animation->SetFramesPerSecond(4);  // a frame every 0.25 s
    animation->SetLoop(loop);
    return animation;
  }
  // Null until Make has run, then the sprite of its latest call.
  Sprite* sprite = nullptr;
};

TEST_F(SpriteAnimationTest, FramesFollowRealTimeEvenWithGameTimeStopped) {
  struct Case {
    bool loop;
    std::vector<const char*> shown;  // after each frame of 0.3 s
    bool playingAtEnd;
  };
  // Time left over carries on: after four steps 1.2 s have passed, which holds four whole periods
  // of 0.25 s. Looping goes 02, 03, 01, 02; playing once stops on the last frame.
  const Case cases[] = {
      {true, {"run_02", "run_03", "run_01", "run_02"}, true},
      {false, {"run_02", "run_03", "run_03", "run_03"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop ? "loop" : "once");
    runtime.SetTimeScale(0);
    SpriteAnimation* animation = Make(c.loop);
    EXPECT_EQ(animation->Frames(), (std::vector<std::string>{"run_01", "run_02", "run_03"}));
    for (const char* name : c.shown) {
      runtime.Step(0.3);
      EXPECT_EQ(sprite->SpriteName(), name);
    }
    EXPECT_EQ(animation->IsPlaying(), c.playingAtEnd);
    EXPECT_EQ(sprite->Width(), c.loop ? 20 : 30);  // pixel snap takes the frame's size
  }
}

TEST_F(SpriteAnimationTest, PauseHoldsAndResetStartsOver) {
  SpriteAnimation* animation = Make(false);
  runtime.Step(0.3);
  animation->Pause();
  runtime.Step(0.3);
  EXPECT_EQ(sprite->SpriteName(), "run_02");
  EXPECT_EQ(animation->FrameIndex(), 1);
  // Shows the first frame at once, without a step, and also lifts the pause.
  animation->ResetToBeginning();
  EXPECT_EQ(sprite->SpriteName(), "run_01");
  EXPECT_TRUE(animation->IsPlaying());
  runtime.Step(0.3);
  EXPECT_EQ(sprite->SpriteName(), "run_02");
}

TEST_F(SpriteAnimationTest, AFrameLongerThanASecondCountsAsOne) {
  Make(true);
  runtime.Step(5);  // four periods, not twenty
  EXPECT_EQ(sprite->SpriteName(), "run_01");
}

TEST_F(SpriteAnimationTest, ASubclassMayClockItByGameTime) {
  Make<GameTimeAnimation>(true);
  // DeltaTime is 0 at this scale, so the frame holds until the scale is 1 again.
  runtime.SetTimeScale(0);
  runtime.Step(0.3);
  EXPECT_EQ(sprite->SpriteName(), "run_01");
  runtime.SetTimeScale(1);
  runtime.Step(0.3);
  EXPECT_EQ(sprite->SpriteName(), "run_02");
}

}  // namespace
}  // namespace qemo::engine::test
