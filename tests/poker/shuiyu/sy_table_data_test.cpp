// The table stores over the real board: what their base holds back until the board has
// answered the table's initiation, the seat paths, and the buttons' keys of each store.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board_keys.h"
#include "board/board_table_fixture.h"
#include "board/table_data.h"
#include "poker/niuniu/nn_game_table_data.h"
#include "poker/shuiyu/sy_table_data.h"
#include "store/store_path.h"

namespace qemo::poker::test {
namespace {

// Checks SyTableData and NnGameTableData against the real board held in the root Store. A store
// queues callbacks and path observers until a runtime step brings the board's answer, so most
// tests build a store, register or press keys, step 0.05 s and then look at what ran. Board values
// live in the shared root, so what one pass of a loop sets is still there for the next. The
// fixture gathers the requests to the board in events, which Actions turns into text and empties.
class SyTableDataTest : public qemo::test::BoardTableTest {
 protected:
  SyTableDataTest() {
    Initial(R"("players": [{"uid": 9, "ready": false}, {"uid": 5, "ready": true}])");
    Listen(StorePath::BOARD_DO);
    // Whatever the setup recorded is dropped, so the first Actions call reports only what the test
    // itself caused.
    events.clear();
  }
  // The table actions the board was asked for since the last call.
  std::string Actions() {
    std::string text;
    for (const std::string& e : events) {
      // An event is the BOARD_DO name, one separator character and the action, so size + 1 leaves
      // just the JSON. Several actions are joined with a bar, so an unexpected extra one fails the
      // comparison.
      if (e.starts_with(StorePath::BOARD_DO)) text += (text.empty() ? "" : " | ") + e.substr(std::string(StorePath::BOARD_DO).size() + 1);
    }
    events.clear();
    return text;
  }
};

using MakeStore = std::function<std::unique_ptr<TableData>()>;
// The order matters: the buttons' test picks entry 0 or 1 by position. Each call makes a new store
// that still waits for its answer.
const std::pair<const char*, MakeStore> STORES[] = {
    {"SyTableData", [] { return std::make_unique<SyTableData>(); }},
    {"NnGameTableData", [] { return std::make_unique<NnGameTableData>(); }},
};

TEST_F(SyTableDataTest, QueuedKeysThenPathObserversTakeEffectAtTheAnswerWithTheValuesThen) {
  for (const auto& [name, make] : STORES) {
    SCOPED_TRACE(name);
    std::unique_ptr<TableData> store = make();
    std::vector<std::string> seen;
    int screen = 0;
    store->OnUpdated(&screen, TableData::ON_INITED, [&](Store*, ObserverCallbackEventArgs& e) {
      seen.push_back("inited " + WriteJson(e.Context.Json()));
      // The keys are in place before the first path observer is called.
      seen.push_back(std::string("reset ") + (store->Do("OnResetTable") ? "on" : "off"));
    });
    store->OnUpdated(&screen, "players[1].ready",
                     [&](Store*, ObserverCallbackEventArgs& e) { seen.push_back("ready " + WriteJson(e.Context.Json())); });
    store->RegisterCallBack(&screen, "OnResetTable", [&](Store*, ObserverCallbackEventArgs&) { seen.push_back("reset"); });
    // While the store waits, Do finds neither the callback registered above nor the store's own
    // ready key.
    EXPECT_FALSE(store->Do("OnResetTable"));
    EXPECT_FALSE(store->Do(TableData::ON_CLICK_READY));
    EXPECT_FALSE(store->GetBool(TableData::ON_INITED));
    Store::Root()->Set("board.players[1].ready", false);  // changed while waiting: the current value counts
    EXPECT_TRUE(seen.empty());
    runtime.Step(0.05);
    EXPECT_TRUE(store->IsInited());
    // Do runs the callback before its result is added to the text, so "reset" stands ahead of
    // "reset on". The ready observer comes last and is called once, with the false set during the
    // wait.
    EXPECT_EQ(seen, (std::vector<std::string>{"inited true", "reset", "reset on", "ready false"}));
    // After the answer, at once.
    int late = 0;
    store->OnUpdated(&late, "board.state", [&](Store*, ObserverCallbackEventArgs& e) {
      seen.push_back("state " + WriteJson(e.Context.Json()));
    });
    EXPECT_EQ(seen.back(), "state 30");
    // late goes out of scope at the end of this pass, so its observer has to leave the root first.
    Store::Root()->Unregister(&late);
  }
}

TEST_F(SyTableDataTest, ARegistrantGoneBeforeTheAnswerNeverRuns) {
  for (const auto& [name, make] : STORES) {
    SCOPED_TRACE(name);
    std::unique_ptr<TableData> store = make();
    int called = 0;
    auto gone = std::make_unique<int>(0);
    store->RegisterCallBack(gone.get(), "OnResetTable", [&](Store*, ObserverCallbackEventArgs&) { ++called; });
    store->OnUpdated(gone.get(), "players[0].ready", [&](Store*, ObserverCallbackEventArgs&) { ++called; });
    // Both registrations are still queued here and must be taken out of the queue. Their owner is
    // freed next, so an entry left behind would carry a dead pointer into the step.
    static_cast<Store*>(store.get())->Unregister(gone.get());
    gone.reset();
    runtime.Step(0.05);
    EXPECT_FALSE(store->Do("OnResetTable"));
    // This changes false to true, which would call the path observer if the answer had attached it
    // after all.
    Store::Root()->Set("board.players[0].ready", true);
    EXPECT_EQ(called, 0);
    // Put back so that the second store starts from the same seat value.
    Store::Root()->Set("board.players[0].ready", false);
  }
}

TEST_F(SyTableDataTest, SeatPathsUnderPlayersAreTheBoardsAndTheRestGoesToTheRoot) {
  // No step is taken in this test: seat paths can be read and written before the board has
  // answered.
  SyTableData store;
  EXPECT_TRUE(store.GetBool("players[1].ready"));
  EXPECT_FALSE(store.GetBool("players[0].ready"));
  EXPECT_EQ(store.GetInt("board.state"), 30);
  store.Set("players[1].bet", 4);
  EXPECT_EQ(Store::Root()->GetInt("board.players[1].bet"), 4);
  EXPECT_TRUE(Store::Root()->GetObj(TableData::ON_INITED).IsNull());
}

TEST_F(SyTableDataTest, TheButtonsKeysReachTheBoardEachStoreAnsweringItsOwn) {
  struct Case {
    const char* store;
    const char* key;
    bool gameOver;
    const char* sent;  // the table action, "" for none
  };
  // A leave is sent only while the game is not over. NnGameTableData has no answer to the rematch
  // and scramble keys, so nothing is sent for them.
  const Case cases[] = {
      {"SyTableData", TableData::ON_CLICK_READY, false, R"({"type":"ready"})"},
      {"SyTableData", SyTableData::ON_CLICK_REMATCH, false, R"({"type":"rematch"})"},
      {"SyTableData", TableData::ON_CLICK_LEAVE, false, R"({"type":"leave"})"},
      {"SyTableData", TableData::ON_CLICK_LEAVE, true, ""},
      {"SyTableData", TableData::ON_CLICK_START, false, R"({"type":"start"})"},
      {"SyTableData", SyTableData::SCRAMBLE_BANKER, false,
       R"({"type":"scrambleForDealer","action":{"status":1,"round":1}})"},
      {"SyTableData", SyTableData::DONT_SCRAMBLE_BANKER, false,
       R"({"type":"scrambleForDealer","action":{"status":2,"round":1}})"},
      {"NnGameTableData", TableData::ON_CLICK_READY, false, R"({"type":"ready"})"},
      {"NnGameTableData", TableData::ON_CLICK_LEAVE, true, ""},
      {"NnGameTableData", TableData::ON_CLICK_LEAVE, false, R"({"type":"leave"})"},
      {"NnGameTableData", TableData::ON_CLICK_START, false, R"({"type":"start"})"},
      {"NnGameTableData", SyTableData::ON_CLICK_REMATCH, false, ""},
      {"NnGameTableData", SyTableData::SCRAMBLE_BANKER, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.store) + " " + c.key + (c.gameOver ? " game over" : ""));
    std::unique_ptr<TableData> store = std::string(c.store) == "SyTableData" ? STORES[0].second() : STORES[1].second();
    // The button keys take effect only with the board's answer; without this step Do would send
    // nothing.
    runtime.Step(0.05);
    // Written in each case because the root keeps it: a true left by the game-over case would
    // silence the next leave.
    Store::Root()->Set(BoardKeys::GAME_OVER, c.gameOver);
    store->Do(c.key);
    EXPECT_EQ(Actions(), c.sent);
  }
  // The scramble names the round shown.
  SyTableData store;
  runtime.Step(0.05);
  // The cases above expected round 1. With 3 on the board the same key must send 3, so the round
  // is read when the key is pressed.
  Store::Root()->Set(BoardKeys::ROUND, 3);
  store.Do(SyTableData::SCRAMBLE_BANKER);
  EXPECT_EQ(Actions(), R"({"type":"scrambleForDealer","action":{"status":1,"round":3}})");
}

}  // namespace
}  // namespace qemo::poker::test
