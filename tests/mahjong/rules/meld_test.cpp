/*
 * Checks meld equality, the ordering of tiles by id, and how a rule set turns a tile list into a
 * meld. The rule set offers the list to its registered meld rules in order and returns the first
 * meld it gets, so two small rule classes here give known answers. Melds and lists hold plain
 * pointers to tiles owned by the test, which have to outlive them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runtime/runtime.h"
#include "mahjong/rules/lindar_rule.h"
#include "mahjong/rules/meld.h"
#include "mahjong/rules/meld_rule.h"
#include "mahjong/rules/rule_util.h"
#include "tiles_text.h"

namespace qemo::mahjong {
namespace {

using R = RuleUtil;
using test::Tiles;

std::string Ids(const CardList& cards) {
  std::string text;
  for (const Card* card : cards) text += (text.empty() ? "" : " ") + std::to_string(card->Id());
  return text;
}

// A meld rule of the base behaviour, and one that recognises only triplets of one face.
class PlainMeldRule : public MeldRule {
 public:
  // Initialize runs in the constructor body, when type_ is set and virtual calls reach this
  // class's overrides. Called from the base constructor, it could not get to this InitType.
  explicit PlainMeldRule(MeldType type) : type_(type) { Initialize(); }
  MeldType InitType() const override { return type_; }

 private:
  MeldType type_;
};

class TripletRule : public MeldRule {
 public:
  TripletRule() { Initialize(); }
  MeldType InitType() const override { return MeldType::ThreeOfAKind; }
  MeldPtr ParseCards(const CardList& cards, MeldOrigin origin, const Card* key) const override {
    // nullptr means the list is not a meld of this kind, and lets the rule set go on to its next
    // meld rule.
    if (cards.size() != 3 || !R::AllSame(cards)) return nullptr;
    return MeldRule::ParseCards(cards, origin, key);
  }
};

// A rule set with meld rules, in the order they are registered.
class RuleWithMelds : public Rule {
 public:
  RuleWithMelds() { Initialize(); }
  MeldRuleMap InitMeldRules() const override {
    // The order matters: the straight rule has no check of its own for equal faces, so placed
    // first it could claim 5b 5b 5b before the triplet rule is asked.
    return {{MeldType::ThreeOfAKind, std::make_shared<TripletRule>()},
            {MeldType::Straight, std::make_shared<PlainMeldRule>(MeldType::Straight)}};
  }
};

TEST(MeldTest, SameComparesTypeKeyFaceAndTileFacesInOrder) {
  // Copies get rising units digits, so the second run of b is 221 231 241 while a is 220 230 240:
  // equal faces, no id in common.
  Tiles a("234d"), b("234d 234d"), reordered("324d"), longer("2345d");
  const CardList copies = {b[3], b[4], b[5]};
  const Meld meld(a.List(), MeldType::Straight, MeldOrigin::Hand, a[0]);
  EXPECT_TRUE(meld.Same(&meld));
  // Other ids, other origin, other Id: still the same meld.
  Meld other(copies, MeldType::Straight, MeldOrigin::Stolen, b[3]);
  other.Id = 7;
  EXPECT_TRUE(meld.Same(&other));
  EXPECT_FALSE(meld.Same(nullptr));
  EXPECT_FALSE(meld.Same(std::make_unique<Meld>(reordered.List(), MeldType::Straight, MeldOrigin::Hand, a[0]).get()));
  EXPECT_FALSE(meld.Same(std::make_unique<Meld>(longer.List(), MeldType::Straight, MeldOrigin::Hand, a[0]).get()));
  EXPECT_FALSE(meld.Same(std::make_unique<Meld>(copies, MeldType::ThreeOfAKind, MeldOrigin::Hand, a[0]).get()));
  EXPECT_FALSE(meld.Same(std::make_unique<Meld>(copies, MeldType::Straight, MeldOrigin::Hand, a[1]).get()));
  // Melds without a key: two missing keys match, a missing key and a tile do not.
  const Meld keyless(a.List(), MeldType::Straight, MeldOrigin::Hand, nullptr);
  EXPECT_TRUE(keyless.Same(std::make_unique<Meld>(copies, MeldType::Straight, MeldOrigin::Hand, nullptr).get()));
  EXPECT_FALSE(keyless.Same(&meld));
  EXPECT_FALSE(meld.Same(&keyless));
  EXPECT_EQ(meld.Id, 0);
}

TEST(MeldRuleTest, OrdersByIdKeepingEqualIdsInOrder) {
  // Both backs have id 0, which makes a stable sort visible: ids 231 0 115 0 become 0 0 115 231
  // with back1 still ahead of back2.
  const Card a(231), back1(0), b(115), back2(0);
  const CardList cards = {&a, &back1, &b, &back2};
  const CardList expected = {&back1, &back2, &b, &a};
  const PlainMeldRule meldRule(MeldType::Pair);
  EXPECT_EQ(meldRule.OrderCards(cards), expected);
  const LindarRule rule;
  EXPECT_EQ(rule.OrderCards(cards), expected);
  // A null entry has no id to sort by and raises, even next to a valid tile.
  EXPECT_THROW(rule.OrderCards(CardList{&a, nullptr}), std::invalid_argument);
}

TEST(MeldRuleTest, BaseRuleMakesAMeldOfItsKindFromOrderedTiles) {
  const PlainMeldRule meldRule(MeldType::FourOfAKind);
  EXPECT_EQ(meldRule.Type(), MeldType::FourOfAKind);
  Tiles tiles("9d 9d 9d 9d");
  // The ids go in as 292 290 293 291 and must come out as 290 291 292 293, the order of
  // tiles.List().
  const CardList given = {tiles[2], tiles[0], tiles[3], tiles[1]};
  const MeldPtr meld = meldRule.ParseCards(given, MeldOrigin::Selfdrawn, tiles[3]);
  ASSERT_NE(meld, nullptr);
  EXPECT_EQ(meld->Cards, tiles.List());
  EXPECT_EQ(meld->Type, MeldType::FourOfAKind);
  EXPECT_EQ(meld->Origin, MeldOrigin::Selfdrawn);
  EXPECT_EQ(meld->Key, tiles[3]);
  EXPECT_EQ(meld->Id, 0);
  EXPECT_EQ(meldRule.GetMeldValue(meld->Cards, MeldOrigin::Selfdrawn), 0);
}

TEST(RuleMeldTest, TheFirstMeldRuleThatAnswersWins) {
  engine::Runtime runtime;
  const RuleWithMelds rule;
  ASSERT_EQ(rule.MeldRules().size(), 2u);
  EXPECT_EQ(rule.Deck().Count(), 42u);  // the base deck keeps the bonus faces
  Tiles triplet("5b 5b 5b"), run("657c");
  const MeldPtr byTriplet = rule.ParseCards(triplet.List(), MeldOrigin::Stolen, triplet[0]);
  ASSERT_NE(byTriplet, nullptr);
  EXPECT_EQ(byTriplet->Type, MeldType::ThreeOfAKind);
  // TripletRule refuses 160 150 170, so the list passes on to the straight rule, whose meld comes
  // back in id order.
  const MeldPtr byPlain = rule.ParseCards(run.List(), MeldOrigin::Hand, nullptr);
  ASSERT_NE(byPlain, nullptr);
  EXPECT_EQ(byPlain->Type, MeldType::Straight);
  EXPECT_EQ(Ids(byPlain->Cards), "150 160 170");
  EXPECT_TRUE(rule.CanPlayCard(run[0]));
}

TEST(RuleMeldTest, TheRegionalRuleSetHasNoMeldRules) {
  engine::Runtime runtime;
  const LindarRule rule;
  EXPECT_TRUE(rule.MeldRules().empty());
  Tiles triplet("5b 5b 5b");
  // With no meld rule to ask, even a real triplet gives nullptr, so callers have to expect null
  // from a rule set.
  EXPECT_EQ(rule.ParseCards(triplet.List(), MeldOrigin::Hand, triplet[0]), nullptr);
  EXPECT_EQ(rule.ParseCards({}, MeldOrigin::Hand, nullptr), nullptr);
  EXPECT_TRUE(rule.CanPlayCard(&R::Plum));
  // Neither a bonus face outside this deck nor a null tile is turned down, so a true answer says
  // nothing about the tile.
  EXPECT_TRUE(rule.CanPlayCard(nullptr));
}

}  // namespace
}  // namespace qemo::mahjong
