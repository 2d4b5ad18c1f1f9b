// The table's emoji controller on a small table: four seat anchors, a container that is
// moved and scaled (so that the mover's flight must be in its space), and an inactive
// skeleton template. The throws of each emoji near and far, unknown ones, throws in a row,
// seats without anchors and the controller going inactive mid-throw.
#include "chat/ui_emoji_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/board_keys.h"
#include "chat/chat_fixture.h"
#include "core/json.h"
#include "engine/audio/audio_mixer.h"
#include "engine/tween/tweens.h"
#include "store/loom.h"

namespace qemo::test {
namespace {

using engine::Vector3;

// Anchors by seat index. The table stays at the origin, so these local positions are world
// positions too and can be compared with WorldPosition.
constexpr Vector3 ANCHORS[] = {{-560, -220, 0}, {560, 40, 0}, {0, 300, 0}, {-560, 100, 0}};
constexpr Vector3 CONTAINER_AT{100, 50, 5};
constexpr Vector3 CONTAINER_SCALE{2, 2, 1};
constexpr Vector3 TEMPLATE_AT{3, 4, 0};
// An eighth of a second is exact in binary, so sums of frames carry no rounding error and the
// start times below can be compared for equality.
constexpr double FRAME = 0.125;

bool Near(Vector3 a, Vector3 b) {
  return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}
std::string Show(Vector3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Builds the table in code and drives the controller through the store: Throw announces a throw,
// which waits in the controller's queue until a later frame starts it. Shown and Part then look at
// the animations of the running throw, whose object names join a role and a seat, such as
// "Mover0".
class UIEmojiControllerTest : public ChatTest {
 protected:
  UIEmojiControllerTest() {
    Loom::Instantiate();
    engine::GameObject* table = runtime.CreateObject("Table");
    for (size_t i = 0; i < std::size(ANCHORS); ++i) {
      engine::GameObject* anchor = runtime.CreateObject("Seat" + std::to_string(i), table);
      anchor->SetLocalPosition(ANCHORS[i]);
      anchors.push_back(anchor);
    }
    container = runtime.CreateObject("Container", table);
    container->SetLocalPosition(CONTAINER_AT);
    container->SetLocalScale(CONTAINER_SCALE);
    engine::GameObject* original = runtime.CreateObject("EmojiAni", table);
    original->SetLocalPosition(TEMPLATE_AT);
    // The template itself stays hidden and is no part of a throw; its copies are shown. "idle" is
    // the animation a copy keeps when its emoji type is unknown.
    original->SetActive(false);
    auto* skeleton = original->AddComponent<engine::SkeletonAnimation>();
    skeleton->SetAnimationName("idle");
    engine::GameObject* object = runtime.CreateObject("Emoji", table);
    // Inactive while its fields are filled in, so that the controller wakes with its anchors,
    // template and container in place.
    object->SetActive(false);
    controller = object->AddComponent<UIEmojiController>();
    // The position in Targets is the seat index that a throw names, so 0 to 3 have an anchor, and
    // -1 and 4 do not.
    for (engine::GameObject* anchor : anchors) controller->Targets.push_back({anchor});
    controller->Template = skeleton;
    controller->Container = container;
    object->SetActive(true);
    runtime.Step(FRAME);
  }

  void Throw(const std::string& type, int source, int target) {
    Store::Root()->Do(BoardKeys::SEND_EMOJI,
                      JsonValue(MakeObject({{"type", type}, {"source", source}, {"target", target}})));
  }
  // The small tolerance keeps a rounded sum from adding a frame: 1 s is 8 frames and 3 s are 24.
  void StepFor(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += FRAME) runtime.Step(FRAME);
  }
  // The throw's animations: "<object>=<animation>" in order of creation.
  std::string Shown() const {
    std::string text;
    for (const auto& a : controller->Animations()) {
      if (!a) continue;
      text += (text.empty() ? "" : " ") + a->gameObject()->Name() + "=" + a->AnimationName();
    }
    return text;
  }
  engine::GameObject* Part(const std::string& name) const {
    for (const auto& a : controller->Animations()) {
      if (a && a->gameObject()->Name() == name) return a->gameObject();
    }
    return nullptr;
  }
  // The target anchor in the container's space, as the mover's flight ends there.
  static Vector3 InContainer(Vector3 world, Vector3 offset) {
    // For seat 2 and the hammer's offset: (0, 300) less (100, 50) is (-100, 250), halved by the
    // scale to (-50, 125), and with the offset -110 the flight ends at (-160, 125). The offset is
    // added after the division, so it counts in container units. The height z is not converted but
    // fixed by MOVE_Z.
    Vector3 local = Vector3::Divide(world - CONTAINER_AT, CONTAINER_SCALE) + offset;
    local.z = UIEmojiController::MOVE_Z;
    return local;
  }

  std::vector<engine::GameObject*> anchors;
  engine::GameObject* container = nullptr;
  UIEmojiController* controller = nullptr;
};

TEST_F(UIEmojiControllerTest, EachEmojiPlaysItsPartsNearAndFar) {
  struct Case {
    const char* type;
    int source;
    int target;
    const char* shown;
    // Added to the target's point in container space; it shifts the end of the mover's flight, not
    // the receiver.
    Vector3 offset;
    // Seconds the mover waits at the thrower before it flies.
    double delay;
    const char* sound;
    // One sound per part, so 3 where the thrower has an animation of its own and 2 where it has
    // none.
    int sounds;
  };
  // Each emoji comes twice: first at seat 1 or 2, then at seat 0 or 3, which takes another
  // receiver animation. For the hammer the mover's animation changes too, and the offset changes
  // sides.
  for (const Case& c : std::vector<Case>{
           {"bomb", 0, 2, "Receiver2=zhadanDH2 Mover0=zhadanDH1", {}, 0, "Emoji_bomb", 2},
           {"bomb", 1, 3, "Receiver3=zhadanDH3 Mover1=zhadanDH1", {}, 0, "Emoji_bomb", 2},
           {"kiss", 0, 1, "Sender0=qinwenDH2 Receiver1=qinwenDH3 Mover0=qinwenDH1", {}, 0.33, "Emoji_kiss", 3},
           {"kiss", 2, 0, "Sender2=qinwenDH2 Receiver0=qinwenDH4 Mover2=qinwenDH1", {}, 0.33, "Emoji_kiss", 3},
           {"flower", 3, 2, "Sender3=xianhuaDH2 Receiver2=xianhuaDH3 Mover3=xianhuaDH1", {0, -35, 0}, 0.16,
            "Emoji_flower", 3},
           {"flower", 0, 3, "Sender0=xianhuaDH2 Receiver3=xianhuaDH4 Mover0=xianhuaDH1", {0, -35, 0}, 0.16,
            "Emoji_flower", 3},
           {"hammer", 0, 2, "Receiver2=qiaodaDH2 Mover0=qiaodaDH1", {-110, 0, 0}, 0, "Emoji_beat", 2},
           {"hammer", 0, 3, "Receiver3=qiaodaDH4 Mover0=qiaodaDH3", {110, 0, 0}, 0, "Emoji_beat", 2},
       }) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.source) + " -> " + std::to_string(c.target));
    // The sounds of the case before would otherwise be counted again.
    engine::AudioMixer::Clear();
    Throw(c.type, c.source, c.target);
    runtime.Step(FRAME);
    ASSERT_TRUE(controller->IsPlaying());
    EXPECT_EQ(Shown(), c.shown);
    // Every part started its sound, all in this frame, at full volume without delay.
    EXPECT_EQ(engine::AudioMixer::Count(c.sound), c.sounds);
    ASSERT_EQ(engine::AudioMixer::Played().size(), static_cast<size_t>(c.sounds));
    EXPECT_EQ(engine::AudioMixer::Played()[0].volume, 1);
    EXPECT_EQ(engine::AudioMixer::Played()[0].delay, 0);
    const std::string source = std::to_string(c.source);
    // The bomb and the hammer have no sender part, so this check applies to the kiss and the
    // flower.
    if (engine::GameObject* sender = Part("Sender" + source)) {
      EXPECT_TRUE(Near(sender->WorldPosition(), ANCHORS[c.source])) << Show(sender->WorldPosition());
    }
    engine::GameObject* receiver = Part("Receiver" + std::to_string(c.target));
    ASSERT_NE(receiver, nullptr);
    EXPECT_TRUE(Near(receiver->WorldPosition(), ANCHORS[c.target])) << Show(receiver->WorldPosition());
    EXPECT_EQ(receiver->LocalScale(), UIEmojiController::SHOWN_SCALE);

