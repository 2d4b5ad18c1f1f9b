/*
 * Pins how a tile id becomes a face, and how that face is named, compared and interned. Tests
 * build tiles from a server id or from a type and number pair, read them back through the
 * accessors, then pass them to RuleUtil::GetStatic, which must return the address of the one
 * shared object for the face. An id is checked when the tile is made, a pair not until it is
 * interned, so the two ways of making a tile fail at different moments.
 */
#include "mahjong/rules/card.h"

#include <gtest/gtest.h>

#include <string>

#include "mahjong/rules/rule_util.h"

namespace qemo::mahjong {
namespace {

using T = CardType;
using N = CardNumber;

TEST(CardTest, DecodesEveryGroupOfIds) {
  struct Case {
    int32_t id;
    CardType type;
    CardNumber number;
    const char* name;
    const Card* face;
  };
  using R = RuleUtil;
  // The hundreds digit picks the group, the tens digit the face and the units digit the copy: 253
  // is group 2, face 5, copy 3, the five of dots. Group 4 has the winds at tens 1 to 4 and the
  // dragons at 5 to 7; group 0 has the seasons at 1 to 4 and the flowers at 5 to 8.
  const Case cases[] = {
      {110, T::Characters, N::One, "一万", &R::OneCharacter},
      {195, T::Characters, N::Nine, "九万", &R::NineCharacter},
      {210, T::Dots, N::One, "一筒", &R::OneDot},
      {253, T::Dots, N::Five, "五筒", &R::FiveDot},
      {290, T::Dots, N::Nine, "九筒", &R::NineDot},
      {310, T::Bamboo, N::One, "幺鸡", &R::OneBamboo},
      {321, T::Bamboo, N::Two, "二索", &R::TwoBamboo},
      {398, T::Bamboo, N::Nine, "九索", &R::NineBamboo},
      {410, T::Winds, N::East, "东", &R::East},
      {420, T::Winds, N::South, "南", &R::South},
      {430, T::Winds, N::West, "西", &R::West},
      {443, T::Winds, N::North, "北", &R::North},
      {450, T::Dragons, N::Red, "中", &R::Red},
      {460, T::Dragons, N::Green, "發", &R::Green},
      {471, T::Dragons, N::White, "白", &R::White},
      {10, T::Seasons, N::Spring, "春", &R::Spring},
      {20, T::Seasons, N::Summer, "夏", &R::Summer},
      {30, T::Seasons, N::Autumn, "秋", &R::Autumn},
      {41, T::Seasons, N::Winter, "冬", &R::Winter},
      {50, T::Flowers, N::Plum, "梅", &R::Plum},
      {60, T::Flowers, N::Orchid, "兰", &R::Orchid},
      // The flower digits run plum, orchid, bamboo, chrysanthemum; the faces do not.
      {70, T::Flowers, N::Bamboo, "竹", &R::Bamboo},
      {80, T::Flowers, N::Chrysanthemum, "菊", &R::Chrysanthemum},
      // Digits above the hundreds are ignored, like the copy digit.
      {1117, T::Characters, N::One, "一万", &R::OneCharacter},
      {5267, T::Dots, N::Six, "六筒", &R::SixDot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Card card(c.id);
    EXPECT_EQ(card.Id(), c.id);
    EXPECT_EQ(card.Type(), c.type);
    EXPECT_EQ(card.Number(), c.number);
    EXPECT_FALSE(card.IsBack());
    EXPECT_EQ(card.ToString(), c.name);
    // Compares addresses, so an equal but separate Card would not pass.
    EXPECT_EQ(RuleUtil::GetStatic(card), c.face);
  }
}

TEST(CardTest, IdZeroIsTheBackTile) {
  const Card card(0);
  EXPECT_EQ(card.Type(), T::Unknown);
  EXPECT_EQ(card.Number(), N::Unknown);
  EXPECT_TRUE(card.IsBack());
  EXPECT_EQ(card.ToString(), "背面");
  EXPECT_EQ(RuleUtil::GetStatic(card), &RuleUtil::BackCard);

  const Card back = Card::CreateBackCard();
  EXPECT_TRUE(back.IsBack());
  EXPECT_EQ(back.Id(), 0);
  EXPECT_TRUE(back.Same(&card));
  EXPECT_TRUE(RuleUtil::BackCard.IsBack());
}

TEST(CardTest, UndefinedIdsRaiseWithTheId) {
  // 5, 105 and 400 have a tens digit of 0, 480 and 490 lie past the dragons, 90 past the flowers,
  // and 500 and 999 in no group. 1000 has the lower digits of the back but is still refused. The
  // last value is the smallest int32_t, written as a difference because 2147483648 does not fit an
  // int.
  for (int32_t id : {5, 105, 400, 480, 490, 500, 999, 90, 1000, -110, -2147483647 - 1}) {
    SCOPED_TRACE(id);
    try {
      Card card(id);
      ADD_FAILURE() << "no error for " << id;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "Undefine card id: " + std::to_string(id));
    }
  }
}

TEST(CardTest, CopiesOfAFaceAreDistinctTilesOfTheSameFace) {
  const Card a(110), b(113), c(1117);
  EXPECT_NE(a.Id(), b.Id());
  EXPECT_NE(&a, &b);
  EXPECT_TRUE(a.Same(&b));
  EXPECT_TRUE(b.Same(&c));
  EXPECT_FALSE(a.Same(nullptr));
  EXPECT_FALSE(a.Same(&RuleUtil::TwoCharacter));
  // Same type, other face; same face number, other type.
  EXPECT_FALSE(Card(210).Same(&RuleUtil::OneCharacter));
  EXPECT_FALSE(Card(220).Same(&RuleUtil::OneDot));
}

TEST(CardTest, TilesMadeFromAFaceKeepItUnchecked) {
  const Card made(T::Bamboo, N::Three);
  EXPECT_EQ(made.Id(), 0);
  // The id is 0 here just as on the back tile, so IsBack cannot go by the id alone.
  EXPECT_FALSE(made.IsBack());
  EXPECT_EQ(made.ToString(), "三索");
  EXPECT_EQ(RuleUtil::GetStatic(made), &RuleUtil::ThreeBamboo);

  // Pairings that are no face: kept as given, named after the class, not interned.
  struct Case {
    CardType type;
    CardNumber number;
  };
  for (const Case& c : {Case{T::Winds, N::Five}, Case{T::Dots, N::East}, Case{T::Honors, N::East},
                        Case{T::Flowers, N::Spring}, Case{T::Seasons, N::Plum}, Case{T::Dragons, N::North}}) {
    SCOPED_TRACE(static_cast<int>(c.type) * 100 + static_cast<int>(c.number));
    const Card odd(c.type, c.number);
    EXPECT_EQ(odd.Type(), c.type);
    EXPECT_EQ(odd.Number(), c.number);
    EXPECT_EQ(odd.ToString(), "Card");
    try {
      RuleUtil::GetStatic(odd);
      ADD_FAILURE() << "interned";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "undefine card.\r\n");
    }
  }
  // Either half Unknown names the back, and interns to it, whatever the other half.
  EXPECT_EQ(Card(T::Dots, N::Unknown).ToString(), "背面");
  EXPECT_EQ(RuleUtil::GetStatic(Card(T::Unknown, N::Red)), &RuleUtil::BackCard);
  // Unknown with Red interns to the back, yet IsBack stays false, so the two checks are not
  // interchangeable.
  EXPECT_FALSE(Card(T::Unknown, N::Red).IsBack());
}

}  // namespace
}  // namespace qemo::mahjong
