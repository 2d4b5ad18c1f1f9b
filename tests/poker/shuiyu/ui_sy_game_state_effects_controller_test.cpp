// The start and show-card effects: which board state sequences play the show-card effect,
// and the start effect held for its second while "SyBank" is handled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_keys.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/runtime.h"
#include "poker/shuiyu/sy_table_keys.h"
#include "poker/shuiyu/ui_sy_game_state_effects_controller.h"
#include "store/loom.h"
#include "store/store.h"

namespace qemo::poker::test {
namespace {

using engine::AudioMixer;
using Effects = UISyGameStateEffectsController;

// Drives the effects component by writing board states and raising SY_BANK on the root Store, then
// checks which of its two objects is active and how often the sound played. The component sits on
// an inactive root, so a test first prepares the board and then activates it to make it listen.
// Time moves only through Run, in steps of 0.05 s.
class EffectsTest : public ::testing::Test {
 protected:
  EffectsTest() {
    Loom::Instantiate();
    AudioMixer::Clear();
    engine::GameObject* root = runtime.CreateObject("Effects");
    // Inactive before the component is added, so GameStart and ShowCard are assigned before it
    // first becomes active.
    root->SetActive(false);
    start = runtime.CreateObject("GameStart", root);
    show = runtime.CreateObject("ShowCard", root);
    start->SetActive(false);
    show->SetActive(false);
    effects = root->AddComponent<Effects>();
    effects->GameStart = start;
    effects->ShowCard = show;
  }
  void Run(double seconds) {
    // Adding 0.05 repeatedly is not exact; without the small slack a rounding error could add one
    // more step to Run(0.5) than the ten intended.
    for (double t = 0; t < seconds - 1e-9; t += 0.05) runtime.Step(0.05);
  }

  engine::Runtime runtime;
  engine::GameObject* start = nullptr;
  engine::GameObject* show = nullptr;
  Effects* effects = nullptr;
};

TEST_F(EffectsTest, TheShowCardEffectPlaysOnlyWhenTheTableReturnsToReadyFromChoosingOrCalls) {
  struct Case {
    std::vector<int> states;  // the first is there when the component becomes active
    int effects;
  };
  // Only the state directly before 10 counts: 30, 60, 10 plays nothing because 60 lies between. In
  // 30, 10, 10, 30, 10 the repeated 10 adds nothing, which leaves two effects.
  const Case cases[] = {
      {{22, 30, 10}, 1}, {{22, 31, 10}, 1}, {{30, 60, 10}, 0}, {{10}, 0},
      {{30, 10, 10, 30, 10}, 2}, {{21, 22, 10}, 0},
  };
  for (const Case& c : cases) {
    std::string name;
    for (int s : c.states) name += std::to_string(s) + " ";
    SCOPED_TRACE(name);
    AudioMixer::Clear();
    Store::Root()->Set(BoardKeys::STATE, c.states.front());
    // The component keeps its last state while inactive, so the one from the previous case is
    // cleared before activation.
    effects->CurrentState = 0;
    effects->gameObject()->SetActive(true);
    int shown = 0;
    for (size_t i = 1; i < c.states.size(); ++i) {
      Store::Root()->Set(BoardKeys::STATE, c.states[i]);
      // The effect is already visible when Set returns, and one second later it must be hidden
      // again.
      if (show->ActiveSelf()) {
        ++shown;
        Run(1.0);
        EXPECT_FALSE(show->ActiveSelf());
      }
    }
    EXPECT_EQ(shown, c.effects);
    // The show-card effect plays the same sound as the start effect, so this count follows the
    // effects shown.
    EXPECT_EQ(AudioMixer::Count(Effects::GAME_START_SOUND), c.effects);
    EXPECT_FALSE(start->ActiveSelf());
    effects->gameObject()->SetActive(false);
    // Inactive: not following the board any more, the last state kept.
    Store::Root()->Set(BoardKeys::STATE, 30);
    EXPECT_EQ(effects->CurrentState, c.states.back());
  }
}

TEST_F(EffectsTest, EachBankEventHoldsItsLaterHandlersForASecondOfTheStartEffect) {
  effects->gameObject()->SetActive(true);
  std::vector<double> after;
  int later = 0;
  // Registered with -1 to come after the component's own handler, so the times noted show how long
  // that one held the event.
  Store::Root()->Register(&later, SyTableKeys::SY_BANK, [&](Store*, ObserverCallbackEventArgs&) {
    after.push_back(runtime.Time());
  }, -1);
  const double begin = runtime.Time();
  Store::Root()->Do(SyTableKeys::SY_BANK);
  EXPECT_TRUE(start->ActiveSelf());
  Run(0.5);
  // Raised at 0.5 s, while the first event is still held. Each has its own second, so the later
  // handler runs at 1.0 s and again at 1.5 s.
  Store::Root()->Do(SyTableKeys::SY_BANK);
  Run(0.5);
  // The first second is over: the effect hides though the second one still runs.
  EXPECT_FALSE(start->ActiveSelf());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NEAR(after[0] - begin, 1.0, 1e-6);
  Run(0.5);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NEAR(after[1] - begin, 1.5, 1e-6);
  EXPECT_EQ(AudioMixer::Count(Effects::GAME_START_SOUND), 2);
  effects->gameObject()->SetActive(false);
  // Once the component is inactive, the event no longer shows the start effect.
  Store::Root()->Do(SyTableKeys::SY_BANK);
  EXPECT_FALSE(start->ActiveSelf());
  Store::Root()->Unregister(&later);
}

}  // namespace
}  // namespace qemo::poker::test
