// The table director on a board fed by a fake game server: a whole round from the board's
// pushes to the 3D table, with the keys and windows of the table interface, the sounds
// and the log; the camera presets; the initiation's cases.
#include <gtest/gtest.h>

#include <string>

#include "board/board_keys.h"
#include "mahjong/table/director_fixture.h"

namespace qemo::mahjong::test {
namespace {

using engine::AudioMixer;
using engine::LogLevel;

// Viewer 9 at seat 0, then 5, 7 and 3; 9 deals.
constexpr const char* kDeal =
    R"({"init": true, "id": "r1", "pushCounts": [{"uid": 9, "current": 1, "last": 0}],
        "seats": [{"id": 1, "uid": 7, "sex": 2}, {"id": 2, "uid": 3, "sex": 1}, {"id": 3, "uid": 9, "sex": 1}, {"id": 4, "uid": 5}],
        "commons": {"round": 1, "maxRound": 8, "maxCards": 136, "dealerUid": 9, "dices": [3, 4]},
        "controls": {"playingState": 20, "cardsLeft": 83},
        "players": [{"uid": 9, "cards": [111, 112, 131, 132, 133, 141, 151, 161, 171, 181, 191, 211, 221]},
                    {"uid": 5, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                    {"uid": 7, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                    {"uid": 3, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}]})";

TEST_F(DirectorTest, AScriptedRoundPlaysOutOnTheTable) {
  ASSERT_NO_FATAL_FAILURE(Online());
  // The server deals before the table scene listens; the scene's store asks for the board
  // at the end of its first frame, and the deal plays out: wall, dice, 2 s, the deal.
  NoTable();
  Update(kDeal);
  next = 2;
  Later(R"("players": [{"uid": 9, "drawingCards": [134]}], "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 82})");
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  const std::string builtAt = Clock();
  RunUntilSettled(1);
  EXPECT_EQ(builtAt, "0.38");
  // The draw's prompt refresh comes 0.1 s after the draw, once the deal has ended.
  EXPECT_EQ(Record(), "OnSetInviteButton at 0.42\nOnSetPlayerInfo at 0.42\nOnSendCardsFinished at 4.47\nWinPrompt at 4.62\n");
  EXPECT_EQ(AudioMixer::PlayedNames(), "CardAppear PlayDice CardRise MjSendCard MjSendCard MjSendCard MjSendCard CardAction PlayCard_1");
  EXPECT_TRUE(mask->ActiveSelf());
  // 83 + 13 x 4 = 135 tiles stood in the wall; 53 were dealt and 1 drawn.
  EXPECT_NE(Dump().find("wall: head 1 skip 0, tail 2, standing 82\n"), std::string::npos) << Dump();
  AudioMixer::Clear();

  // A concealed kong of 三万 and the replacement from the tail, both in seat 0's voice.
  Later(R"("players": [{"uid": 9, "fixedCardGroups": [{"id": 2, "type": 301, "card": 134, "cards": [131, 132, 133, 134], "senderUid": 9}]}],
           "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 82})");
  Later(R"("players": [{"uid": 9, "drawingCards": [231]}], "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 81, "tails": 1})");
  RunUntilSettled(3);
  EXPECT_EQ(Record(), "WinPrompt at 4.75\nWinPrompt at 5.02\n");
  EXPECT_EQ(AudioMixer::PlayedNames(), "CardAction m_gang PlayCard_1");
  EXPECT_FLOAT_EQ(AudioMixer::Played()[1].delay, 0.42f);
  AudioMixer::Clear();

  // Two taps on the drawn tile discard it; the next seat throws 一万 and we pung it.
  int plays = 0;
  script["play"] = [this, &plays](const JsonObjectPtr&) {
    if (++plays == 1) {
      Later(R"("players": [{"uid": 9, "lastCards": [231]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 81, "tails": 1})");
      Later(R"("players": [{"uid": 5, "drawingCards": [0]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 80, "tails": 1})");
      Later(R"("players": [{"uid": 5, "lastCards": [114]}], "controls": {"playingState": 30, "turn": 6, "playingUid": 0, "cardsLeft": 80, "tails": 1},
               "decisions": [{"uid": 9, "id": 1, "type": 201}])");
    } else {
      // Seat 1 wins on our discard.
      Later(R"("players": [{"uid": 9, "lastCards": [141]}], "controls": {"playingState": 30, "playingUid": 5, "cardsLeft": 80, "tails": 1})");
      Later(R"("players": [{"uid": 5, "fixedCardGroups": [{"id": 4, "type": 401, "card": 141, "cards": [141], "senderUid": 9}]}],
               "controls": {"playingState": 30, "playingUid": 0, "cardsLeft": 80, "tails": 1})");
    }
  };
  script["make"] = [this](const JsonObjectPtr&) {
    Later(R"("players": [{"uid": 9, "fixedCardGroups": [{"id": 3, "type": 201, "card": 114, "cards": [111, 112, 114], "senderUid": 5}]}],
             "controls": {"playingState": 30, "playingUid": 9, "cardsLeft": 80, "tails": 1})");
  };
  AimAtHand();
  Tap(231);
  EXPECT_EQ(SelectCard::SelectCode(), 231);
  EXPECT_TRUE(actions.empty());
  Tap(231);
  RunUntilSettled(6);
  EXPECT_EQ(Record(), "board.deciding {\"turn\":6,\"declarations\":[{\"id\":1,\"type\":201}]} at 5.60\n");
  EXPECT_EQ(AudioMixer::PlayedNames(), "CardCollision PlayCard_1 m_23 PlayCard_1 PlayCard_1 m_11");
  AudioMixer::Clear();
  Store::Root()->Do(BoardKeys::DECLARE, ParseJson(R"({"turn": 6, "id": 1})"));
  RunUntilSettled(7);
  EXPECT_EQ(Record(), "WinPrompt at 5.72\n");
  EXPECT_EQ(AudioMixer::PlayedNames(), "CardAction m_peng");
  AudioMixer::Clear();

