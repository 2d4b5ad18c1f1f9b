// The dissolve vote: the voters by seat, the viewing player's buttons and countdown, the
// option buttons' countdowns and the choice they send.
#include "board/board_keys.h"
#include "table_windows/ui_delete_room_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/argument.h"
#include "board/board_controller.h"
#include "table_windows/table_window_fixture.h"
#include "table_windows/ui_player_vote.h"

namespace qemo::test {
namespace {

// Opens the dissolve vote over seats placed in the root store, then changes votes, steps time or
// clicks buttons and reads the widgets back as short strings. Show sets the room and seats before
// the window gets its voting data, and Vote later writes a single seat's vote, which the open
// window picks up from the store. Voters and Own describe the voter entries and the viewing
// player's controls, while clicks are checked through the journal. The viewing player is the one
// with uid 9.
constexpr const char* kVoting = R"({"id": "v7", "state": 0, "info": ["解散房间", "Ann 申请解散房间"],
  "options": [{"text": "同意", "auto": 30, "value": 1}, {"text": "拒绝", "auto": 0, "value": 2}]})";

class UIDeleteRoomWindowTest : public TableWindowTest {
 protected:
  UIDeleteRoomWindow* Show(const std::string& seats, const std::string& voting = kVoting) {
    Room(1);
    Seats(seats);
    // Show can run several times in one test. Dropping the recorder of the previous call first
    // keeps one click from being written to the journal twice.
    Store::Root()->Unregister(this);
    Record(BoardKeys::VOTE);
    UIDeleteRoomWindow* w = Open<UIDeleteRoomWindow>("DeleteRoomWindow");
    EXPECT_NE(w, nullptr);
    if (w) w->SetWindowData(engine::Argument(ParseJson(voting)));
    return w;
  }
  static void Vote(int seat, const JsonValue& vote) {
    // Writes only the vote field, so the seat's uid and the other seats stay as they were.
    Store::Root()->Set("board.players[" + std::to_string(seat) + "].vote", vote);
  }
  // The voters: "choosing" or the decision sprite, "-" for a hidden one.
  static std::string Voters(UIDeleteRoomWindow* w) {
    std::string text;
    for (const auto& entry : w->Players) {
      UIPlayerVote* v = entry.target.Get();
      std::string one = "-";
      if (Shown(v)) {
        one = Shown(v->DecisionIcon.Get()) ? v->DecisionIcon->SpriteName() : v->StateLabel->Text();
        // A decision icon and a state text must not show together. The expected strings never
        // contain "+text", so an entry that kept its text beside the icon fails the comparison.
        if (Shown(v->DecisionIcon.Get()) && !v->StateLabel->Text().empty()) one += "+text";
      }
      text += (text.empty() ? "" : " ") + one;
    }
    return text;
  }
  // "buttons shown|hidden, countdown <text>|hidden".
  static std::string Own(UIDeleteRoomWindow* w) {
    return std::string("buttons ") + (Shown(w->ButtonContainer.Get()) ? "shown" : "hidden") + ", countdown " +
           Text(w->TimeRemainLabel.Get());
  }
};

TEST_F(UIDeleteRoomWindowTest, TitleTextAndTheSeatsTakingPart) {
  struct Case {
    const char* what;
    const char* seats;
    const char* voters;
  };
  // Vote 0 is still choosing, 1 agrees and 2 refuses. An entry is hidden for vote -1, for uid 0
  // even with vote 0, and for a place beyond the seat list, such as the fourth one in the first
  // case.
  const Case cases[] = {
      {"three seats all voting", R"([{"uid": 9, "vote": 0}, {"uid": 5, "vote": 1}, {"uid": 7, "vote": 2}])",
       "选择中 Vote_yes Vote_no -"},
      {"a seat not taking part", R"([{"uid": 9, "vote": 0}, {"uid": 5, "vote": -1}, {"uid": 7, "vote": 0}, {"uid": 3, "vote": 0}])",
       "选择中 - 选择中 选择中"},
      {"an empty seat", R"([{"uid": 9, "vote": 0}, {"uid": 0, "vote": 0}, {"uid": 7, "vote": 1}, {"uid": 3, "vote": 0}])",
       "选择中 - Vote_yes 选择中"},
  };
  for (const Case& c : cases) {
    UIDeleteRoomWindow* w = Show(c.seats);
    EXPECT_EQ(w->Title->Text(), "解散房间") << c.what;
    EXPECT_EQ(w->Content->Text(), "Ann 申请解散房间") << c.what;
    EXPECT_EQ(Voters(w), c.voters) << c.what;
  }
}

