// The waiting panel of a private room before its first deal, its dismissal by the deal,
// the seats by player count and the dissolve-vote window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_keys.h"
#include "mahjong/hud/hud_fixture.h"

namespace qemo::mahjong::test {
namespace {

// The messages here build up a room step by step: Waiting puts it before the first deal, and Deal
// sends the message that starts a hand.
class WaitingTest : public HudTest {
 protected:
  // The configurations and seats are bare JSON members without outer braces, ready to be joined
  // into a message.
  static constexpr const char* TWO_CONFIG =
      R"("config": {"intData": [{"key": "roomType", "values": [1]}, {"key": "maxPlayers", "values": [2]}]})";
  // Seats with locations: uid 5 and 7 are 1.5 km apart, uid 3 has none.
  static constexpr const char* LOCATED_SEATS =
      R"("seats": [{"id": 1, "uid": 7, "nickname": "n7", "location": {"city": "A", "district": "B", "street": "S7", "latitude": 30.0135, "longitude": 120}},
                   {"id": 2, "uid": 3, "nickname": "n3"},
                   {"id": 3, "uid": 9, "nickname": "n9", "location": {"city": "A", "district": "B", "street": "S9", "latitude": 30, "longitude": 120}},
                   {"id": 4, "uid": 5, "nickname": "n5", "location": {"city": "A", "district": "C", "street": "S5", "latitude": 30, "longitude": 120}}])";
  // The room's state goes in before the display is built, so the panel has to appear from what the
  // store already holds. State 10 is the wait for players.
  void Waiting(const char* config = PRIVATE_CONFIG, const char* seats = LOCATED_SEATS) {
    Update(std::string(R"({"init": true, "id": "r1", )") + Counts(next, next - 1) + ", " + seats + ", " + COMMONS +
           ", " + config + R"(, "controls": {"playingState": 10})" + "}");
    // Each message carries its own number and the one before it, so the counter must move on after
    // every update or the next message would not follow on.
    ++next;
    ASSERT_NO_FATAL_FAILURE(Build());
    DirectorArrives();
  }
  // The first message of a hand in dealing state (the table's deal follows it).
  void Deal(const char* config = PRIVATE_CONFIG) {
    // State 20 is the deal. Only the local player's cards are listed, three of them.
    Update(std::string(R"({"init": true, "id": "r1", )") + Counts(next, next - 1) + ", " + SEATS + ", " + COMMONS +
           ", " + config + R"(, "controls": {"playingState": 20, "cardsLeft": 83},
              "players": [{"uid": 9, "cards": [111, 112, 113]}])" + "}");
    ++next;
  }
  // This looks at the seat at the table, not at the seat of the same number on the waiting panel.
  bool SeatShown(int i) const { return Shown(SeatPath(i) + "/Info"); }
};

// Seats are numbered from the local player, uid 9 on seat id 3: id 4 becomes Seat1, id 1 becomes
// Seat2 and id 2 becomes Seat3.
TEST_F(WaitingTest, WaitingSeatsShowThePlayersAndTheirDistances) {
  ASSERT_NO_FATAL_FAILURE(Waiting());
  EXPECT_TRUE(Shown("WaitingPanel"));
  EXPECT_EQ(Text("WaitingPanel/Seat1/Box/Name"), "n5");
  EXPECT_EQ(Text("WaitingPanel/Seat1/Box/Position"), "A-C\nS5");
  EXPECT_EQ(Text("WaitingPanel/Seat2/Box/Name"), "n7");
  EXPECT_TRUE(Shown("WaitingPanel/Seat2/Avatar"));
  // The latitudes differ by 0.0135 degrees, about 1.5 km, and the text drops the fraction. Both
  // distances to Seat3 are unknown because uid 3 sends no location.
  EXPECT_EQ(Text("WaitingPanel/Distance12"), "相距1公里");
  EXPECT_EQ(Text("WaitingPanel/Distance23"), "距离未知");
  EXPECT_EQ(Text("WaitingPanel/Distance13"), "距离未知");
  // A player leaving empties the seat and the distances.
  Later(R"("seats": [{"id": 4}])");
  EXPECT_FALSE(Shown("WaitingPanel/Seat1/Avatar"));
  // With a seat empty the text is blank, not "unknown", which is kept for seated players without a
  // location.
  EXPECT_EQ(Text("WaitingPanel/Distance12"), "");
}