    // The mover waits for its delay at the thrower, then flies for 1 s to the target's point.
    engine::GameObject* mover = Part("Mover" + source);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->Parent(), container);
    EXPECT_EQ(mover->LocalScale(), UIEmojiController::SHOWN_SCALE);
    EXPECT_TRUE(Near(mover->WorldPosition(), ANCHORS[c.source])) << Show(mover->WorldPosition());
    const Vector3 end = InContainer(ANCHORS[c.target], c.offset);
    const double flown = c.delay + UIEmojiController::MOVE_SECONDS;
    double elapsed = 0;
    // Stops at the last frame before the delay is over. For the kiss (0.33 s) that is 0.25, since
    // 0.375 would be past it; with no delay the loop takes no step.
    for (; elapsed + FRAME < c.delay; elapsed += FRAME) runtime.Step(FRAME);
    EXPECT_TRUE(Near(mover->WorldPosition(), ANCHORS[c.source])) << "at " << elapsed << " " << Show(mover->WorldPosition());
    // Goes on to the last frame before the landing: 1.25 for the kiss, which lands at 1.33, and
    // 0.875 for the bomb, which lands at 1. The mover must still be short of its end there, and on
    // it one frame later.
    for (; elapsed + FRAME < flown; elapsed += FRAME) runtime.Step(FRAME);
    EXPECT_FALSE(Near(mover->LocalPosition(), end)) << "at " << elapsed;
    runtime.Step(FRAME);
    elapsed += FRAME;
    EXPECT_TRUE(Near(mover->LocalPosition(), end)) << Show(mover->LocalPosition()) << " against " << Show(end);

    // 3 s after the start everything is gone.
    for (; elapsed + FRAME < UIEmojiController::PLAY_SECONDS; elapsed += FRAME) runtime.Step(FRAME);
    EXPECT_TRUE(controller->IsPlaying());
    EXPECT_NE(Part("Mover" + source), nullptr);
    runtime.Step(2 * FRAME);
    EXPECT_FALSE(controller->IsPlaying());
    EXPECT_TRUE(controller->Animations().empty());
    EXPECT_EQ(container->ChildCount(), 0u);
  }
}

