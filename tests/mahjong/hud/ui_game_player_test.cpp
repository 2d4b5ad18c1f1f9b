// The seats: state texts, the hu-disabled mark, the information panel's score, name,
// location, floating score delta and kick window, driven through the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mahjong/hud/hud_fixture.h"
#include "mahjong/table/game_table_data.h"

namespace qemo::mahjong::test {
namespace {

// Plays board updates into a running table and reads the seats back as text or visibility. Room
// seats the players, builds the display, lets the director arrive and ends the deal, in that
// order, and the tests then push partial updates with Later. Some changes show at once, while
// floats, countdowns and animations need Run to pass time first. Seat numbers here are display
// positions: uid 9 is 0, uid 5 is 1, uid 7 is 2 and uid 3 is 3.
class SeatTest : public HudTest {
 protected:
  // A room in play, the display loaded over it (a hand is under way: every seat shows).
  void Room(const char* config = PRIVATE_CONFIG) {
    Seated(config, CONTROLS);
    ASSERT_NO_FATAL_FAILURE(Build());
    DirectorArrives();
    Director(GameTableData::ON_SEND_CARDS_FINISHED);
  }
  std::string State(int i) const { return Text(SeatPath(i) + "/State"); }
  std::string InfoText(int i, const char* part) const { return Text(SeatPath(i) + "/Info/" + part); }
};

TEST_F(SeatTest, TakenOverReadsTuoGuanThroughFocusCountdownAndTurnChanges) {
  Room();
  Later(R"("players": [{"uid": 5, "status": {"takenOver": 1}}])");
  EXPECT_EQ(State(1), "托管中");
  Later(R"("seats": [{"id": 4, "uid": 5, "focus": 0}])");
  // Running out of time would give a focused player the thinking text, but here the take-over text
  // has to win.
  Later(R"("controls": {"playingState": 30, "turn": 2, "playingTimeLeft": 0, "playingUid": 5})");
  Run(0.5);
  Later(R"("controls": {"playingState": 30, "turn": 3, "playingTimeLeft": 9, "playingUid": 7})");
  EXPECT_EQ(State(1), "托管中");
  Later(R"("players": [{"uid": 5, "status": {"takenOver": 0}}])");
  // The last focus pushed for this seat is still 0, yet ending the take-over leaves the label
  // empty and does not bring back the away text.
  EXPECT_EQ(State(1), "");
}

TEST_F(SeatTest, AFocusedPlayerOutOfTimeIsThinkingUntilTheTurnMovesOn) {
  Room();
  Later(R"("seats": [{"id": 4, "uid": 5, "focus": 1}], "controls": {"playingState": 30, "turn": 2, "playingTimeLeft": 1, "playingUid": 5})");
  EXPECT_EQ(State(1), "");
  // The turn has one second left, so 1.5 seconds carries the countdown past zero.
  Run(1.5);
  EXPECT_EQ(State(1), "思考中");
  Later(R"("controls": {"playingState": 30, "turn": 3, "playingTimeLeft": 9, "playingUid": 7})");
  EXPECT_EQ(State(1), "");
}

TEST_F(SeatTest, APlayerInTheBackgroundIsAwayUntilTheFocusComesBack) {
  Room();
  Later(R"("seats": [{"id": 4, "uid": 5, "focus": 0}])");
  EXPECT_EQ(State(1), "离开");
  EXPECT_FALSE(Seat(1).IsFocus);
  // The turn comes to the absent player and moves on. That clears a thinking label, but the away
  // text must stay until the focus returns.
  Later(R"("controls": {"playingState": 30, "turn": 3, "playingTimeLeft": 9, "playingUid": 5})");
  Later(R"("controls": {"playingState": 30, "turn": 4, "playingTimeLeft": 9, "playingUid": 7})");
  EXPECT_EQ(State(1), "离开");
  Later(R"("seats": [{"id": 4, "uid": 5, "focus": 1}])");
  EXPECT_EQ(State(1), "");
  // In a replay a focus change leaves the label and counts as focused.
  Store::Root()->Set("board.isReplay", true);
  // Written straight to the store at the seat's index, so that only the focus changes while the
  // replay flag is set.
  Store::Root()->Set("board.players[1].focus", 0);
  EXPECT_EQ(State(1), "");
  EXPECT_TRUE(Seat(1).IsFocus);
}

TEST_F(SeatTest, TheHuDisabledMarkFollowsItsAnimation) {
  Room();
  const std::string icon = SeatPath(2) + "/IconFH";
  const std::string effect = SeatPath(2) + "/EffectFH";
  // A non-empty list starts the effect, and the icon appears only after it has played.
  Later(R"("players": [{"uid": 7, "status": {"winDisable": [501]}}])");
  EXPECT_TRUE(Shown(effect));
  EXPECT_FALSE(Shown(icon));
  Run(1);
  EXPECT_TRUE(Shown(icon));
  // An empty list keeps the icon for a while and then hides it, whereas a status without the key,
  // further down, removes it at once.
  Later(R"("players": [{"uid": 7, "status": {"winDisable": []}}])");
  EXPECT_FALSE(Shown(effect));
  EXPECT_TRUE(Shown(icon));
  Run(1);
  EXPECT_FALSE(Shown(icon));
  Later(R"("players": [{"uid": 7, "status": {"winDisable": [501]}}])");
  Run(1);
  Later(R"("players": [{"uid": 7, "status": {}}])");
  EXPECT_FALSE(Shown(effect));
  EXPECT_FALSE(Shown(icon));
}

TEST_F(SeatTest, ScoresAreAbbreviatedWithWanAndYi) {
  // Both limits are exclusive: 10000 stays whole and 100000000 is still counted in 万. The one
  // decimal is cut, not rounded, so 15950 gives 1.5, and a zero decimal is dropped. Negative
  // scores stay as they are.
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {10000, "10000"},  {10001, "1万"},     {12345, "1.2万"},   {15950, "1.5万"},        {99999, "9.9万"},
      {100000000, "10000万"}, {100000001, "1亿"}, {123456789, "1.2亿"}, {200000000, "2亿"}, {-25000, "-25000"},
      {0, "0"},
  };
  for (const auto& [score, text] : cases) EXPECT_EQ(UIPlayerInfo::ScoreText(score), text) << score;
}

TEST_F(SeatTest, AScoreChangeFloatsItsWholeDeltaBesideTheScore) {
  Room();
  Later(R"("seats": [{"id": 3, "uid": 9, "score": 100}])");
  EXPECT_EQ(InfoText(0, "Score"), "100");
  EXPECT_FALSE(Shown(SeatPath(0) + "/Info/ScoreLose"));
  // 80 - 100 = -20, so the losing label is used. It is visible after 0.75 seconds, at x = 0 after
  // 1.5 and gone by 3.75.
  Later(R"("seats": [{"id": 3, "uid": 9, "score": 80}])");
  EXPECT_EQ(InfoText(0, "Score"), "80");
  Run(0.75);
  EXPECT_TRUE(Shown(SeatPath(0) + "/Info/ScoreLose"));
  EXPECT_EQ(InfoText(0, "ScoreLose"), "-20");
  Run(0.75);
  EXPECT_FLOAT_EQ(Find(SeatPath(0) + "/Info/ScoreLose")->LocalPosition().x, 0);
  Run(2.25);
  EXPECT_FALSE(Shown(SeatPath(0) + "/Info/ScoreLose"));
  // A large gain is written whole, not in exponent form.
  Later(R"("seats": [{"id": 3, "uid": 9, "score": 12345758}])");
  Run(1.25);
  EXPECT_EQ(InfoText(0, "ScoreWin"), "+12345678");
  // The delta is 12345758 - 80 = 12345678, written in full, while the score itself is abbreviated
  // and cut to one decimal.
  EXPECT_EQ(InfoText(0, "Score"), "1234.5万");
}

TEST_F(SeatTest, CoinRoomsFloatTheDeltaOnlyWhilePlayingAndPracticeRoomsNever) {
  struct Case {
    const char* config;
    int state;
    bool floats;
  };
  const std::vector<Case> cases = {
      {GOLD_CONFIG, 30, true},
      {GOLD_CONFIG, 40, false},
      {R"("config": {"intData": [{"key": "roomType", "values": [3]}]})", 30, false},
  };
  // Carried across the cases so that each one ends with a gain of exactly 5: 100 to 105, 110 to
  // 115, 120 to 125. A float would therefore appear in ScoreWin.
  int score = 100;
  for (const Case& c : cases) {
    Room(c.config);
    Later(R"("seats": [{"id": 4, "uid": 5, "score": )" + std::to_string(score) + "}]");
    Run(4);  // the first score's own float ends
    Later(R"("controls": {"playingState": )" + std::to_string(c.state) + "}");
    Later(R"("seats": [{"id": 4, "uid": 5, "score": )" + std::to_string(score + 5) + "}]");
    score += 10;
    Run(1.25);
    EXPECT_EQ(Shown(SeatPath(1) + "/Info/ScoreWin"), c.floats) << c.config << " " << c.state;
    // Every case builds its own display, so this one is taken down before the next Room call.
    runtime.Destroy(sceneRoot);
    runtime.Step(0.125);
  }
}

TEST_F(SeatTest, ALongNicknameIsCutWithAnEllipsis) {
  Room();
  // Seven characters are cut to four plus the ellipsis, and a three-letter name is left alone.
  Later(R"("seats": [{"id": 4, "uid": 5, "nickname": "一二三四五六七"}, {"id": 1, "uid": 7, "nickname": "abc"}])");
  runtime.Step(0.125);
  EXPECT_EQ(InfoText(1, "Name"), "一二三四…");
  EXPECT_EQ(InfoText(2, "Name"), "abc");
}

TEST_F(SeatTest, ALeavingPlayerEmptiesTheSeatAndANewOneFloatsOnlyItsOwnDifference) {
  Room();
  Later(R"("seats": [{"id": 4, "uid": 5, "score": 300, "isBanker": true, "location": {"city": "C", "district": "D"}}])");
  EXPECT_EQ(InfoText(1, "Location"), "C-D");
  EXPECT_TRUE(Shown(SeatPath(1) + "/Info/Banker"));
  // A seat entry without a uid means the player has left.
  Later(R"("seats": [{"id": 4}])");
  EXPECT_EQ(InfoText(1, "Score"), "");
  EXPECT_EQ(InfoText(1, "Location"), "");
  EXPECT_FALSE(Shown(SeatPath(1) + "/Info/Banker"));
  Later(R"("seats": [{"id": 4, "uid": 6, "score": 50}])");
  // The newcomer's first score may float too, so it is given time to end before the next change.
  Run(4);
  EXPECT_EQ(InfoText(1, "Score"), "50");
  Later(R"("seats": [{"id": 4, "uid": 6, "score": 60}])");
  Run(1.25);
  // 60 - 50 = 10: the difference is taken from the newcomer's own score, not from the 300 of the
  // player who left.
  EXPECT_EQ(InfoText(1, "ScoreWin"), "+10");
}

TEST_F(SeatTest, HidingASeatHidesItsPanelBubbleAndReadyMark) {
  Seated(PRIVATE_CONFIG, R"("controls": {"playingState": 10})", R"("players": [{"uid": 5, "ready": true}])");
  ASSERT_NO_FATAL_FAILURE(Build());
  DirectorArrives();
  // In a waiting private room the other seats start hidden, so the seat is shown by hand first.
  Seat(1).Show();
  EXPECT_TRUE(Shown(SeatPath(1) + "/Info/Ready"));
  Seat(1).Hide();
  EXPECT_FALSE(Shown(SeatPath(1) + "/Info"));
  EXPECT_FALSE(Shown(SeatPath(1) + "/Bubble"));
  Seat(1).Show();
  EXPECT_TRUE(Shown(SeatPath(1) + "/Info/Ready"));
  EXPECT_TRUE(Shown(SeatPath(1) + "/Bubble"));
}

TEST_F(SeatTest, TheKickButtonOpensTheKickWindowForAnOccupiedSeatOnly) {
  RecordWindows();
  // Sent with Update because Seated would fill all four seats, and this room needs uid 0 in the
  // last two.
  Update(std::string(R"({"init": true, "id": "r1", )") + Counts(next, next - 1) +
         R"(, "seats": [{"id": 1, "uid": 9}, {"id": 2, "uid": 5}, {"id": 3, "uid": 0}, {"id": 4, "uid": 0}], )" + COMMONS +
         ", " + PRIVATE_CONFIG + R"(, "controls": {"playingState": 10})" + "}");
  ++next;
  ASSERT_NO_FATAL_FAILURE(Build());
  DirectorArrives();
  HudTest::Info(1).OnClickKick();
  HudTest::Info(2).OnClickKick();
  // Exactly one window, with the seat number as its data: the click on empty seat 2 opened
  // nothing.
  EXPECT_EQ(windows, std::vector<std::string>{"KickUserWindow 1"});
}

TEST_F(SeatTest, AnEmptySeatNeverLightsTheTurnIndicator) {
  Room();
  // uid 9 (orientation 2) plays; the indicator follows the turn to uid 5 (orientation 3).
  EXPECT_TRUE(Shown("GameRoot/Signal/Lit2"));
  EXPECT_FALSE(Shown("GameRoot/Signal/Unlit2"));
  Later(R"("controls": {"playingState": 30, "turn": 2, "playingTimeLeft": 9, "playingUid": 5})");
  EXPECT_FALSE(Shown("GameRoot/Signal/Lit2"));
  EXPECT_TRUE(Shown("GameRoot/Signal/Lit3"));
  Later(R"("seats": [{"id": 4}])");
  // Changing the playing flag of the emptied seat must leave the indicator where it was, on
  // orientation 3.
  Store::Root()->Set("board.players[1].playing", false);
  EXPECT_TRUE(Shown("GameRoot/Signal/Lit3"));
}

}  // namespace
}  // namespace qemo::mahjong::test
