// The time-out defaults on the real board: the board's countdown runs out in each state of a
// gold room, with and without an action of the player's in that round, and in other rooms.
#include <gtest/gtest.h>

#include <string>

#include "core/json.h"
#include "poker/shuiyu/poker_table_fixture.h"
#include "poker/shuiyu/sy_table_controller.h"
#include "poker/shuiyu/ui_sy_default_action_sender.h"
#include "store/store.h"
#include "store/store_path.h"

namespace qemo::poker::test {
namespace {

class UISyDefaultActionSenderTest : public PokerTableTest {
 protected:
  UISyDefaultActionSenderTest() { Listen(StorePath::BOARD_DO); }

  void Configure(int roomType, const std::string& bets) {
    Store::Root()->Set(StorePath::BOARD_CONFIG,
                       ParseJson(R"({"intData": [{"key": "roomType", "values": [)" + std::to_string(roomType) +
                                 "]}" + (bets.empty() ? "" : R"(, {"key": "bets", "values": )" + bets + "}") + "]}"));
  }
  // The table actions asked for since the last call, without their identities.
  std::string Sent() {
    std::string text;
    for (const std::string& e : events) {
      if (!e.starts_with(StorePath::BOARD_DO)) continue;
      std::string action = e.substr(std::string(StorePath::BOARD_DO).size() + 1);
      const size_t identity = action.find(R"("identity":)");
      if (identity != std::string::npos) action.erase(identity, action.find(',', identity) + 1 - identity);
      text += (text.empty() ? "" : " | ") + action;
    }
    events.clear();
    return text;
  }
  // The controller and the sender on one object, made now.
  void MakeSender() {
    engine::GameObject* object = runtime.CreateObject("Controller");
    controller = object->AddComponent<SyTableController>();
    controller->TableView = layer;
    sender = object->AddComponent<UISyDefaultActionSender>();
  }
  void Phase(int state, int round, double timeLeft) {
    Later(R"("commons": {"round": )" + std::to_string(round) + R"(, "dealerUid": 9}, "controls": {"playingState": )" +
          std::to_string(state) + R"(, "turn": 6, "playingTimeLeft": )" + std::to_string(timeLeft) + "}");
  }

  SyTableController* controller = nullptr;
  UISyDefaultActionSender* sender = nullptr;
};

TEST_F(UISyDefaultActionSenderTest, ARunOutCountdownSendsTheDefaultOfTheStateOnceARound) {
  struct Case {
    int room;
    const char* bets;
    int state;
    double timeLeft;
    const char* before;  // the player's own action in this round, "" for none
    const char* sent;
  };
  const Case cases[] = {
      {2, "[5, 2, 10]", 22, 1.0, "", R"({"type":"bet","action":{"bet":2,"round":ROUND}})"},
      {2, "", 22, 1.0, "", R"({"type":"bet","action":{"bet":1,"round":ROUND}})"},
      {2, "[5, 2, 10]", 22, 1.0, "board.bet", R"({"type":"bet","action":{"bet":5,"round":ROUND}})"},
      {2, "", 21, 1.0, "", R"({"type":"scrambleForDealer","action":{"status":2,"round":ROUND}})"},
      {2, "", 21, 1.0, "board.scramble.banker", R"({"type":"scrambleForDealer","action":{"status":1,"round":ROUND}})"},
      {2, "", 30, 1.0, "", ""},  // no groups: nothing
      {2, "", 22, 0, "", ""},    // already out when first seen
      {2, "", 10, 1.0, "", ""},
      {2, "", 31, 1.0, "", ""},
      {2, "", 60, 1.0, "", ""},
      {1, "[5]", 22, 1.0, "", ""},
      {3, "[5]", 21, 1.0, "", ""},
  };
  FullTable(10);
  int round = 1;
  for (const Case& c : cases) {
    // Each case in a round of its own, from the ready state, with a sender made for it.
    ++round;
    Configure(c.room, c.bets);
    Phase(10, round, 0);
    MakeSender();
    Sent();
    Phase(c.state, round, c.timeLeft);
    const std::string r = std::to_string(round);
    if (std::string(c.before) == "board.bet") Store::Root()->Do(c.before, ParseJson(R"({"bet": 5, "round": )" + r + "}"));
    if (std::string(c.before) == "board.scramble.banker") {
      Store::Root()->Do(c.before, ParseJson(R"({"status": 1, "round": )" + r + "}"));
    }
    Run(3);
    std::string expected = c.sent;
    if (const size_t at = expected.find("ROUND"); at != std::string::npos) expected.replace(at, 5, r);
    EXPECT_EQ(Sent(), expected) << "room " << c.room << " state " << c.state << " after " << c.before;
    runtime.Destroy(controller->gameObject());
    runtime.Step(FRAME);
  }
}

TEST_F(UISyDefaultActionSenderTest, TheChoiceSendsTheGroupShownAndARoundsFlagDoesNotHoldTheNext) {
  FullTable(10);
  Configure(2, "[3]");
  MakeSender();
  Phase(30, 2, 5);
  Later(R"("decisions": [{"uid": 9, "id": 11, "cards": [523, 811, 0, 0], "info": ["对子"], "turn": 6},
                         {"uid": 9, "id": 12, "cards": [811, 523, 0, 0], "info": ["散牌"], "turn": 6}])");
  Run(1);
  controller->OnClickSwitchCard();
  Sent();
  Phase(30, 2, 1);
  Run(2);
  EXPECT_EQ(Sent(), R"({"type":"make","action":{"id":12,"turn":6,"round":2}})");
  EXPECT_EQ(sender->FlagOf("board.declare"), 2);
  Phase(30, 2, 1);  // the same round again: sent already
  Run(2);
  EXPECT_EQ(Sent(), "");
  // A bet in round 2 holds nothing in round 3.
  Phase(22, 2, 5);
  Store::Root()->Do("board.bet", ParseJson(R"({"bet": 3, "round": 2})"));
  EXPECT_EQ(sender->FlagOf("board.bet"), 2);
  Sent();
  Phase(22, 3, 1);
  Run(2);
  EXPECT_EQ(Sent(), R"({"type":"bet","action":{"bet":3,"round":3}})");
}

}  // namespace
}  // namespace qemo::poker::test