TEST_F(WaitingTest, TheRuleSummaryShowsTheRoomsConfiguration) {
  ASSERT_NO_FATAL_FAILURE(Waiting(
      R"("config": {"intData": [{"key": "roomType", "values": [1]}, {"key": "maxPlayers", "values": [4]},
                                {"key": "maxRound", "values": [8]}, {"key": "bonusCount", "values": [2]},
                                {"key": "hasZi", "values": [1]}, {"key": "canFengHuSanBi", "values": [1]},
                                {"key": "phjp", "values": [1]}],
                    "strData": [{"key": "paymentType", "values": ["aa"]}]})"));
  ASSERT_TRUE(Shown("WaitingPanel/Config"));
  // The labels are joined so that one comparison covers them all. Three rule switches are on, yet
  // the rule label shows a single phrase.
  EXPECT_EQ(Text("WaitingPanel/Config/Round") + " " + Text("WaitingPanel/Config/Bonus") + " " +
                Text("WaitingPanel/Config/Rule") + " " + Text("WaitingPanel/Config/Payment/Type"),
            "8局 买马2匹 平胡可以接炮 房费均摊");
}

// The local player is on id 1, so Seat1 is uid 5 and Seat2 is id 3 with uid 0, an empty seat. Both
// are tapped and only the first may open a window.
TEST_F(WaitingTest, TappingAWaitingSeatOpensTheKickWindowOnlyWhenOccupied) {
  RecordWindows();
  ASSERT_NO_FATAL_FAILURE(Waiting(PRIVATE_CONFIG,
      R"("seats": [{"id": 1, "uid": 9}, {"id": 2, "uid": 5}, {"id": 3, "uid": 0}, {"id": 4, "uid": 0}])"));
  for (int i : {1, 2}) Find("WaitingPanel/Seat" + std::to_string(i))->GetComponent<UIWaitingPlayer>()->OnClickKick();
  EXPECT_EQ(windows, std::vector<std::string>{"KickUserWindow 1"});
}

TEST_F(WaitingTest, TheFirstDealDismissesThePanelOnceAndShowsTheSeats) {
  ASSERT_NO_FATAL_FAILURE(Waiting());
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(SeatShown(i)) << i;
  Deal();
  // The panel counts as dismissed as soon as the deal arrives, while its seats are still in
  // flight.
  EXPECT_TRUE(hud->HasHide()) << Events();
  // The deal waits for the dismissal: the seats fly for 1 s.
  EXPECT_TRUE(Shown("WaitingPanel/Seat1"));
  EXPECT_FALSE(SeatShown(1));
  EXPECT_FALSE(Shown("WaitingPanel/Config"));
  // A quarter of a second more than the flight takes, so its end has been handled too.
  Run(1.25);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Shown("WaitingPanel/Seat" + std::to_string(i))) << i;
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(SeatShown(i)) << i;
  EXPECT_TRUE(hud->HasHide());
  const engine::Vector3 scale = Find("WaitingPanel/Seat1")->LocalScale();
  // The seats shrink on their way; 0.76 is the scale at which the flight ends.
  EXPECT_NEAR(scale.x, 0.76, 1e-3);
  // The next hand's deal does not replay it; the table reset hides the panel.
  Seat(2).Hide();
  // Seat 2 was hidden by hand as a marker: a second dismissal would show it again.
  Deal();
  Run(1.25);
  EXPECT_FALSE(SeatShown(2));
  // After the flight only the panel's seats are hidden; the panel itself stays until the table is
  // reset.
  EXPECT_TRUE(Shown("WaitingPanel"));
  Seated(PRIVATE_CONFIG, CONTROLS);  // a rebuilt table in play
  EXPECT_FALSE(Shown("WaitingPanel"));
}

// The table awaits the panel's dismissal; a panel destroyed meanwhile (the scene going
// while the seats fly) ends the dismissal instead of reading a freed panel.
TEST_F(WaitingTest, APanelDestroyedWhileItIsDismissedEndsTheDismissal) {
  ASSERT_NO_FATAL_FAILURE(Waiting());
  Deal();
  // Makes sure the dismissal has begun, so that the panel is destroyed in the middle of it.
  ASSERT_TRUE(hud->HasHide()) << Events();
  runtime.Destroy(Find("WaitingPanel"));
  Run(1.25);
  // The table's seats must still appear, or the hand would go on with invisible players.
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(SeatShown(i)) << i;
}

