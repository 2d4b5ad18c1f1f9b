/*
 * Exercises the prompt for waiting tiles from board data to result. Tests write a players list
 * into the store; GetUsedCards collects the tiles seen there, GetRemain subtracts them from the
 * deck, and GetReadHands tries the deck's faces as the missing tile and returns those that win,
 * with their unseen counts. GetReadyHandPrompt does this for the distinct faces that can be
 * discarded. Log lines and the number of win tests are compared as well, so messages and amount of
 * work are pinned along with the results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "mahjong/rules/lindar_rule.h"
#include "mahjong/rules/rule_util.h"
#include "store/store.h"
#include "tiles_text.h"

namespace qemo::mahjong {
namespace {

using R = RuleUtil;
using engine::LogLevel;
using test::Tiles;

// A regional rule set that counts its win tests.
class CountingRule : public LindarRule {
 public:
  // CanWin is const, hence the mutable counter. The call goes on to the real rule, so counting
  // does not change a result.
  bool CanWin(const CardList& cards, const SortedCards& sortedCards) const override {
    ++tests;
    return LindarRule::CanWin(cards, sortedCards);
  }
  mutable int tests = 0;
};

// Writes faces, unseen counts and order into one string, such as "一筒x3 四筒x4", so a single
// comparison covers all three.
std::string Waits(const ReadHandList& waits) {
  std::string text;
  for (const ReadHand& wait : waits) {
    text += (text.empty() ? "" : " ") + wait.Key->ToString() + "x" + std::to_string(wait.Remain);
  }
  return text;
}

class PromptTest : public ::testing::Test {
 protected:
  // The board as the board controller writes it: "players" with the viewer first.
  void SetPlayers(const char* json) { root->Set("board.players", ParseJson(json)); }
  // The viewer's hand "cards" from the tile text, and three other seats.
  void SetBoard(const Tiles& hand, const std::string& others) {
    // The other seats are pasted straight after the viewer's object, so a non-empty text for them
    // has to start with a comma. The hand 23d with no others gives [{"cards": [220,230]}].
    std::string cards;
    for (const Card* card : hand.List()) cards += (cards.empty() ? "" : ",") + std::to_string(card->Id());
    SetPlayers(("[{\"cards\": [" + cards + "]}" + others + "]").c_str());
  }
  int32_t RemainOf(const FaceCounts& remain, const Card& face) {
    // A real count can drop to -1 on an inconsistent board, so a missing face is reported as a
    // number far below that.
    const int32_t* count = remain.Find(&face);
    return count ? *count : -100;
  }
  ReadHandList WaitsOf(const Tiles& hand) {
    // Copies, because GetReadHands puts its trial tile into both the list and the groups and takes
    // it out again.
    CardList copy = hand.List();
    SortedCards grouped = R::SortBySame(copy);
    return rule.GetReadHands(copy, grouped, rule.GetRemain());
  }

  // Members are built from top to bottom and destroyed in reverse, so the runtime exists before
  // Store::Root is called and outlives the rule.
  engine::Runtime runtime;
  engine::LogCapture log;
  Store* root = Store::Root();
  CountingRule rule;
};

TEST_F(PromptTest, WithoutPlayersNothingIsSeen) {
  EXPECT_TRUE(rule.GetUsedCards().empty());
  const FaceCounts remain = rule.GetRemain();
  ASSERT_EQ(remain.Count(), 34u);
  for (size_t i = 0; i < remain.Count(); ++i) EXPECT_EQ(remain.CountAt(i), 4) << remain.FaceAt(i)->ToString();
  // The stored deck is neither used nor changed.
  EXPECT_EQ(rule.Deck().Count(), 34u);
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(PromptTest, SeenTilesFromHandsDiscardsAndMelds) {
  // The zeros are face-down tiles and are not counted. 215 lies in the discards and again in the
  // meld's "cards", which gives the one error line; the "card" of a type 201 meld adds no second
  // one. The type 301.0 is read as 301, so that meld's "cards" count.
  SetPlayers(R"([
    {"cards": [211, 212, 0], "discards": [450, 215], "melds": [{"type": 201, "card": 215, "cards": [215, 216, 217]}]},
    {"cards": [0, 0, 0, 0], "discards": [310]},
    {"melds": [{"type": 401, "card": 330, "cards": [331, 332]}, {"type": 301.0, "cards": [470, 471, 472, 473]}]},
    {}
  ])");
  std::string ids;
  for (const Card& card : rule.GetUsedCards()) ids += std::to_string(card.Id()) + " ";
  // Each id once, in order of first sight; a win meld by its "card" only.
  EXPECT_EQ(ids, "211 212 450 215 216 217 310 330 470 471 472 473 ");
  ASSERT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_EQ(log.Lines()[0].text, "Card is already in used cards: 215 一筒");

  const FaceCounts remain = rule.GetRemain();
  // Five ids with the face of the one of dots: inconsistent data gives less than 0.
  EXPECT_EQ(RemainOf(remain, R::OneDot), -1);
  EXPECT_EQ(RemainOf(remain, R::White), 0);
  // 330 alone is counted here, as 331 and 332 belong to the win meld: 4 - 1 = 3.
  EXPECT_EQ(RemainOf(remain, R::ThreeBamboo), 3);
  EXPECT_EQ(RemainOf(remain, R::OneBamboo), 3);
  EXPECT_EQ(RemainOf(remain, R::Red), 3);
  EXPECT_EQ(RemainOf(remain, R::NineDot), 4);
}

TEST_F(PromptTest, AWinMeldIsSeenByItsCardAtEveryWinCode) {
  // The meld's "card" is outside its "cards": which of them is seen tells the win range.
  struct Case {
    int32_t type;
    const char* seen;
  };
  for (const Case& c : {Case{399, "111 112 "}, Case{400, "113 "}, Case{401, "113 "}, Case{499, "113 "},
                        Case{500, "111 112 "}}) {
    SCOPED_TRACE(c.type);
    SetPlayers(("[{\"melds\": [{\"type\": " + std::to_string(c.type) +
                R"(, "card": 113, "cards": [111, 112]}]}])")
                   .c_str());
    std::string ids;
    for (const Card& card : rule.GetUsedCards()) ids += std::to_string(card.Id()) + " ";
    EXPECT_EQ(ids, c.seen);
  }
}

TEST_F(PromptTest, BadBoardEntriesAreSkippedWithALogLine) {
  // The 5 and the 7 are not objects, and the 202 meld lacks "cards". The discard 220 sits beside
  // these entries and must still be seen.
  SetPlayers(R"([5, {"melds": [7, {"type": 202}], "discards": [220]}])");
  ASSERT_EQ(rule.GetUsedCards().size(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "board.players[0] is not a seat object"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "board.players[1].melds[0] is not a meld object"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning, "board.players[1].melds[1] of type 202 has no cards"), 1u);
}

// Whatever ids the server sent, the prompt is computed from the tiles they name: the
// others are skipped with one warning per list, naming it.
TEST_F(PromptTest, IdsThatNameNoTileAreSkippedWithOneWarningPerList) {
  struct Case {
    const char* players;
    const char* seen;
    std::vector<std::string> warnings;
  };
  // The cases also fix the wording: a repeated 999 is listed twice, and of seven bad ids five are
  // quoted and the rest summed up as "and 2 more". 2147483648 is one above the int32_t range,
  // while 111.0 is a whole number and names a tile.
  const Case cases[] = {
      {R"([{"discards": [999, 215, 999]}])", "215 ", {"board.players[0].discards: a tile id that names no tile is skipped: 999, 999"}},
      {R"([{"cards": [1e10, -111, 2147483648, "x", null, 111.0]}])", "111 ",
       {"board.players[0].cards: a tile id that names no tile is skipped: 1e+10, -111, 2147483648, \"x\", null"}},
      {R"([{"cards": [990, 991, 992, 993, 994, 995, 996, 111]}])", "111 ",
       {"board.players[0].cards: a tile id that names no tile is skipped: 990, 991, 992, 993, 994 and 2 more"}},
      {R"([{}, {"melds": [{"type": 401, "card": 99999}, {"type": 201, "cards": [121, 5e9, 123]}]}])", "121 123 ",
       {"board.players[1].melds[0].card: a tile id that names no tile is skipped: 99999",
        "board.players[1].melds[1].cards: a tile id that names no tile is skipped: 5e+09"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    log.Clear();
    SetPlayers(c.players);
    std::string ids;
    for (const Card& card : rule.GetUsedCards()) ids += std::to_string(card.Id()) + " ";
    EXPECT_EQ(ids, c.seen);
    std::vector<std::string> warnings;
    for (const auto& line : log.Lines()) {
      if (line.level == LogLevel::Warning) warnings.push_back(line.text);
    }
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    Tiles hand("123d 456d 789d 11b 2b");
    EXPECT_NO_THROW(rule.GetReadyHandPrompt(hand.List()));
  }
}

TEST_F(PromptTest, BonusTilesOutsideTheDeckAreNotCounted) {
  Tiles hand("23d 55b");
  // 210 takes the one of dots from 4 to 3. The bonus tiles 50 and 10 have no entry to subtract
  // from, so they go into the warning in the order seen.
  SetBoard(hand, R"(, {"discards": [50, 10, 210]})");
  EXPECT_EQ(Waits(WaitsOf(hand)), "一筒x3 四筒x4");
  EXPECT_EQ(log.Count(LogLevel::Warning, "Seen tiles outside the deck are not counted: 50 梅, 10 春"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);  // once per call
}

TEST_F(PromptTest, WaitsInDeckOrderWithTheirUnseenCounts) {
  Tiles hand("23d 55b");
  // The one of dots keeps 4 - 1 = 3; for the four of dots, 240 in the discards and 241 to 243 in
  // the meld leave 4 - 4 = 0.
  SetBoard(hand, R"(, {"discards": [210, 240]}, {"melds": [{"type": 202, "cards": [241, 242, 243]}]})");
  CardList copy = hand.List();
  SortedCards grouped = R::SortBySame(copy);
  const ReadHandList waits = rule.GetReadHands(copy, grouped, rule.GetRemain());
  // All four fours of dots are seen: still a wait, with nothing left.
  EXPECT_EQ(Waits(waits), "一筒x3 四筒x0");
  // A wait's key is the interned face, not a tile with an id, so it can be compared by address.
  EXPECT_EQ(waits[0].Key, &R::OneDot);
  // One win test for each of the 34 deck faces, including those with no tile left unseen.
  EXPECT_EQ(rule.tests, 34);
  // The lists hold the same tiles again.
  EXPECT_EQ(copy, hand.List());
  ASSERT_EQ(grouped.Count(), 3u);
  EXPECT_EQ(grouped.CardsAt(0), (CardList{hand[0]}));
  EXPECT_EQ(grouped.CardsAt(2), (CardList{hand[2], hand[3]}));
}

TEST_F(PromptTest, ThirteenOrphanWaitsFollowTheRoomConfiguration) {
  Tiles hand("19d 19b 19c 1234567z");
  SetBoard(hand, "");
  EXPECT_EQ(Waits(WaitsOf(hand)), "");
  // Set after the rule was built, so the option is read at the time of the call. The hand holds
  // one tile of each of the thirteen faces, which leaves 4 - 1 = 3 of each.
  root->Set("board.config", ParseJson(R"({"intData": [{"key": "ssy", "values": [1]}]})"));
  EXPECT_EQ(Waits(WaitsOf(hand)), "一筒x3 九筒x3 幺鸡x3 九索x3 一万x3 九万x3 东x3 南x3 西x3 北x3 中x3 發x3 白x3");
}

TEST_F(PromptTest, ATestThatRaisesLeavesTheListsAsTheyWere) {
  const Card noType(static_cast<CardType>(3), CardNumber::One);
  Tiles regular("23d");
  CardList hand = {&noType, regular[0], regular[1]};
  SortedCards grouped = R::SortBySame(regular.List());
  EXPECT_THROW(rule.GetReadHands(hand, grouped, rule.GetRemain()), std::invalid_argument);
  EXPECT_EQ(hand, (CardList{&noType, regular[0], regular[1]}));
  EXPECT_EQ(grouped.Count(), 2u);
  // The one of dots is the first face of the deck; a trial tile left behind by the exception would
  // show up here.
  EXPECT_EQ(grouped.Find(&R::OneDot), nullptr);
}

TEST_F(PromptTest, PromptHasAnEntryPerHandTileAndSameFacesShareOneList) {
  // Discarding the three of characters or the North leaves a wait; the three Easts are
  // tested once for all three.
  Tiles hand("123d 456b 789c 111z 3c 4z");
  SetBoard(hand, "");
  const CardList before = hand.List();
  const ReadyHandPrompt prompt = rule.GetReadyHandPrompt(hand.List());
  EXPECT_EQ(hand.List(), before);
  ASSERT_EQ(prompt.size(), 14u);
  for (size_t i = 0; i < prompt.size(); ++i) EXPECT_EQ(prompt[i].first, hand[i]) << i;
  // These compare pointers: the three Easts share one list object, while different faces have
  // separate lists even when both are empty.
  EXPECT_EQ(prompt[9].second, prompt[10].second);
  EXPECT_EQ(prompt[9].second, prompt[11].second);
  EXPECT_NE(prompt[0].second, prompt[1].second);
  // The 14 tiles show 12 faces, so 12 * 34 = 408 win tests are run; testing each East by itself
  // would take 14 * 34 = 476.
  EXPECT_EQ(rule.tests, 12 * 34);
  // Without the 3c there are three runs, three Easts and a single North that needs its pair; the
  // hand holds one North, so 4 - 1 = 3 are unseen.
  EXPECT_EQ(Waits(*prompt[12].second), "北x3");    // after the three of characters
  EXPECT_EQ(Waits(*prompt[13].second), "三万x3");  // after the North
  for (size_t i = 0; i < 12; ++i) EXPECT_TRUE(prompt[i].second->empty()) << i;
}

TEST_F(PromptTest, AHandThatEveryDiscardBreaksHasEmptyLists) {
  Tiles hand("147d 258b 369c 12357z");
  SetBoard(hand, "");
  const ReadyHandPrompt prompt = rule.GetReadyHandPrompt(hand.List());
  ASSERT_EQ(prompt.size(), 14u);
  for (const auto& [tile, waits] : prompt) {
    // A discard that leads to no wait gets an empty list, not a null pointer, so callers can read
    // the list at once.
    ASSERT_NE(waits, nullptr);
    EXPECT_TRUE(waits->empty()) << tile->ToString();
  }
}

TEST_F(PromptTest, AHandListingOneTileTwiceRaises) {
  Tiles hand("123d 55d");
  CardList twice = hand.List();
  // Copies the pointer, so the very same tile is listed twice, unlike 210 and 211 below, which are
  // two tiles of one face.
  twice.push_back(hand[0]);
  EXPECT_THROW(rule.GetReadyHandPrompt(twice), std::invalid_argument);
  // Two tiles of one face are fine.
  Tiles copies("11d");
  EXPECT_EQ(rule.GetReadyHandPrompt(copies.List()).size(), 2u);
}

}  // namespace
}  // namespace qemo::mahjong
