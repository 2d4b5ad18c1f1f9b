/*
 * Pins the tile helpers the rules are built on: interned faces, neighbours in a cycle, grouping by
 * face, list predicates, index tables and decks. What ties them together is the address of an
 * interned face, which is the key of both the grouped tiles and the face counts, so a lookup with
 * another tile of equal face finds nothing. Both maps keep insertion order, and a face that is
 * removed and added again goes to the end. Errors are compared by their exact text.
 */
#include "mahjong/rules/rule_util.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tiles_text.h"

namespace qemo::mahjong {
namespace {

using R = RuleUtil;
using T = CardType;
using N = CardNumber;
using test::Tiles;

// "face: tiles" per group, in map order.
std::string Groups(const SortedCards& sorted) {
  std::string text;
  for (size_t i = 0; i < sorted.Count(); ++i) {
    text += (text.empty() ? "" : "; ") + sorted.FaceAt(i)->ToString() + ":";
    for (const Card* card : sorted.CardsAt(i)) text += " " + std::to_string(card->Id());
  }
  return text;
}

// Gives the message of the std::invalid_argument that f raises, or an empty string when f returns
// normally, so a comparison with a message also proves that something was raised. An exception of
// another type is not caught and fails the test.
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "";
}

TEST(InternedFacesTest, EachFaceOnceInTheListedOrder) {
  std::set<std::string> names;
  for (size_t i = 0; i < R::kFaces.size(); ++i) {
    const Card* face = R::kFaces[i];
    SCOPED_TRACE(face->ToString());
    EXPECT_EQ(face->Id(), 0);
    // Interned faces carry id 0 throughout, so the back at index 0 is recognised by its type and
    // number.
    EXPECT_EQ(face->IsBack(), i == 0);
    EXPECT_EQ(R::GetStatic(*face), face);
    EXPECT_EQ(R::GetStatic(Card(face->Type(), face->Number())), face);
    names.insert(face->ToString());
  }
  // A set drops repeats, so 43 entries mean that no two faces share a name: the back, 27 suit
  // tiles, 7 winds and dragons, 8 bonus tiles.
  EXPECT_EQ(names.size(), 43u);
  EXPECT_EQ(R::kFaces[1], &R::OneDot);
  EXPECT_EQ(R::kFaces[10], &R::OneBamboo);
  EXPECT_EQ(R::kFaces[19], &R::OneCharacter);
  EXPECT_EQ(R::kFaces[28], &R::East);
  EXPECT_EQ(R::kFaces[35], &R::Plum);
  // Chrysanthemum stands before bamboo here, although its id 80 comes after 70, so a position in
  // this table cannot be computed from the flower digit.
  EXPECT_EQ(R::kFaces[37], &R::Chrysanthemum);
  EXPECT_EQ(R::kFaces[38], &R::Bamboo);
  EXPECT_EQ(R::kFaces[42], &R::Winter);
}

TEST(NeighbourTest, CyclesOfSuitsWindsAndDragons) {
  struct Case {
    const Card* card;
    const Card* latter;
    const Card* latterLooped;
    const Card* former;
    const Card* formerLooped;
  };
  // Without looping, nullptr marks the end of a cycle: the nine of dots has no latter. With
  // looping the same call wraps round to the one of dots.
  const Case cases[] = {
      {&R::OneDot, &R::TwoDot, &R::TwoDot, nullptr, &R::NineDot},
      {&R::FiveBamboo, &R::SixBamboo, &R::SixBamboo, &R::FourBamboo, &R::FourBamboo},
      {&R::EightCharacter, &R::NineCharacter, &R::NineCharacter, &R::SevenCharacter, &R::SevenCharacter},
      {&R::NineDot, nullptr, &R::OneDot, &R::EightDot, &R::EightDot},
      {&R::East, &R::South, &R::South, nullptr, &R::North},
      {&R::West, &R::North, &R::North, &R::South, &R::South},
      {&R::North, nullptr, &R::East, &R::West, &R::West},
      // Dragons run a cycle of their own; they never follow the winds.
      {&R::Red, &R::Green, &R::Green, nullptr, &R::White},
      {&R::White, nullptr, &R::Red, &R::Green, &R::Green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card->ToString());
    EXPECT_EQ(R::GetLatter(*c.card, false), c.latter);
    EXPECT_EQ(R::GetLatter(*c.card, true), c.latterLooped);
    EXPECT_EQ(R::GetFormer(*c.card, false), c.former);
    EXPECT_EQ(R::GetFormer(*c.card, true), c.formerLooped);
  }
  // A decoded tile finds the interned neighbour too.
  EXPECT_EQ(R::GetLatter(Card(253), false), &R::SixDot);
}

TEST(NeighbourTest, TilesWithoutACycleRaise) {
  // Bonus tiles, the back and pairs that are no face belong to no cycle. They raise with looping
  // on or off, so a nullptr result keeps its single meaning of a cycle's end.
  for (const Card& card : {Card(50), Card(10), Card(0), Card(T::Winds, N::Red), Card(T::Dots, N::Unknown),
                           Card(T::Dots, N::East)}) {
    SCOPED_TRACE(card.ToString());
    EXPECT_EQ(ErrorOf([&] { R::GetFormer(card, true); }), "undefine card.\r\n");
    EXPECT_EQ(ErrorOf([&] { R::GetLatter(card, false); }), "undefine card.\r\n");
  }
}

TEST(SortBySameTest, GroupsInOrderOfFirstAppearance) {
  Tiles tiles("5d 7b 5d");
  // The ids are 250 370 251; the second five joins the first group, which keeps its place ahead of
  // the seven.
  const SortedCards sorted = R::SortBySame(tiles.List());
  ASSERT_EQ(sorted.Count(), 2u);
  EXPECT_EQ(sorted.FaceAt(0), &R::FiveDot);
  EXPECT_EQ(sorted.CardsAt(0), (CardList{tiles[0], tiles[2]}));
  EXPECT_EQ(sorted.FaceAt(1), &R::SevenBamboo);
  EXPECT_EQ(sorted.CardsAt(1), (CardList{tiles[1]}));
  // Find returns the address of the stored list itself, not of a copy.
  EXPECT_EQ(sorted.Find(&R::FiveDot), &sorted.CardsAt(0));
  // Keys are the interned faces only: another tile of the face finds nothing.
  EXPECT_EQ(sorted.Find(tiles[0]), nullptr);
  EXPECT_EQ(sorted.Find(&R::NineDot), nullptr);
  EXPECT_EQ(sorted.Find(nullptr), nullptr);
}

TEST(SortBySameTest, RemovingTakesThatVeryTileAndEmptyFacesLeave) {
  Tiles tiles("5d 7b 5d 1z");
  SortedCards sorted = R::SortBySame(tiles.List());
  // The list holds 250 and 251, so 252 is a third copy of the face. Removal looks for the tile's
  // address, not its face.
  const Card otherFive(252);
  EXPECT_FALSE(R::SortedCardsOfSortBySameRemove(sorted, &otherFive));  // same face, not in the list
  EXPECT_FALSE(R::SortedCardsOfSortBySameRemove(sorted, &R::NineDot));  // face absent
  EXPECT_EQ(Groups(sorted), "五筒: 250 251; 七索: 370; 东: 410");

  EXPECT_TRUE(R::SortedCardsOfSortBySameRemove(sorted, tiles[1]));
  EXPECT_EQ(Groups(sorted), "五筒: 250 251; 东: 410");
  EXPECT_TRUE(R::SortedCardsOfSortBySameRemove(sorted, tiles[0]));
  EXPECT_EQ(Groups(sorted), "五筒: 251; 东: 410");
  // A face that comes back is added last, its tile at the end of its list.
  R::SortedCardsOfSortBySameAdd(sorted, tiles[1]);
  // 250 led its group before it was removed and now follows 251: adding appends and does not sort
  // by id.
  R::SortedCardsOfSortBySameAdd(sorted, tiles[0]);
  EXPECT_EQ(Groups(sorted), "五筒: 251 250; 东: 410; 七索: 370");
  EXPECT_EQ(ErrorOf([&] { R::SortedCardsOfSortBySameAdd(sorted, nullptr); }), "a tile list holds no tile (null)");
}

TEST(PredicateTest, FaceComparisonsOverLists) {
  Tiles threeFives("5d 5d 5d");
  Tiles mixed("5d 6d 5b");
  const CardList empty;
  EXPECT_TRUE(R::AllSame(threeFives.List()));
  EXPECT_FALSE(R::AllSame(mixed.List()));
  // An empty list answers false, not true by default, so callers need no separate check for
  // emptiness.
  EXPECT_FALSE(R::AllSame(empty));
  EXPECT_FALSE(R::AllSameType(mixed.List()));
  // The temporary Tiles lives until the end of the full expression, so the pointers in its list
  // stay valid during the call.
  EXPECT_TRUE(R::AllSameType(Tiles("5d 9d 1d").List()));
  EXPECT_FALSE(R::AllSameType(empty));
  EXPECT_TRUE(R::ContainsCard(mixed.List(), &R::FiveBamboo));
  EXPECT_FALSE(R::ContainsCard(mixed.List(), &R::FiveCharacter));
  EXPECT_FALSE(R::ContainsCard(empty, &R::FiveDot));
  EXPECT_FALSE(R::ContainsCard(mixed.List(), nullptr));
  EXPECT_EQ(R::IndexOfCard(mixed.List(), &R::FiveBamboo), 2);
  // Matching goes by face, as the interned face itself is not in the list, and the first of
  // several matches is returned.
  EXPECT_EQ(R::IndexOfCard(threeFives.List(), &R::FiveDot), 0);
  EXPECT_EQ(R::IndexOfCard(mixed.List(), &R::White), -1);
  EXPECT_EQ(ErrorOf([] { R::AllSame(CardList{&R::OneDot, nullptr}); }), "a tile list holds no tile (null)");
}

TEST(PredicateTest, IsStraight) {
  struct Case {
    const char* tiles;
    bool straight;
  };
  // Order does not matter (435b), but a repeated face (334d), a gap (35d), a wrap past nine (891d)
  // or a single tile spoils the run. Winds and dragons never form one here, although GetLatter
  // gives East a neighbour. Bonus tiles give false and do not raise.
  const Case cases[] = {
      {"34d", true},      {"435b", true},  {"3456789c", true}, {"334d", false}, {"891d", false},
      {"4d", false},      {"", false},     {"12z", false},     {"56z", false},  {"3d4b", false},
      {"35d", false},     {"12f", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tiles);
    Tiles tiles(c.tiles);
    EXPECT_EQ(R::IsStraight(tiles.List()), c.straight);
  }
}

TEST(IndexTest, TypeAndNumberIndexes) {
  struct TypeCase {
    int32_t type;
    int32_t index;  // -1: raises
  };
  // Type values are bits that can be combined: 24 is 8 | 16 and 96 is 32 | 64, each pair sharing
  // one index. In 9 = 8 | 1 and 40 = 32 | 8 the bit 8 decides, giving 4. 3 = 1 | 2 mixes two suits
  // with no common index and raises.
  for (const TypeCase& c : {TypeCase{0, 0}, TypeCase{1, 1}, TypeCase{2, 2}, TypeCase{4, 3}, TypeCase{8, 4},
                            TypeCase{16, 4}, TypeCase{24, 4}, TypeCase{9, 4}, TypeCase{32, 5}, TypeCase{64, 5},
                            TypeCase{96, 5}, TypeCase{40, 4}, TypeCase{3, -1}, TypeCase{7, -1}, TypeCase{128, -1}}) {
    SCOPED_TRACE(c.type);
    const auto type = static_cast<CardType>(c.type);
    if (c.index < 0) {
      EXPECT_EQ(ErrorOf([&] { R::GetCardTypeIndex(type); }), "undefine.");
    } else {
      EXPECT_EQ(R::GetCardTypeIndex(type), c.index);
    }
  }
  // The position is the number's value. The index starts again at 1 at values 10 and 17, so 16
  // gives 7, 17 gives 1 and 24 gives 8.
  const int32_t numberIndexes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 8};
  for (int32_t n = 0; n <= 24; ++n) EXPECT_EQ(R::GetCardnumberIndex(static_cast<CardNumber>(n)), numberIndexes[n]) << n;
  EXPECT_EQ(ErrorOf([] { R::GetCardnumberIndex(static_cast<CardNumber>(25)); }), "undefine.");
  EXPECT_EQ(ErrorOf([] { R::GetCardnumberIndex(static_cast<CardNumber>(-1)); }), "undefine.");
}