// The director's deal handler (priority 0, registered first here) starts only after the
// display's (priority 1) has dismissed the panel.
TEST_F(WaitingTest, TheDirectorsDealWaitsForTheDismissal) {
  // One entry is added for each run of the handler, so the list tells both whether it ran and what
  // was on screen at that moment.
  std::vector<bool> seatsShownAtDeal;
  Store::Root()->RegisterRoutineCallback(&director, BoardKeys::DEALT, [&](Store*, ObserverCallbackEventArgs&) {
    seatsShownAtDeal.push_back(Shown(SeatPath(1) + "/Info") && !Shown("WaitingPanel/Seat1"));
    return engine::Routine();
  });
  ASSERT_NO_FATAL_FAILURE(Waiting());
  Deal();
  EXPECT_TRUE(seatsShownAtDeal.empty());
  Run(1.25);
  // Exactly one run, and by then the table's seat was shown and the panel's seat gone.
  EXPECT_EQ(seatsShownAtDeal, std::vector<bool>{true});
}

// Four players are still listed in the seats; it is the maximum of two in the configuration that
// hides the side seats, on the panel and at the table alike.
TEST_F(WaitingTest, ATwoPlayerRoomShowsTheOppositeSeatOnly) {
  ASSERT_NO_FATAL_FAILURE(Waiting(TWO_CONFIG));
  EXPECT_FALSE(Shown("WaitingPanel/Seat1"));
  EXPECT_FALSE(Shown("WaitingPanel/Seat3"));
  EXPECT_FALSE(Shown("WaitingPanel/Distance12"));
  Deal(TWO_CONFIG);
  Run(1.25);
  EXPECT_FALSE(SeatShown(1));
  EXPECT_TRUE(SeatShown(2));
  EXPECT_FALSE(SeatShown(3));
}

TEST_F(WaitingTest, TheVoteWindowClosesAtOnceOnAgreementAndAfterTwoSecondsOtherwise) {
  engine::GameObject* window = runtime.CreateObject("DeleteRoomWindow");
  voteWindow = window->AddComponent<UIWindow>();
  RecordWindows();
  ASSERT_NO_FATAL_FAILURE(Waiting());
  for (int state : {1, 2}) {
    // The previous pass left the window hidden, so it is shown again for each vote.
    voteWindow->SetCurrentWindowState(UIWindowState::Show);
    Store::Root()->Do(BoardKeys::VOTING, ParseJson(R"({"id": "v1", "state": 0, "info": ["t", "b"]})"));
    bool done = false;
    Store::Root()->Do(BoardKeys::VOTED, ParseJson(R"({"id": "v1", "state": )" + std::to_string(state) + "}"),
                      [&done] { done = true; });
    // One short step tells the two results apart: state 1 has closed the window and completed by
    // now, state 2 is still waiting.
    runtime.Step(0.125);
    EXPECT_EQ(done, state == 1) << state;
    EXPECT_EQ(voteWindow->CurrentWindowState() == UIWindowState::Hide, state == 1) << state;
    // Together with the step before, 2.125 seconds have passed, just beyond the two-second wait.
    Run(2);
    EXPECT_TRUE(done) << state;
    EXPECT_EQ(voteWindow->CurrentWindowState(), UIWindowState::Hide) << state;
  }
  EXPECT_EQ(windows.front(), R"(DeleteRoomWindow {"id":"v1","state":0,"info":["t","b"]})");
}

TEST_F(WaitingTest, DisablingAndEnablingTheDisplayRegistersEverythingAgain) {
  ASSERT_NO_FATAL_FAILURE(Waiting());
  hud->SetEnabled(false);
  Later(R"("controls": {"playingState": 10, "cardsLeft": 99})");
  // The display is off, so the new count of 99 must not reach the label.
  EXPECT_EQ(Text("GameRoot/Header/Remain"), "");
  hud->SetEnabled(true);
  // No message is sent after enabling: registering again has to pick up the value already in the
  // store.
  EXPECT_EQ(Text("GameRoot/Header/Remain"), "99");
}

}  // namespace
}  // namespace qemo::mahjong::test
