#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>

#include "core/json.h"
#include "engine/runtime/runtime.h"
#include "mahjong/rules/lindar_rule.h"
#include "mahjong/rules/rule_util.h"
#include "store/store.h"
#include "tiles_text.h"

namespace qemo::mahjong {
namespace {

using R = RuleUtil;
using T = CardType;
using N = CardNumber;
using test::Tiles;

TEST(StandardWinTest, HandsThatSplitIntoSetsAndOnePair) {
  struct Case {
    const char* tiles;
    bool win;
  };
  const Case cases[] = {
      {"11d", true},                  // a lone pair
      {"", false},                    // nothing to split
      {"111d", false},                // no pair
      {"11123d", true},               // the triplet fails, pair and sequence win
      {"11223344d", true},            // the pair may come from either end
      {"111z 55z", true},             // honours: triplets and pairs
      {"123z 55z", false},            // honours form no sequences
      {"567z 11z", false},            // nor do dragons
      {"89d 1b 55b", false},          // no sequence from one suit into the next
      {"9d 12b 55b", false},
      {"123456789d 123b 11z", true},
      {"123d 456b 789c 111z 22c", true},
      {"1111z 11d", false},           // four of an honour is no set
      {"11111z", true},               // five: a triplet and a pair
      {"1234d", false},
      {"11d 22b", false},             // two pairs
      {"11122233344455d", true},
      {"11d 5f", false},              // a bonus tile spoils it
      {"123d 11z 1f", false},
      {"78d 9d 11z", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tiles);
    Tiles tiles(c.tiles);
    EXPECT_EQ(R::CanWin(tiles.List()), c.win);
  }
}

TEST(StandardWinTest, BackAndBonusTilesMakeItFalseBeforeAnyError) {
  Tiles tiles("11d");
  tiles.Add(Card(0));
  EXPECT_FALSE(R::CanWin(tiles.List()));

  // Checked tile by tile: a bonus tile first ends the test, an undefined slot first raises.
  const Card noType(static_cast<CardType>(3), N::One);
  const Card plum(50);
  EXPECT_FALSE(R::CanWin(CardList{&plum, &noType}));
  EXPECT_THROW(R::CanWin(CardList{&noType, &plum}), std::invalid_argument);
  EXPECT_THROW(R::CanWin(CardList{&R::OneDot, nullptr}), std::invalid_argument);
}

TEST(StandardWinTest, PairingsThatAreNoFaceCountInTheSlotTheirIndexesGive) {
  const Card windFive(T::Winds, N::Five);     // slot 45, the slot of Red
  const Card windNine(T::Winds, N::Nine);     // slot 49, past the 48 slots of the faces
  const Card dotsUnknown(T::Dots, N::Unknown);  // slot 10, just before the one of dots
  EXPECT_TRUE(R::CanWin(CardList{&windFive, &R::Red, &R::Red, &R::OneDot, &R::OneDot}));
  EXPECT_TRUE(R::CanWin(CardList{&windNine, &windNine}));
  EXPECT_FALSE(R::CanWin(CardList{&windNine, &R::Red, &R::White}));
  EXPECT_TRUE(R::CanWin(CardList{&dotsUnknown, &R::OneDot, &R::TwoDot, &R::FiveDot, &R::FiveDot}));
}

TEST(StandardWinTest, CountTableWithAndWithoutThePair) {
  R::CountTable table{};
  EXPECT_TRUE(R::CanWin(table, true));
  EXPECT_FALSE(R::CanWin(table, false));
  table[11] = table[12] = table[13] = 1;  // one-two-three of dots
  table[45] = 3;
  EXPECT_TRUE(R::CanWin(table, true));
  EXPECT_FALSE(R::CanWin(table, false));
  table[27] = 2;
  EXPECT_FALSE(R::CanWin(table, true));
  EXPECT_TRUE(R::CanWin(table, false));
  EXPECT_EQ(table[27], 2);  // left as it was
  table[14] = -1;
  EXPECT_FALSE(R::CanWin(table, false));
}

// The rule sets read the room's configuration from the root store.
class RuleWinTest : public ::testing::Test {
 protected:
  void SetConfig(const char* json) { root->Set("board.config", ParseJson(json)); }
  bool Wins(const char* text) {
    Tiles tiles(text);
    return rule.CanWin(tiles.List(), R::SortBySame(tiles.List()));
  }