TEST(DeckTest, FullDeckAndDeckWithoutBonusTiles) {
  const FaceCounts deck = R::GetDeck();
  ASSERT_EQ(deck.Count(), 42u);
  int32_t total = 0;
  for (size_t i = 0; i < deck.Count(); ++i) {
    // Shifted by one because the back at index 0 is not part of a deck.
    EXPECT_EQ(deck.FaceAt(i), R::kFaces[i + 1]);
    total += deck.CountAt(i);
  }
  // 42 faces times 4 copies, the bonus faces included; the 34 faces below give 34 * 4 = 136.
  EXPECT_EQ(total, 168);

  const FaceCounts regional = R::GetDeckWithoutFlowers();
  ASSERT_EQ(regional.Count(), 34u);
  total = 0;
  for (size_t i = 0; i < regional.Count(); ++i) {
    EXPECT_EQ(regional.FaceAt(i), R::kFaces[i + 1]);
    total += regional.CountAt(i);
  }
  EXPECT_EQ(total, 136);
  EXPECT_EQ(regional.Find(&R::Plum), nullptr);
  EXPECT_EQ(*regional.Find(&R::White), 4);
}

TEST(DeckTest, EachCallMakesAnIndependentMapThatKeepsItsOrder) {
  FaceCounts a = R::GetDeckWithoutFlowers();
  const FaceCounts b = R::GetDeckWithoutFlowers();
  // Add takes a signed change: 4 - 3 leaves 1 in a, while b keeps 4 because the two maps share
  // nothing.
  a.Add(&R::OneDot, -3);
  EXPECT_TRUE(a.Remove(&R::TwoDot));
  EXPECT_FALSE(a.Remove(&R::TwoDot));
  EXPECT_EQ(*a.Find(&R::OneDot), 1);
  EXPECT_EQ(*b.Find(&R::OneDot), 4);
  // Removing the two of dots closes the gap, so later faces move up one position and an index held
  // from before no longer fits.
  EXPECT_EQ(a.FaceAt(1), &R::ThreeDot);
  // A face added again goes last.
  a.Add(&R::TwoDot, 2);
  EXPECT_EQ(a.FaceAt(a.Count() - 1), &R::TwoDot);
  EXPECT_EQ(a.CountAt(a.Count() - 1), 2);
  const Card decoded(220);
  // 220 has the face of the two of dots but an address of its own. Keys are found by address, so
  // counting under it would create an entry that a lookup by interned face misses.
  EXPECT_EQ(ErrorOf([&] { a.Add(&decoded, 1); }), "faces are counted under interned faces only");
}

}  // namespace
}  // namespace qemo::mahjong
