// The table scene's store: its paths, its three commands, and the registrations it holds
// back until the board has answered the table's initiation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/board_keys.h"
#include "mahjong/table/game_table_data.h"

namespace qemo::mahjong::test {
namespace {

class GameTableDataTest : public qemo::test::BoardTest {
 protected:
  GameTableDataTest() {
    Store::Root()->Set("board", ParseJson(R"({"state": 10, "players": [{"uid": 9, "ready": false}, {"uid": 5}]})"));
    for (const char* key : {BoardKeys::READY, BoardKeys::LEAVE}) {
      Store::Root()->Register(&keys, key, [this, key](Store*, ObserverCallbackEventArgs&) { invoked.push_back(key); },
                              1);
    }
  }
  int keys = 0;
  std::vector<std::string> invoked;
};

TEST_F(GameTableDataTest, RegistrationsWaitForTheBoardsAnswerAtTheEndOfTheFrame) {
  auto store = std::make_unique<GameTableData>();
  std::vector<std::string> seen;
  int hud = 0;
  store->OnUpdated(&hud, GameTableData::ON_INITED,
                   [&](Store*, ObserverCallbackEventArgs& e) { seen.push_back("inited " + WriteJson(e.Context.Json())); });
  store->OnUpdated(&hud, "players[0].ready",
                   [&](Store*, ObserverCallbackEventArgs& e) { seen.push_back("ready " + WriteJson(e.Context.Json())); });
  store->RegisterCallBack(&hud, "OnSetPlayerInfo", [&](Store*, ObserverCallbackEventArgs&) { seen.push_back("info"); });

  // Nothing is in place yet: the commands reach no handler, the watchers were not called.
  EXPECT_FALSE(store->Do(GameTableData::ON_CLICK_READY));
  EXPECT_FALSE(store->Do("OnSetPlayerInfo"));
  EXPECT_FALSE(store->GetBool(GameTableData::ON_INITED));
  EXPECT_TRUE(seen.empty());

  runtime.Step(0.05);
  EXPECT_TRUE(store->IsInited());
  // Called once each at the answer with the values then; "OnInited" is never seen false.
  EXPECT_EQ(seen, (std::vector<std::string>{"inited true", "ready false"}));
  Store::Root()->Set("board.players[0].ready", true);
  EXPECT_EQ(seen.back(), "ready true");
  EXPECT_TRUE(store->Do("OnSetPlayerInfo"));
  EXPECT_EQ(seen.back(), "info");

  // From now on a registration takes effect at once.
  store->RegisterCallBack(&hud, "WinPrompt", [&](Store*, ObserverCallbackEventArgs&) { seen.push_back("prompt"); });
  EXPECT_TRUE(store->Do("WinPrompt"));
  EXPECT_EQ(seen.back(), "prompt");
}

TEST_F(GameTableDataTest, PlayersPathsAreTheBoardsAndEverythingElseIsTheRoots) {
  auto store = std::make_unique<GameTableData>();
  EXPECT_EQ(store->GetInt("players[1].uid"), 5);
  EXPECT_TRUE(Store::Root()->GetObj("players[1].uid").IsNull());
  EXPECT_EQ(store->GetInt("board.state"), 10);
  store->Set("players[1].score", 12);
  EXPECT_EQ(Store::Root()->GetInt("board.players[1].score"), 12);
  // The local value stays in the store.
  EXPECT_TRUE(Store::Root()->GetObj(GameTableData::ON_INITED).IsNull());
}

TEST_F(GameTableDataTest, TheButtonsCommandsReachTheBoardLeavingOnlyBeforeTheGameIsOver) {
  auto store = std::make_unique<GameTableData>();
  runtime.Step(0.05);
  EXPECT_TRUE(store->Do(GameTableData::ON_CLICK_READY));
  EXPECT_TRUE(store->Do(GameTableData::ON_CLICK_LEAVE));
  Store::Root()->Set(BoardKeys::GAME_OVER, true);
  EXPECT_TRUE(store->Do(GameTableData::ON_CLICK_LEAVE));
  EXPECT_TRUE(store->Do(GameTableData::ON_CLICK_INVITE));
  EXPECT_EQ(invoked, (std::vector<std::string>{BoardKeys::READY, BoardKeys::LEAVE}));
}

TEST_F(GameTableDataTest, ARegistrantThatUnregistersBeforeTheAnswerIsNeverCalled) {
  auto store = std::make_unique<GameTableData>();
  int called = 0;
  {
    auto gone = std::make_unique<int>(0);
    store->RegisterCallBack(gone.get(), "OnSetPlayerInfo", [&](Store*, ObserverCallbackEventArgs&) { ++called; });
    store->OnUpdated(gone.get(), "board.state", [&](Store*, ObserverCallbackEventArgs&) { ++called; });
    // What a store-bound component does when it is disabled, through the base class.
    static_cast<Store*>(store.get())->Unregister(gone.get());
  }
  runtime.Step(0.05);
  EXPECT_TRUE(store->IsInited());
  EXPECT_FALSE(store->Do("OnSetPlayerInfo"));
  Store::Root()->Set("board.state", 20);
  EXPECT_EQ(called, 0);
}

TEST_F(GameTableDataTest, AStoreDroppedBeforeItsFrameEndsAsksForNothing) {
  auto store = std::make_unique<GameTableData>();
  store.reset();
  runtime.Step(0.05);
  runtime.Step(0.05);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 0u);
}

}  // namespace
}  // namespace qemo::mahjong::test