TEST_F(UIEmojiControllerTest, AnUnknownTypeShowsTheTemplatesAnimationWithoutSoundOrFlight) {
  Throw("confetti", 0, 2);
  runtime.Step(FRAME);
  EXPECT_EQ(Shown(), "Receiver2=idle Mover0=idle");
  EXPECT_TRUE(Near(Part("Receiver2")->WorldPosition(), ANCHORS[2]));
  // With no flight to place it, the mover keeps the local position it copied from the template
  // instead of going to the thrower.
  EXPECT_EQ(Part("Mover0")->LocalPosition(), TEMPLATE_AT);
  EXPECT_EQ(Part("Mover0")->LocalScale(), UIEmojiController::SHOWN_SCALE);
  EXPECT_FALSE(engine::Tweens::IsTweening(Part("Mover0")));
  EXPECT_TRUE(engine::AudioMixer::Played().empty());
  StepFor(UIEmojiController::PLAY_SECONDS);
  EXPECT_FALSE(controller->IsPlaying());
  EXPECT_EQ(container->ChildCount(), 0u);
}

TEST_F(UIEmojiControllerTest, ThrowsAnnouncedTogetherPlayOneAfterAnotherInOrder) {
  Throw("kiss", 1, 0);
  Throw("bomb", 2, 3);
  Throw("hammer", 3, 1);
  // Empty announcements are not throws.
  Store::Root()->Do(BoardKeys::SEND_EMOJI, JsonValue(MakeObject()));
  // Neither an empty object nor an announcement without a value is queued, so the count stays at
  // the three real throws.
  Store::Root()->Do(BoardKeys::SEND_EMOJI);
  EXPECT_EQ(controller->QueuedCount(), 3u);
  // Each throw as it starts: its parts and the time; the next starts in the frame after
  // one has played its 3 s.
  std::vector<std::string> seen;
  std::vector<double> starts;
  bool playing = false;
  // Ten seconds hold all three: they start 3.125 s apart, so the last one is over about 9.4 s in.
  for (double t = 0; t < 10; t += FRAME) {
    runtime.Step(FRAME);
    // A start is seen as a change from idle to playing. This works because a throw leaves one idle
    // frame before the next; without that frame two throws would look like one.
    if (controller->IsPlaying() && !playing) {
      seen.push_back(Shown());
      starts.push_back(runtime.Time());
    }
    playing = controller->IsPlaying();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Sender1=qinwenDH2 Receiver0=qinwenDH4 Mover1=qinwenDH1",
                                            "Receiver3=zhadanDH3 Mover2=zhadanDH1",
                                            "Receiver1=qiaodaDH2 Mover3=qiaodaDH1"}));
  ASSERT_EQ(starts.size(), 3u);
  // Three seconds of play and the idle frame: 3.125 s.
  EXPECT_EQ(starts[1] - starts[0], UIEmojiController::PLAY_SECONDS + FRAME);
  EXPECT_EQ(starts[2] - starts[1], UIEmojiController::PLAY_SECONDS + FRAME);
  EXPECT_EQ(engine::AudioMixer::PlayedNames(),
            "Emoji_kiss Emoji_kiss Emoji_kiss Emoji_bomb Emoji_bomb Emoji_beat Emoji_beat");
  EXPECT_FALSE(controller->IsPlaying());
}

