// The seat hand: the reveal as two pairs (a 0 id turns down in place), the wait for enough
// cards, and the group label and badge by result type, banker and board state.
#include <gtest/gtest.h>

#include <string>

#include "core/json.h"
#include "poker/shuiyu/poker_table_fixture.h"

namespace qemo::poker::test {
namespace {

class SyPlayerTest : public PokerTableTest {
 protected:
  SyPlayerTest() {
    FullTable();
    // Four face-down cards spread from seat 0's point at once.
    layer->UpdateCards(0, 4);
    runtime.Step(FRAME);
  }
};

TEST_F(SyPlayerTest, ARevealStandsTheCardsAsTwoPairsAndAZeroIdTurnsDownInPlace) {
  Hand(0).ShowPokers(ParseJsonArray("[523, 0, 810, 1120]"));
  // The squeeze shows the back for the first tenth, then the face of the id.
  runtime.Step(FRAME);
  EXPECT_EQ(Sprite(0, 0), PokerView::BACK_SPRITE);
  EXPECT_EQ(Card(0, 0).CurrentViewState, State::Front);
  Run(0.1);
  EXPECT_EQ(Sprite(0, 0), "Card_52");
  Run(0.1);
  EXPECT_FLOAT_EQ(Card(0, 0).View2D->gameObject()->LocalScale().x, 1);
  const std::string faces[] = {"Card_52", PokerView::BACK_SPRITE, "Card_81", "Card_112"};
  const float slots[] = {0, 1, 2.2f, 3};  // card 1 stays where the spread put it
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Sprite(0, i), faces[i]) << i;
    EXPECT_NEAR(LocalX(0, i), slots[i] * OFFSET_X, 1e-3) << i;
  }
  EXPECT_EQ(Card(0, 1).PokerID, 0);
  // Again: nothing turns, nothing moves.
  Hand(0).ShowPokers(ParseJsonArray("[523, 0, 810, 1120]"));
  runtime.Step(FRAME);
  EXPECT_EQ(Sprite(0, 0), "Card_52");
  EXPECT_FLOAT_EQ(Card(0, 0).View2D->gameObject()->LocalScale().x, 1);
  // Card 1 shown later takes the 0.8 slot.
  Hand(0).ShowPokers(ParseJsonArray("[523, 811, 810, 1120]"));
  Run(0.2);
  EXPECT_NEAR(LocalX(0, 1), 0.8f * OFFSET_X, 1e-3);
  EXPECT_EQ(Sprite(0, 1), "Card_81");
}

TEST_F(SyPlayerTest, AnIdThatIsNoNumberIsLoggedAndItsCardShownFaceDown) {
  Hand(0).ShowPokers(ParseJsonArray(R"([523, "811", null, 1120])"));
  Run(0.25);
  EXPECT_EQ(Sprite(0, 0), "Card_52");
  EXPECT_EQ(Sprite(0, 1), PokerView::BACK_SPRITE);
  EXPECT_EQ(Sprite(0, 2), PokerView::BACK_SPRITE);
  EXPECT_EQ(Sprite(0, 3), "Card_112");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "SyTable/Hand_0: cards[1] \"811\" is no card id"), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "cards[2] null is no card id"), 1u);
}

TEST_F(SyPlayerTest, ARevealWaitsFrameByFrameUntilTheHandHoldsEnoughCards) {
  Hand(1).ShowPokers(ParseJsonArray("[523, 811, 810, 1120]"));
  Run(0.5);
  EXPECT_EQ(Count(1), 0u);
  layer->UpdateCards(1, 3);
  Run(0.5);
  EXPECT_EQ(Sprite(1, 0), PokerView::BACK_SPRITE);
  layer->UpdateCards(1, 1);
  runtime.Step(FRAME);  // seen in the next frame
  EXPECT_EQ(Card(1, 3).PokerID, 1120);
  // An inactive hand stops its reveal.
  Hand(2).ShowPokers(ParseJsonArray("[523]"));
  Hand(2).gameObject()->SetActive(false);
  Hand(2).gameObject()->SetActive(true);
  layer->UpdateCards(2, 1);
  Run(0.3);
  EXPECT_EQ(Card(2, 0).PokerID, 0);
}

TEST_F(SyPlayerTest, TheLabelAndBadgeFollowTheTypeTheBankerAndTheBoardState) {
  struct Case {
    const char* name;
    const char* info;
    Result type;
    bool banker;
    int state;
    int label;  // the label shown: 0, 1 or -1 for none
    const char* text;
    const char* badge;  // the badge sprite shown, nullptr when hidden
  };
  const Case cases[] = {
      {"two texts", R"(["A", "B"])", Result::Win, false, 22, 0, "A    B", SyPlayer::WIN_SPRITE},
      {"one text", R"(["A"])", Result::Draw, false, 22, 0, "A", SyPlayer::DRAW_SPRITE},
      {"three texts", R"(["A", "B", "C"])", Result::Lose, false, 22, 1, "A", SyPlayer::LOSE_SPRITE},
      {"give up", R"(["A", "B"])", Result::GiveUp, false, 22, 0, "A    B", nullptr},
      {"banker", R"(["A", "B"])", Result::Win, true, 22, 0, "A    B", nullptr},
      {"choosing groups", R"(["A", "B"])", Result::Win, false, 30, 0, "A    B", nullptr},
      {"no info", "null", Result::Lose, false, 22, -1, "", SyPlayer::LOSE_SPRITE},
      {"empty info", "[]", Result::Win, false, 22, -1, "", SyPlayer::WIN_SPRITE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store::Root()->Set("board.state", c.state);
    Hand(0).SetGroupPoint(ParseJsonArray(c.info), c.type, c.banker);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(Shown(Label(0, k)), k == c.label) << k;
    if (c.label >= 0) {
      EXPECT_EQ(Label(0, c.label).Text(), c.text);
    }
    ASSERT_EQ(Shown(Badge(0)), c.badge != nullptr);
    if (!c.badge) continue;
    EXPECT_EQ(Badge(0).SpriteName(), c.badge);
    EXPECT_EQ(Badge(0).Width(), atlas->Find(c.badge)->width);
    // Pops from twice its size to its own with the out-bounce ease.
    engine::GameObject* badge = Badge(0).gameObject();
    EXPECT_FLOAT_EQ(badge->LocalScale().x, 2);
    Run(0.25);
    EXPECT_NEAR(badge->LocalScale().x, 2 - engine::Evaluate(engine::Ease::OutBounce, 0.5f), 1e-3);
    Run(0.25);
    EXPECT_FLOAT_EQ(badge->LocalScale().x, 1);
  }
}

TEST_F(SyPlayerTest, AHandWithoutCardsKeepsWhatItShowedAndClearHidesEverything) {
  Hand(0).SetGroupPoint(ParseJsonArray(R"(["A", "B"])"), Result::Win, false);
  Hand(1).SetGroupPoint(ParseJsonArray(R"(["A", "B"])"), Result::Win, false);
  EXPECT_FALSE(Shown(Label(1, 0)));
  Hand(0).Clear();
  runtime.Step(FRAME);
  EXPECT_EQ(Count(0), 0u);
  EXPECT_EQ(Hand(0).gameObject()->ChildCount(), 3u);
  EXPECT_FALSE(Shown(Label(0, 0)));
  EXPECT_FALSE(Shown(Badge(0)));
  Hand(0).SetGroupPoint(ParseJsonArray(R"(["C"])"), Result::Win, false);
  EXPECT_FALSE(Shown(Label(0, 0)));
}

}  // namespace
}  // namespace qemo::poker::test