TEST_F(UIDeleteRoomWindowTest, TheGridClosesOverHiddenVoters) {
  UIDeleteRoomWindow* w = Show(R"([{"uid": 9, "vote": 0}, {"uid": 5, "vote": -1}, {"uid": 7, "vote": 0}])");
  // Seat 1 takes no part, so seat 2 moves into the second cell, one cell width from the start. If
  // the hidden entry kept its place, seat 2 would stand two widths away.
  EXPECT_FLOAT_EQ(w->Players[2].target->gameObject()->LocalPosition().x, w->PlayerContainer->CellWidth());
}

TEST_F(UIDeleteRoomWindowTest, VotersFollowTheirSeatsUntilDisabled) {
  UIDeleteRoomWindow* w = Show(R"([{"uid": 9, "vote": 0}, {"uid": 5, "vote": 0}])");
  // Only 0, 1 and 2 change an entry once the window is open. After the refusal, -1, 3 and null all
  // leave Vote_no standing, and -1 no longer hides the voter as it does at opening. The last step
  // returns to choosing, so that a vote taken in while disabled would be visible below.
  const struct {
    JsonValue vote;
    const char* voters;
  } steps[] = {{JsonValue(1), "选择中 Vote_yes - -"}, {JsonValue(0), "选择中 选择中 - -"}, {JsonValue(2), "选择中 Vote_no - -"},
               {JsonValue(-1), "选择中 Vote_no - -"}, {JsonValue(3), "选择中 Vote_no - -"},  {JsonValue(), "选择中 Vote_no - -"},
               {JsonValue(0), "选择中 选择中 - -"}};
  for (const auto& step : steps) {
    Vote(1, step.vote);
    EXPECT_EQ(Voters(w), step.voters) << WriteJson(step.vote);
  }
  // Votes that arrive while the window is inactive are not taken in, and activating it again does
  // not read the seats anew, so both voters still show as choosing.
  w->gameObject()->SetActive(false);
  Vote(1, 1);
  Vote(0, 1);
  w->gameObject()->SetActive(true);
  EXPECT_EQ(Voters(w), "选择中 选择中 - -");
}

TEST_F(UIDeleteRoomWindowTest, TheViewingPlayersVoteSwapsButtonsForTheCountdown) {
  UIDeleteRoomWindow* w = Show(R"([{"uid": 9, "vote": 0}, {"uid": 5, "vote": 0}])");
  EXPECT_EQ(Own(w), "buttons shown, countdown hidden");
  runtime.Step(0.5);
  Vote(0, 1);
  // By now 0.6 s have passed since opening, so 29.4 s remain and the label reads 29. The countdown
  // has been running since the window opened, not since the vote.
  runtime.Step(0.1);
  EXPECT_EQ(Own(w), "buttons hidden, countdown 29");
  // Replaces the whole seat with one that has no vote field. The window notices the change of the
  // parent value too, and hides the countdown along with the buttons.
  Store::Root()->Set("board.players[0]", MakeObject({{"uid", 9}}));
  EXPECT_EQ(Own(w), "buttons hidden, countdown hidden");
}

TEST_F(UIDeleteRoomWindowTest, AViewerTakingNoPartSeesOnlyTheCountdown) {
  UIDeleteRoomWindow* w = Show(R"([{"uid": 9, "vote": -1}, {"uid": 5, "vote": 0}, {"uid": 7, "vote": 0}])");
  runtime.Step(1.5);
  EXPECT_EQ(Own(w), "buttons hidden, countdown 28");
  EXPECT_EQ(Voters(w), "- 选择中 选择中 -");
}

