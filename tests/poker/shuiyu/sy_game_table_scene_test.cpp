// The built-in poker table scene: its store scope over the real board, the card layer
// dealing and opening hands that a screen dump shows, and the start effect.
#include <gtest/gtest.h>

#include <string>

#include "board/board_table_fixture.h"
#include "engine/audio/audio_mixer.h"
#include "engine/resources/scene_loader.h"
#include "engine/runtime/routine.h"
#include "engine/widgets/dump_tree.h"
#include "poker/shuiyu/sy_player.h"
#include "poker/shuiyu/sy_table_data.h"
#include "poker/shuiyu/sy_table_controller.h"
#include "poker/shuiyu/sy_table_keys.h"
#include "poker/shuiyu/ui_golden_coin_controller.h"
#include "poker/shuiyu/ui_sy_default_action_sender.h"
#include "poker/shuiyu/sy_table_view.h"
#include "poker/shuiyu/ui_sy_game_state_effects_controller.h"
#include "ui/binding/store/ui_store.h"

namespace qemo::poker::test {
namespace {

// Loads the built-in table scene over a board of four players and drives it in frames of 0.05 s.
// The tests reach the scene's components by path, then start a deal, open a hand or send a message
// through the root store, and read the outcome from the screen dump, the played sounds and the
// components. Time passes only while frames are stepped, so the number of steps sets how long each
// test allows.
class SyGameTableSceneTest : public qemo::test::BoardTableTest {
 protected:
  SyGameTableSceneTest() {
    // The mixer's record is static and outlives a test; without this the sound counts could
    // include those of an earlier one.
    engine::AudioMixer::Clear();
    // Role 1 makes uid 7 a watcher, so three of the four seats take part in a deal.
    Initial(R"("players": [{"uid": 9, "status": {"role": 0}}, {"uid": 5, "status": {"role": 0}},
                           {"uid": 7, "status": {"role": 1}}, {"uid": 3, "status": {"role": 0}}])");
    EXPECT_TRUE(engine::SceneLoader::LoadScene(BoardKeys::SY_GAME_TABLE_SCENE_NAME));
    runtime.Step(0.05);
  }
  template <class T>
  T* At(const std::string& path) const {
    // Null both for a missing object and for one without the component, so a caller that goes on
    // to use the result asserts first.
    engine::GameObject* object = runtime.Find("SyGameTable/" + path);
    return object ? object->GetComponent<T>() : nullptr;
  }
};

TEST_F(SyGameTableSceneTest, TheSceneDealsAndOpensHandsUnderItsTableStore) {
  engine::GameObject* root = runtime.Find("SyGameTable");
  ASSERT_NE(root, nullptr);
  auto* store = dynamic_cast<SyTableData*>(root->GetComponent<UIStore>()->Datas());
  ASSERT_NE(store, nullptr);
  runtime.Step(0.05);
  EXPECT_TRUE(store->IsInited());

  auto* layer = At<SyTableView>("TableView");
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->Players.size(), 4u);
  EXPECT_TRUE(layer->Players[0].target->IsMe);
  EXPECT_FALSE(layer->Players[1].target->IsMe);
  // The deal is a routine and moves on with the frames below; 60 of them allow it 3 s, and the
  // loop ends early once it is done.
  engine::RoutineHandle deal = layer->StartRoutine(layer->SendPoker(4, 3));
  for (int i = 0; i < 60 && !deal.Done(); ++i) runtime.Step(0.05);
  EXPECT_TRUE(deal.Done());
  EXPECT_EQ(engine::AudioMixer::Count(SyTableView::SEND_CARD_SOUND), 3);  // seat 2 only watches
  EXPECT_EQ(layer->Players[2].target->Pokers.size(), 0u);
  // 523 and 811 show as Card_52 and Card_81, the id without its last digit. The six frames after
  // this make 0.3 s, more than the 0.2 s a flip takes.
  layer->OpenCard(0, ParseJsonObject(R"({"cards": [523, 811, 0, 0], "info": ["对子", "散牌"]})"),
                  SyPlayer::SyResultType::Win);
  for (int i = 0; i < 6; ++i) runtime.Step(0.05);
  const std::string dump = engine::DumpTree();
  EXPECT_NE(dump.find("Card_52"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Card_81"), std::string::npos);
  EXPECT_NE(dump.find("Card_Back"), std::string::npos);
  EXPECT_NE(dump.find("对子    散牌"), std::string::npos);
  // The table is in state 30, the players choosing their groups: no badge yet.
  EXPECT_EQ(dump.find("SyTextWin"), std::string::npos);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(SyGameTableSceneTest, TheStartEffectShowsForASecondWithItsSound) {
  engine::GameObject* root = runtime.Find("SyGameTable");
  ASSERT_NE(root, nullptr);
  engine::GameObject* start = root->FindChild("Effects/GameStart");  // hidden until it plays
  ASSERT_NE(start, nullptr);
  // The effect starts within this call: it is active before another frame is stepped.
  Store::Root()->Do(SyTableKeys::SY_BANK);
  EXPECT_TRUE(start->ActiveSelf());
  EXPECT_NE(engine::DumpTree().find("SyGameStart"), std::string::npos);
  for (int i = 0; i < 20; ++i) runtime.Step(0.05);
  EXPECT_FALSE(start->ActiveSelf());
  ASSERT_EQ(engine::AudioMixer::Played().size(), 1u);
  EXPECT_EQ(engine::AudioMixer::Played()[0].name, UISyGameStateEffectsController::GAME_START_SOUND);
  EXPECT_TRUE(engine::AudioMixer::Played()[0].heard);
}

// The scene's controller with its card layer and time-out sender, and the coin flights with
// a position per seat; a settlement there closes the round with the countdown shown.
TEST_F(SyGameTableSceneTest, TheSceneHoldsTheControllerAndTheCoinFlights) {
  auto* controller = At<SyTableController>("TableController");
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(SyTableController::Instance(), controller);
  EXPECT_EQ(controller->TableView.Get(), At<SyTableView>("TableView"));
  EXPECT_NE(At<UISyDefaultActionSender>("TableController"), nullptr);
  auto* coins = At<UIGoldenCoinController>("Coins");
  ASSERT_NE(coins, nullptr);
  ASSERT_EQ(coins->TargetPositions.size(), 4u);
  int shown = 0;
  Store::Root()->Register(this, SyTableKeys::SY_SHOW_RESULT_END, [&shown](Store*, ObserverCallbackEventArgs&) { ++shown; });
  // One loser and one winner give two flights, hence two coin sounds; the 90 frames allow 4.5 s
  // for both and the closing message.
  Store::Root()->Do(SyTableKeys::SY_SEND_COINS, ParseJson(R"({"losers": [1], "winners": [3], "bankerIndex": 0})"));
  for (int i = 0; i < 90; ++i) runtime.Step(0.05);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(engine::AudioMixer::Count(UIGoldenCoinController::COIN_SOUND), 2);
  EXPECT_EQ(coins->PoolSize(), 1u);  // the second flight took the first one's target again
  // The observer holds a reference to the local count, so it must be gone before the test returns.
  Store::Root()->Unregister(this);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace qemo::poker::test