  // A drag of 四万 above the out line discards it; seat 1 wins on it.
  DragTo(141, 500);
  RunUntilSettled(9);
  EXPECT_EQ(Record(), "board.lost {\"index\":0,\"winnerCount\":1,\"lostTypes\":[401]} at 6.27\n");
  EXPECT_EQ(AudioMixer::PlayedNames(), "PlayCard_1 m_14 Thunder m_hu");
  EXPECT_FLOAT_EQ(AudioMixer::Played()[3].delay, 0.57f);
  AudioMixer::Clear();

  // The round's end: the hands face up after 1 s, the bonus window at 2.7 s, the result
  // window at 4.7 s (each on the next whole frame).
  Later(R"("players": [{"uid": 9, "cards": [151, 161, 171, 181, 191, 211, 221]}],
           "controls": {"playingState": 40}, "finished": {"type": 1, "winners": [5],
           "results": [{"uid": 5, "scores": [8, 108], "bonuses": [{"type": 1}]}, {"uid": 9, "scores": [-8, 92]}]})");
  EXPECT_EQ(Clock(), "6.40");
  RunUntilSettled(10);
  EXPECT_EQ(Record(), "window BonusWindow at 9.15\nwindow ResultWindow at 11.15\n");
  EXPECT_EQ(windows, (std::vector<std::string>{"BonusWindow [4 players]", "ResultWindow {board}"}));
  EXPECT_EQ(AudioMixer::Count("CardAction"), 46);  // a turn per revealed tile
  // The board keeps no tiles of the other seats: their hands turn face up as backs.
  const std::string faceUpBacks = "背面F@-182,0,0 背面F@-154,0,0 背面F@-126,0,0 背面F@-98,0,0 背面F@-70,0,0 背面F@-42,0,0 背面F@-14,0,0 背面F@14,0,0 背面F@42,0,0 背面F@70,0,0 背面F@98,0,0 背面F@126,0,0 背面F@154,0,0";
  EXPECT_EQ(Dump(), std::string() +
      "wall: head 0 skip 0, tail 2, standing 80\n"
      "  segment 0 (34 places, tail at 1): 0-32\n"
      "  segment 1 (34 places, tail at 1): none\n"
      "  segment 2 (34 places, tail at 20): 20 22-33\n"
      "  segment 3 (34 places, tail at 1): 0-33\n"
      "buoy: hidden\n"
      "seat 0 (me) hand 0 after discard:\n"
      "seat 0 shown: 五万F@-98,0,0 六万F@-70,0,0 七万F@-42,0,0 八万F@-14,0,0 九万F@14,0,0 一筒F@42,0,0 二筒F@70,0,0\n"
      "seat 0 melds: [AnGang #2 @0: 三万B@0,0,0 三万B@28,0,0 三万B@56,0,0 三万F@28,20,0] "
      "[Peng #3 @94: 一万B@0,0,0 一万F@28,0,0 一万F@56,0,0]\n"
      "seat 0 discards: 三筒F@98,0,-39\n"
      "seat 1 hand 13 after discard: 背面F@-182,0,0 背面F@-154,0,0 背面F@-126,0,0 背面F@-98,0,0 背面F@-70,0,0 "
      "背面F@-42,0,0 背面F@-14,0,0 背面F@14,0,0 背面F@42,0,0 背面F@70,0,0 背面F@98,0,0 背面F+@126,0,0 背面F@154,0,0\n"
      "seat 1 wins: 四万F@0,0,0\n"
      "seat 2 hand 13 after discard: " + faceUpBacks + "\n"
      "seat 3 hand 13 after discard: " + faceUpBacks + "\n");

  EXPECT_EQ(actions, (std::vector<std::string>{R"(play {"cards":[231]})", R"(make {"turn":6,"id":1})",
                                               R"(play {"cards":[141]})"}));
  std::string said;
  for (const auto& line : log.Lines()) {
    if (line.text.find("摸牌") == 0 || line.text.find("杠") != std::string::npos || line.text.find("碰") == 0 ||
        line.text.find("胡") == 0) {
      said += line.text + "\n";
    }
  }
  EXPECT_EQ(said, "摸牌:三万\n暗杠三万\n摸牌:三筒\n摸牌:背面\n碰一万\n胡四万\n");
  EXPECT_EQ(Warnings(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qemo::mahjong::test
