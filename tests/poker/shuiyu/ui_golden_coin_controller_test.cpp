// The coin flights under the manual clock: the timeline of a settlement by who lost and won,
// one sound a flight, a seat without a position, and the pool of targets while coins fly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/audio/audio_mixer.h"
#include "engine/render/particle_system.h"
#include "poker/shuiyu/poker_table_fixture.h"
#include "poker/shuiyu/sy_table_keys.h"
#include "poker/shuiyu/ui_golden_coin_controller.h"
#include "store/store.h"
#include "ui/windows/particles/particle_target.h"

namespace qemo::poker::test {
namespace {

using K = SyTableKeys;

class UIGoldenCoinControllerTest : public PokerTableTest {
 protected:
  UIGoldenCoinControllerTest() {
    engine::GameObject* root = runtime.CreateObject("Coins");
    engine::GameObject* coin = runtime.CreateObject("GoldenCoin", root);
    auto* system = coin->AddComponent<engine::ParticleSystem>();
    system->Main().duration = COIN_SECONDS;
    system->Main().loop = false;
    coin->SetActive(false);
    engine::GameObject* target = runtime.CreateObject("PT", root);
    auto* steering = target->AddComponent<ParticleTarget>();
    target->SetActive(false);
    coins = root->AddComponent<UIGoldenCoinController>();
    coins->GoldenCoinTemplate = system;
    coins->PTTemplate = steering;
    for (int i = 0; i < 4; ++i) {
      engine::GameObject* point = runtime.CreateObject("Seat_" + std::to_string(i), root);
      point->SetLocalPosition({100.0f * i, -50.0f * i, 3});
      coins->TargetPositions.push_back({point});
    }
    for (const char* key : {K::SY_SEND_COINS_FINISHED, K::SY_SHOW_TIME, K::SY_SHOW_RESULT_END}) {
      Store::Root()->Register(this, key, [this, key](Store*, ObserverCallbackEventArgs&) { Note(key); });
    }
  }
  ~UIGoldenCoinControllerTest() override { Store::Root()->Unregister(this); }

  void Note(const std::string& what) {
    line += (line.empty() ? "" : " ") + what + "@" +
            std::to_string(static_cast<int>((runtime.Time() - start) * 10 + 0.5));
  }
  // Runs the settlement for seconds, noting every flight (by its sound) and event.
  std::string Settle(const std::string& context, double seconds) {
    line.clear();
    start = runtime.Time();
    int flights = 0;
    Store::Root()->Do(K::SY_SEND_COINS, ParseJson(context));
    for (double t = 0; t < seconds; t += FRAME) {
      for (; flights < engine::AudioMixer::Count(UIGoldenCoinController::COIN_SOUND); ++flights) Note("coin");
      runtime.Step(FRAME);
    }
    return line;
  }

  static constexpr float COIN_SECONDS = 1.5f;
  UIGoldenCoinController* coins = nullptr;
  std::string line;
  double start = 0;
};

TEST_F(UIGoldenCoinControllerTest, ASettlementPaysTheBankerThenTheWinnersThenClosesTheRound) {
  struct Case {
    const char* context;
    const char* timeline;
  };
  const Case cases[] = {
      {R"({"losers": [1, 3], "winners": [2], "bankerIndex": 0})",
       "coin@0 coin@0 coin@10 SySendCoinsFinished@20 SyShowTime@40 SyShowResultEnd@40"},
      {R"({"losers": [], "winners": [1], "bankerIndex": 0})", "coin@0 SySendCoinsFinished@10 SyShowTime@30 SyShowResultEnd@30"},
      {R"({"losers": [], "winners": [], "bankerIndex": 2})", "SySendCoinsFinished@0 SyShowTime@20 SyShowResultEnd@20"},
      {R"({"winners": [3], "bankerIndex": 1})", "coin@0 SySendCoinsFinished@10 SyShowTime@30 SyShowResultEnd@30"},
      // A seat without a position flies nothing; the timing stays.
      {R"({"losers": [7], "winners": [0], "bankerIndex": 1})", "coin@10 SySendCoinsFinished@20 SyShowTime@40 SyShowResultEnd@40"},
      {"null", ""},
  };
  for (const Case& c : cases) {
    engine::AudioMixer::Clear();
    EXPECT_EQ(Settle(c.context, 5), c.timeline) << c.context;
  }
}

TEST_F(UIGoldenCoinControllerTest, AFlightStartsAtTheSenderAndSteersToTheReceiver) {
  Store::Root()->Do(K::SY_SEND_COINS, ParseJson(R"({"losers": [2], "bankerIndex": 1})"));
  ASSERT_EQ(coins->PoolSize(), 1u);
  ParticleTarget* target = coins->GetParticleTarget();  // a busy target is not given out again
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(coins->PoolSize(), 2u);
  target->IsUsing = true;
  std::vector<ParticleTarget*> flying;
  for (ParticleTarget* t : coins->gameObject()->GetComponentsInChildren<ParticleTarget>()) {
    if (t != target && t->ps) flying.push_back(t);
  }
  ASSERT_EQ(flying.size(), 1u);
  ExpectNear(flying[0]->ps->gameObject()->WorldPosition(), {200, -100, -1});
  ExpectNear(flying[0]->gameObject()->WorldPosition(), {100, -50, -1});
  EXPECT_TRUE(flying[0]->IsPlaying());
  Run(2);
  EXPECT_FALSE(flying[0]->IsUsing);  // free again once its coins stopped
}

// Targets are taken only when free: a second settlement while coins still fly makes new
// ones, and once all have landed the pool serves again without growing.
TEST_F(UIGoldenCoinControllerTest, TheTargetPoolGrowsOnlyWithTheFlightsInTheAir) {
  Store::Root()->Do(K::SY_SEND_COINS, ParseJson(R"({"losers": [1, 3], "winners": [2], "bankerIndex": 0})"));
  Run(0.5);
  EXPECT_EQ(coins->PoolSize(), 2u);
  Store::Root()->Do(K::SY_SEND_COINS, ParseJson(R"({"losers": [2], "bankerIndex": 0})"));
  EXPECT_EQ(coins->PoolSize(), 3u);
  Run(0.6);  // the first settlement's winner flies while three are in the air
  EXPECT_EQ(coins->PoolSize(), 4u);
  Run(5);
  Store::Root()->Do(K::SY_SEND_COINS, ParseJson(R"({"losers": [1, 2, 3], "bankerIndex": 0})"));
  EXPECT_EQ(coins->PoolSize(), 4u);
  EXPECT_EQ(engine::AudioMixer::Count(UIGoldenCoinController::COIN_SOUND), 7);
}

}  // namespace
}  // namespace qemo::poker::test
