// One whole round at a headless board: a fake game server answers every table action
// and pushes what follows from it; a table that arrives late asks for the board; its
// handlers run over several frames and hold each next step until they end.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board/board_keys.h"
#include "board/board_table_fixture.h"
#include "board/board_tree.h"
#include "content/navigation.h"

namespace qemo::test {
namespace {

class BoardRoundTest : public BoardTableTest {
 protected:
  BoardRoundTest() {
    Navigation::Instance()->Set("navigation.sceneContexts.Main", MakeObject({{"sceneId", "qemo"}}));
    for (const char* key : {BoardKeys::DONE, BoardKeys::DECLARE_SUCCESSFULLY, BoardKeys::EMOTED}) {
      Store::Root()->Register(&plain, key, [this, key](Store*, ObserverCallbackEventArgs& e) {
        log_.push_back(std::string(key) + " " + WriteJson(e.Context.Json()));
      });
    }
  }
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Online()); }

  // The table: a handler per board event that animates for `seconds`, then its request.
  void TableArrives(double seconds) {
    for (const char* key : kEvents) {
      Store::Root()->RegisterRoutineCallback(&table, key, [this, key, seconds](Store*, ObserverCallbackEventArgs& e) {
        log_.push_back(std::string(key) + " " + WriteJson(e.Context.Json()));
        return Animate(seconds);
      });
    }
    Store::Initiate(&table, BoardKeys::BOARD, [](Store*, ObserverCallbackEventArgs&) {});
  }
  static engine::Routine Animate(double seconds) { co_await engine::WaitSeconds(seconds); }

  // Frames of 0.125 s until the board has applied that step and no event holds it.
  void RunUntilSettled(int step) { BoardTableTest::RunUntilSettled(step, 200, 0.125); }
  void Invoke(const std::string& key, const std::string& context) {
    Store::Root()->Do(key, ParseJson(context));
    runtime.Step(0.125);
  }
  std::string Log() {
    std::string text;
    for (const std::string& e : log_) text += e + "\n";
    log_.clear();
    return text;
  }

  int table = 0;
  int plain = 0;

 private:
  std::vector<std::string> log_;
};

TEST_F(BoardRoundTest, AWholeRoundIsPacedByTheTableAndEveryActionReachesTheServer) {
  // The server deals before the table scene listens: the board stops after the deal.
  NoTable();
  Update(std::string(R"({"init": true, "id": "r1", )") + Counts(1, 0) + ", " + SEATS +
         R"(, "commons": {"round": 1, "maxRound": 8, "dealerUid": 9, "dices": [3, 4]},
            "controls": {"playingState": 20, "cardsLeft": 83},
            "players": [{"uid": 9, "cards": [111, 112, 113, 141]}, {"uid": 5, "cards": [0, 0, 0, 0]},
                        {"uid": 7, "cards": [0, 0, 0, 0]}, {"uid": 3, "cards": [0, 0, 0, 0]}]})");
  next = 2;
  Later(R"("controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 83})");
  EXPECT_TRUE(board->NoProcessor());
  EXPECT_EQ(BoardTree::StepIndex(), 0);

  TableArrives(0.5);
  RunUntilSettled(1);
  EXPECT_EQ(Log(),
            "board.dealt {\"cards\":[111,112,113,141],\"remain\":83,\"bankerIndex\":0,\"dices\":[3,4]}\n"
            "board.state.changed 30\n");

  // The player discards: shown at once, then the server's push confirms it without a
  // second event; the next seat draws and discards; our pung is offered.
  script["play"] = [this](const JsonObjectPtr&) {
    Later(R"("players": [{"uid": 9, "lastCards": [141]}], "controls": {"playingState": 30, "playingUid": 5})");
    Later(R"("players": [{"uid": 5, "drawingCards": [0]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 82})");
    Later(R"("players": [{"uid": 5, "lastCards": [114]}], "controls": {"playingState": 30, "turn": 6, "playingUid": 0},
             "decisions": [{"uid": 9, "id": 1, "type": 201}])");
  };
  Invoke(BoardKeys::DISCARD, R"({"cards": [141]})");
  EXPECT_EQ(Log(), "board.discarded {\"index\":0,\"cards\":[141]}\n");
  RunUntilSettled(4);
  EXPECT_EQ(Log(),
            "board.done {\"identity\":0,\"response\":{\"code\":200}}\n"
            "board.drawn {\"index\":1,\"cards\":[0],\"docking\":false}\n"
            "board.discarded {\"index\":1,\"cards\":[114]}\n"
            "board.deciding {\"turn\":6,\"declarations\":[{\"id\":1,\"type\":201}]}\n");

  // The pung, then a chat line that every seat gets back.
  script["make"] = [this](const JsonObjectPtr&) {
    Later(R"("players": [{"uid": 9, "fixedCardGroups": [{"id": 3, "type": 201, "card": 114, "cards": [111, 112, 114], "senderUid": 5}]}],
             "controls": {"playingState": 30, "playingUid": 9})");
  };
  script["chat"] = [this](const JsonObjectPtr& message) {
    const std::string key = JsonUtil::Get<std::string>(JsonUtil::GetObject(message, "action"), "key");
    Act("{" + Counts(next, next - 1) + R"(, "action": {"type": "chat", "players": [{"uid": 9, "strData": [
          {"key": "type", "values": ["emote"]}, {"key": "key", "values": [")" + key + R"("]}]}]}})");
    ++next;
  };
  Invoke(BoardKeys::DECLARE, R"({"turn": 6, "id": 1})");
  RunUntilSettled(5);
  Invoke(BoardKeys::EMOTE, R"({"key": "smile"})");
  RunUntilSettled(6);
  const std::string declared = Log();
  EXPECT_NE(declared.find("board.declare.successfully 6\n"), std::string::npos) << declared;
  EXPECT_NE(declared.find(R"(board.declared {"index":0,"meld":{"id":3,"type":201,"card":114,"cards":[111,112,114],"originIndex":1}})"),
            std::string::npos)
      << declared;
  EXPECT_NE(declared.find(R"(board.emoted {"index":0,"key":"smile"})"), std::string::npos) << declared;
  EXPECT_EQ(At("board.players[0].cards") + At("board.players[1].discards"), "[113][]");

  // The round ends: the board waits for the table's result screen before the next state.
  Later(R"("controls": {"playingState": 40}, "finished": {"type": 1, "winners": [9],
           "results": [{"uid": 9, "scores": [8, 108]}, {"uid": 5, "scores": [-8, 92]}]})");
  Later(R"("controls": {"playingState": 10})");
  runtime.Step(0.125);
  EXPECT_EQ(BoardTree::StepIndex(), 7);
  RunUntilSettled(8);
  const std::string finished = Log();
  EXPECT_EQ(finished.rfind("board.finished ", 0), 0u) << finished;
  EXPECT_NE(finished.find("\nboard.state.changed 10\n"), std::string::npos) << finished;
  EXPECT_EQ(At("board.players[0].score") + At("board.players[1].score"), "10892");

  EXPECT_EQ(actions, (std::vector<std::string>{R"(play {"cards":[141]})", R"(make {"turn":6,"id":1})",
                                               R"(chat {"type":"emote","key":"smile"})"}));
  EXPECT_EQ(Warnings(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qemo::test