TEST_F(UIDeleteRoomWindowTest, OptionsFillTheButtonsInEitherOrder) {
  // A numeric id goes back as text.
  const char* reversed = R"({"id": 41, "info": ["t", "c"],
    "options": [{"text": "拒绝", "auto": 0, "value": 2}, {"text": "同意", "auto": 10, "value": 1}]})";
  // The agreeing option goes to ButtonYes and the refusing one to ButtonNo, whichever comes first
  // in the list, and each button sends its own option's value.
  for (const char* voting : {kVoting, reversed}) {
    UIDeleteRoomWindow* w = Show(R"([{"uid": 9, "vote": 0}])", voting);
    EXPECT_EQ(w->ButtonYes->Text->Text(), "同意");
    EXPECT_EQ(w->ButtonNo->Text->Text(), "拒绝");
    w->ButtonYes->OnClick();
    w->ButtonNo->OnClick();
  }
  EXPECT_EQ(Journal(), R"(board.vote {"id":"v7","value":1} | board.vote {"id":"v7","value":2} | )"
                       R"(board.vote {"id":"41","value":1} | board.vote {"id":"41","value":2})");
}

TEST_F(UIDeleteRoomWindowTest, WithoutAnAgreeingOptionTheCountdownStaysEmpty) {
  UIDeleteRoomWindow* w = Show(R"([{"uid": 9, "vote": 0}])",
                               R"({"id": "v", "options": [{"text": "拒绝", "auto": 5, "value": 2}]})");
  for (int i = 0; i < 3; ++i) runtime.Step(1);
  // The refusing button counts down from its own 5 s, so three seconds leave 2.
  EXPECT_EQ(Text(w->ButtonNo->TimeRemain.Get()), "2");
  Vote(0, 2);
  runtime.Step(1);
  // The viewing player's countdown follows the agreeing option only. Here it is shown but empty,
  // as the trailing space tells, rather than borrowing the other button's time.
  EXPECT_EQ(Own(w), "buttons hidden, countdown ");
}

TEST_F(UIDeleteRoomWindowTest, ButtonCountdownsTruncateAndNeverGoBelowZero) {
  struct Case {
    double seconds;
    double at;
    const char* shown;
  };
  // The text is the remaining time cut to whole seconds: 30 s at 1.5 leaves 28.5 and shows 28, and
  // 2.5 s at 1.55 leaves 0.95 and shows 0. Past the end it stays at 0, even at 80 s.
  const Case cases[] = {{30, 0.1, "29"}, {30, 0.99, "29"}, {30, 1.0, "29"}, {30, 1.5, "28"}, {30, 28.9, "1"},
                        {30, 29.1, "0"}, {30, 31, "0"},    {30, 80, "0"},   {2.5, 0.25, "2"}, {2.5, 0.75, "1"},
                        {2.5, 1.45, "1"}, {2.5, 1.55, "0"}, {2.5, 4, "0"}};
  for (const Case& c : cases) {
    const std::string voting = R"({"id": "v", "options": [{"text": "同意", "auto": )" + std::to_string(c.seconds) +
                               R"(, "value": 1}]})";
    UIDeleteRoomWindow* w = Show(R"([{"uid": 9, "vote": 0}])", voting);
    // Steps of a tenth of a second, the last one shorter to land on the time.
    double t = 0;
    // The strict comparison always leaves a positive rest for the final step. To reach 0.25 the
    // loop takes two steps of 0.1 and the step after it adds 0.05.
    while (t + 0.1 < c.at) {
      runtime.Step(0.1);
      t += 0.1;
    }
    runtime.Step(c.at - t);
    EXPECT_EQ(w->ButtonYes->TimeRemain->Text(), c.shown) << c.seconds << " at " << c.at;
    // The viewer has not voted, so this label is hidden, yet its text already keeps pace with the
    // button's and is right at the moment it appears.
    EXPECT_EQ(w->TimeRemainLabel->Text(), c.shown) << c.seconds << " at " << c.at;
    w->gameObject()->SetActive(false);
  }
}

TEST_F(UIDeleteRoomWindowTest, AButtonWithoutCountdownKeepsItsLabelEmpty) {
  UIDeleteRoomWindow* w = Show(R"([{"uid": 9, "vote": 0}])");
  for (int i = 0; i < 5; ++i) runtime.Step(1);
  // An auto of 0 means no countdown: the label stays empty instead of showing 0, while the other
  // button has gone from 30 to 25.
  EXPECT_EQ(w->ButtonNo->TimeRemain->Text(), "");
  EXPECT_EQ(w->ButtonYes->TimeRemain->Text(), "25");
}

TEST_F(UIDeleteRoomWindowTest, TheRoomsPlayerCountComesFromItsConfiguration) {
  Room(1);
  EXPECT_EQ(UIDeleteRoomWindow::MaxPlayersCount(), 4);
}

}  // namespace
}  // namespace qemo::test