TEST_F(UIEmojiControllerTest, AThrowWithoutAnAnchorIsSkippedAndTheNextPlays) {
  Throw("kiss", -1, 2);
  Throw("bomb", 0, 4);
  Throw("hammer", 0, 2);
  // A skipped throw uses up the frame in which it is taken from the queue, so the two warnings
  // come one frame apart and the hammer starts in the third.
  runtime.Step(FRAME);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "the kiss thrown from seat -1 at seat 2 has no anchor"), 1u);
  runtime.Step(FRAME);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "the bomb thrown from seat 0 at seat 4 has no anchor"), 1u);
  runtime.Step(FRAME);
  EXPECT_EQ(Shown(), "Receiver2=qiaodaDH2 Mover0=qiaodaDH1");
  EXPECT_EQ(engine::AudioMixer::PlayedNames(), "Emoji_beat Emoji_beat");
}

TEST_F(UIEmojiControllerTest, GoingInactiveMidThrowDropsItAndKeepsTheQueue) {
  Throw("flower", 0, 1);
  Throw("bomb", 0, 2);
  runtime.Step(FRAME);
  // The flower has now played 1 s of its 3, and the bomb is still queued.
  StepFor(1);
  ASSERT_TRUE(controller->IsPlaying());
  controller->gameObject()->SetActive(false);
  EXPECT_FALSE(controller->IsPlaying());
  EXPECT_TRUE(controller->Animations().empty());
  // The controller lets go of the animations at once; the container is checked a frame later, when
  // their objects have been removed.
  runtime.Step(FRAME);
  EXPECT_EQ(container->ChildCount(), 0u);
  // Inactive, it hears nothing; what was queued before waits.
  Throw("kiss", 0, 3);
  runtime.Step(FRAME);
  // The one left is the bomb: the flower was dropped and the kiss, announced while inactive, was
  // not heard.
  EXPECT_EQ(controller->QueuedCount(), 1u);

  controller->gameObject()->SetActive(true);
  runtime.Step(FRAME);
  EXPECT_EQ(Shown(), "Receiver2=zhadanDH2 Mover0=zhadanDH1");
  // The stopped throw's wait (due 1.75 s from now) does not end this one early.
  StepFor(UIEmojiController::PLAY_SECONDS - 2 * FRAME);
  EXPECT_TRUE(controller->IsPlaying());
  runtime.Step(2 * FRAME);
  EXPECT_FALSE(controller->IsPlaying());
  EXPECT_EQ(controller->QueuedCount(), 0u);
}

}  // namespace
}  // namespace qemo::test