  engine::Runtime runtime;
  Store* root = Store::Root();
  LindarRule rule;
};

TEST_F(RuleWinTest, SevenPairsAlsoWithAFaceHeldFourTimes) {
  struct Case {
    const char* tiles;
    bool win;
  };
  const Case cases[] = {
      {"1199d 2288b 55c 1177z", true},
      {"1111d 2288b 55c 1177z", true},      // four of a face are two pairs
      {"111d 22b 88b 55c 11z 777z", false},  // a face held three times
      {"55f 1199d 2288b 55c 11z", true},    // a pair of plums: seven pairs needs no kinds
      {"1199d 2288b 55c 117z", false},      // 13 tiles
      {"11223344556677d", true},            // both tests hold
      {"123456789d 123b 11z", true},        // the standard test
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tiles);
    EXPECT_EQ(Wins(c.tiles), c.win);
  }
  Tiles withPlums("55f 1199d 2288b 55c 11z");
  EXPECT_FALSE(R::CanWin(withPlums.List()));
}

TEST_F(RuleWinTest, ThirteenOrphansOnlyWhenTheRoomAllowsIt) {
  const char* const orphans = "19d 19b 19c 1234567z 1z";
  const char* const notOrphans = "19d 19b 19c 1234567z 5d";
  struct Case {
    const char* config;  // nullptr: no "board.config"
    bool allowed;
  };
  const Case cases[] = {
      {nullptr, false},
      {R"({})", false},
      {R"({"intData": [{"key": "ssy", "values": [0]}]})", false},
      {R"({"intData": [{"key": "other", "values": [1]}]})", false},
      {R"({"intData": [{"key": "ssy", "values": [1]}]})", true},
      {R"({"intData": [{"key": "ssy", "values": [2]}]})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config ? c.config : "no config");
    root->Set("board.config", c.config ? ParseJson(c.config) : JsonValue());
    EXPECT_EQ(rule.CanWinThirteenOrphans(), c.allowed);
    EXPECT_EQ(Wins(orphans), c.allowed);
    EXPECT_FALSE(Wins(notOrphans));
  }
  Tiles tiles(orphans);
  EXPECT_TRUE(rule.IsThirteenOrphans(tiles.List(), R::SortBySame(tiles.List())));
  EXPECT_FALSE(R::CanWin(tiles.List()));
}

// ---- The differential test: our win test against the search as first written, a
// recursion from the lowest filled slot that tries triplet, pair and sequence in turn.

bool Search(std::array<int32_t, R::kSlotCount>& count, bool hadEyes) {
  int sum = 0;
  for (int32_t c : count) sum += c;
  if (sum == 0) return hadEyes;
  int i = 0;
  while (count[i] < 1) ++i;
  if (count[i] >= 3) {
    count[i] -= 3;
    if (Search(count, hadEyes)) return true;
    count[i] += 3;
  }
  if (!hadEyes && count[i] >= 2) {
    count[i] -= 2;
    if (Search(count, true)) return true;
    count[i] += 2;
  }
  if (i >= 40 || i % 10 > 7) return false;
  if (count[i + 1] == 0 || count[i + 2] == 0) return false;
  --count[i], --count[i + 1], --count[i + 2];
  if (Search(count, hadEyes)) return true;
  ++count[i], ++count[i + 1], ++count[i + 2];
  return false;
}

// Nothing when it raises.
std::optional<bool> ReferenceWin(const CardList& cards) {
  std::array<int32_t, R::kSlotCount> count{};
  for (const Card* card : cards) {
    if (card->Type() == T::Unknown || HasAny(card->Type(), T::Bonus)) return false;
    try {
      ++count[R::GetCardTypeIndex(card->Type()) * 10 + R::GetCardnumberIndex(card->Number())];
    } catch (const std::invalid_argument&) {
      return std::nullopt;
    }
  }
  return Search(count, false);
}

class RandomHands {
 public:
  explicit RandomHands(uint32_t seed) : rng_(seed) {
    // Pairings no face has, among them slots past the faces and types without an index.
    for (int32_t type : {1, 2, 4, 8, 16, 24, 3, 9}) {
      for (int32_t number : {0, 5, 8, 9, 10, 14, 20, 25}) odd_.emplace_back(static_cast<T>(type), static_cast<N>(number));
    }
  }

  CardList Next() {
    CardList hand;
    const int kind = Pick(10);
    if (kind < 4) {
      Shaped(hand);
    } else if (kind < 8) {
      const int n = Pick(18);
      for (int i = 0; i < n; ++i) hand.push_back(R::kFaces[1 + Pick(34)]);
    } else {
      const int n = Pick(16);
      for (int i = 0; i < n; ++i) hand.push_back(Pick(4) == 0 ? &odd_[Pick(static_cast<int>(odd_.size()))] : R::kFaces[Pick(43)]);
    }
    std::shuffle(hand.begin(), hand.end(), rng_);
    return hand;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  const Card* Regular() { return R::kFaces[1 + Pick(34)]; }

  // Sets and a pair, often spoiled by one change.
  void Shaped(CardList& hand) {
    for (int sets = Pick(5); sets > 0; --sets) {
      const size_t first = static_cast<size_t>(1 + Pick(34));
      const Card* face = R::kFaces[first];
      const bool sequence = Pick(2) == 0 && face->Type() != T::Winds && face->Type() != T::Dragons &&
                            static_cast<int>(face->Number()) <= 7;
      for (size_t k = 0; k < 3; ++k) hand.push_back(R::kFaces[sequence ? first + k : first]);
    }
    const Card* pair = Regular();
    hand.push_back(pair);
    hand.push_back(pair);
    switch (Pick(4)) {
      case 0: hand[static_cast<size_t>(Pick(static_cast<int>(hand.size())))] = Regular(); break;
      case 1: hand.erase(hand.begin() + Pick(static_cast<int>(hand.size()))); break;
      case 2: hand.push_back(Regular()); break;
      default: break;
    }
  }

  std::mt19937 rng_;
  std::vector<Card> odd_;
};

TEST(WinDifferentialTest, AgreesWithTheLowestSlotSearchOnAMillionHands) {
  RandomHands hands(20240611);
  int wins = 0, raises = 0, mismatches = 0;
  for (int i = 0; i < 1000000; ++i) {
    const CardList hand = hands.Next();
    const std::optional<bool> expected = ReferenceWin(hand);
    std::optional<bool> got;
    try {
      got = R::CanWin(hand);
    } catch (const std::invalid_argument&) {
    }
    if (got != expected && ++mismatches <= 5) {
      std::string text;
      for (const Card* card : hand) text += card->ToString() + " ";
      ADD_FAILURE() << "hand " << i << ": " << text;
    }
    wins += got.value_or(false) ? 1 : 0;
    raises += got ? 0 : 1;
  }
  EXPECT_EQ(mismatches, 0);
  // The mix covers both answers and the raising tiles.
  EXPECT_GT(wins, 50000);
  EXPECT_GT(raises, 1000);
}

}  // namespace
}  // namespace qemo::mahjong
