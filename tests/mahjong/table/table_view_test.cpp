/*
 * Tests the table view from deal to reveal against the table that the fixture builds, mostly by
 * calling the view and reading back seats, wall segments, the log and the sounds played. The deal
 * tests step time in short frames, because chunks, sort and input lock are spread over time. Other
 * tests set the board in the store first, since the view takes the seated players, replay flag and
 * take-over flag from there. The long scripted round plays a hand through the view, then rebuilds
 * the same position from a board snapshot and requires both pictures to agree.
 */
#include <algorithm>
#include <sstream>

#include "engine/resources/scene_data.h"
#include "table_fixture.h"

namespace qemo::mahjong::test {
namespace {

using TableViewTest = TableTest;

// The last digit of an id tells copies of one face apart, so 111 and 112 are both 一万 and the hand
// holds a pair plus eleven single tiles. It is already in sorted order, which is why the names
// expected after the deal follow the same sequence.
const std::vector<Card> kHand = Cards({111, 112, 121, 131, 141, 151, 161, 171, 181, 191, 211, 221, 231});

class DealTest : public TableViewTest {
 protected:
  // Shows the wall, starts the deal and runs it in frames of 0.05 s, noting which seat got
  // how many tiles in each frame ("2+4") and when "MjSendCard" played ("|").
  std::string Deal(int banker, int dice, const std::vector<Card>& hand) {
    View().ResetTable();
    View().ShowMahjongsWall(dice, banker, 136);
    View().SendMahjongs(banker, hand);
    std::array<int, 4> counts{};
    std::string journal;
    // The deal ends when IsPlaying drops. The cap of 200 frames, 10 s at 0.05 s each, keeps a deal
    // that never finishes from hanging the test.
    for (int frame = 0; frame < 200 && View().IsPlaying; ++frame) {
      const int sends = AudioMixer::Count("MjSendCard");
      runtime.Step(0.05);
      for (int s = 0; s < 4; ++s) {
        const int now = Seat(s).HandMahjognCount();
        // Only a changed count is noted, so a seat that gets nothing leaves no trace in the
        // journal. Two seats served in one frame would give two entries with the same frame
        // number, which Gaps would show as a 0.
        if (now != counts[static_cast<size_t>(s)]) {
          frames.push_back(frame);
          journal += (journal.empty() || journal.back() == ' ' ? "" : " ") + std::to_string(s) + "+" +
                     std::to_string(now - counts[static_cast<size_t>(s)]);
          counts[static_cast<size_t>(s)] = now;
        }
      }
      // Checked after the four seats, so a sound played in the same frame as a chunk is written
      // behind that chunk. The bar brings its own spaces, which is why the entry code adds none
      // after a blank.
      if (AudioMixer::Count("MjSendCard") != sends) journal += " | ";
    }
    while (!journal.empty() && journal.back() == ' ') journal.pop_back();
    return journal;
  }
  // The frames between one chunk and the next.
  std::string Gaps() const {
    std::string text;
    // The gaps are joined without a separator, so the text can be read back only while each gap is
    // below ten frames. Sixteen chunks give fifteen digits.
    for (size_t i = 1; i < frames.size(); ++i) text += std::to_string(frames[i] - frames[i - 1]);
    return text;
  }
  std::vector<int> frames;
};

TEST_F(DealTest, ThirteenTilesGoInChunksOfFourFourFourOneBankerFirst) {
  // Banker 2 starts and the order wraps past seat 3 to 0 and 1. The bar stands once behind each
  // round of four seats, so there is one sound a round and not one a chunk.
  EXPECT_EQ(Deal(2, 7, kHand), "2+4 3+4 0+4 1+4 | 2+4 3+4 0+4 1+4 | 2+4 3+4 0+4 1+4 | 2+1 3+1 0+1 1+1 |");
  EXPECT_EQ(AudioMixer::Count("MjSendCard"), 4);
  // 0.05 s (one frame) after each of a round's first three seats, 0.1 s after the fourth.
  EXPECT_EQ(Gaps(), "111211121112111");
  EXPECT_EQ(View().GridRemain(), 136 - 52);
  EXPECT_FALSE(View().IsPlaying);
  EXPECT_EQ(Names(Seat(0).Mahjongs()), "一万 一万 二万 三万 四万 五万 六万 七万 八万 九万 一筒 二筒 三筒");
  EXPECT_TRUE(Seat(0).SelectListener()->Enabled());
}

// The two runs at the end bracket the delay: 0.95 s after sending stops the input is still off,
// and 1.05 s after it is on. IsSending drops at the sort, while IsPlaying stays set until the
// input returns.
TEST_F(DealTest, TheViewersInputIsOffDuringTheDealAndBackOneSecondAfterTheSort) {
  View().ShowMahjongsWall(7, 0, 136);
  View().SendMahjongs(0, kHand);
  Run(1.5);
  EXPECT_FALSE(Seat(0).SelectListener()->Enabled());
  EXPECT_TRUE(View().IsSending());
  View().SendMahjongs(0, kHand);  // a second deal while one runs is ignored
  for (int i = 0; i < 100 && View().IsSending(); ++i) runtime.Step(0.05);
  EXPECT_EQ(AudioMixer::Count("CardAction"), 1);  // the sort's flip
  Run(0.95);
  EXPECT_FALSE(Seat(0).SelectListener()->Enabled());
  EXPECT_TRUE(View().IsPlaying);
  Run(0.1);
  EXPECT_TRUE(Seat(0).SelectListener()->Enabled());
  EXPECT_FALSE(View().IsPlaying);
  // Still 13 and not 26: the second SendMahjongs added nothing to the hand.
  EXPECT_EQ(Seat(0).HandMahjognCount(), 13);
}

TEST_F(DealTest, AnEmptySeatIsPassedOver) {
  SetBoard(R"({"total": 136, "state": 30, "players": [{"uid": 1}, {"uid": 0}, {"uid": 3}, {"uid": 4}]})");
  // Seat 1 is the banker but has uid 0, so the deal begins with the next seated player. Each round
  // then has three chunks, and the sound still closes it.
  EXPECT_EQ(Deal(1, 6, kHand), "2+4 3+4 0+4 | 2+4 3+4 0+4 | 2+4 3+4 0+4 | 2+1 3+1 0+1 |");
  EXPECT_EQ(Seat(1).HandMahjognCount(), 0);
}

TEST_F(DealTest, WhenTheHeadSegmentRunsOutTheSameSeatTakesTheRestFromThePreviousOne) {
  // Dice 12 at banker 0 breaks segment 3 with 10 places below the break.
  std::string journal = Deal(0, 12, kHand);
  // The third seat's chunk spans two segments: the first two seats use 8 of the 10 places, so seat
  // 2 takes the last 2 there and 2 more from segment 2. It still counts as one chunk of four.
  EXPECT_EQ(journal.substr(0, 16), "0+4 1+4 2+4 3+4 ");
  // 10 below the break, all 34 of segment 2, then 8 of segment 1.
  EXPECT_EQ(View().CurrentCatchIndex(), 1);
  EXPECT_EQ(Grid(3).StandingCount(), 24);  // the places above the break
  EXPECT_EQ(Grid(2).StandingCount(), 0);
  EXPECT_EQ(Grid(1).StandingCount(), 26);
}

TEST_F(DealTest, TwoSeatedPlayersGetWideDiscardAreasOnTheMiddleLine) {
  // Only seats 0 and 2 are taken, yet the loop below expects the wide layout for all four areas,
  // the empty seats' included.
  SetBoard(R"({"total": 136, "state": 30, "players": [{"uid": 1}, {"uid": 0}, {"uid": 3}, {"uid": 0}]})");
  View().SendMahjongs(0, kHand);
  for (int i = 0; i < 4; ++i) {
    MahjongOutArea* area = Seat(i).GetOutArea();
    EXPECT_EQ(area->LineLimit, 3);
    EXPECT_EQ(area->ColumnLimit, 16);
    EXPECT_FLOAT_EQ(area->gameObject()->LocalPosition().x, 0);
  }
  // Same depth as in the four-player layout, where seat 2 lies at x 0.04 and z -0.13; for this
  // seat only the sideways offset is dropped.
  EXPECT_FLOAT_EQ(Seat(2).GetOutArea()->gameObject()->LocalPosition().z, -0.13f);
}

TEST_F(DealTest, FourPlayersGetEightColumnsAtTheirPlaces) {
  View().SendMahjongs(0, kHand);
  // Opposite seats mirror each other through the table's centre: seat 0 at (-0.04, 0.13) faces
  // seat 2 at (0.04, -0.13), and seats 1 and 3 do the same. No frame is run before the check, so
  // SendMahjongs has to place the areas during the call.
  const Vector3 places[] = {{-0.04f, 0.073f, 0.13f}, {-0.14f, 0.073f, -0.06f}, {0.04f, 0.073f, -0.13f}, {0.14f, 0.073f, 0.06f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Seat(i).GetOutArea()->ColumnLimit, 8);
    ExpectAt(Seat(i).GetOutArea()->gameObject()->LocalPosition(), places[i]);
  }
}

TEST_F(DealTest, InAReplayEverySeatIsDealtItsOwnTilesFaceUpAndTheWallHidesAfterwards) {
  SetBoard(R"({"total": 136, "state": 30, "isReplay": true, "players": [
      {"uid": 1}, {"uid": 2, "cards": [311, 312, 313, 314, 321, 322, 323, 324, 331, 332, 333, 334, 341]},
      {"uid": 3}, {"uid": 4}]})");
  Deal(0, 7, kHand);
  // These are the cards the board lists for seat 1; the hand passed to Deal does not reach this
  // seat.
  EXPECT_EQ(Names(Seat(1).Mahjongs()), "幺鸡 幺鸡 幺鸡 幺鸡 二索 二索 二索 二索 三索 三索 三索 三索 四索");
  EXPECT_EQ(Seat(1).Mahjongs()[0]->CurrentViewState(), MjState::Front);
  // Outside a replay 136 - 52 = 84 tiles would still stand here.
  EXPECT_EQ(View().GridRemain(), 0);
}

TEST_F(TableViewTest, ASeatOutOfRangeIsRefusedWithAnError) {
  View().SendMahjongs(4, kHand);
  View().AddMahjongs(-1, Card(111), false);
  View().OutMahjongs(7, Card(111));
  View().AddMahjongAction(1, 4, ActionType::Peng, Cards({111, 112, 113}), Card(113), 0);
  View().OnAddHuCard(9, Card(113), 0);
  // One error for each of the five calls above, with seats 4, -1, 7, 4 and 9, so both ends of the
  // range are covered.
  EXPECT_EQ(log.Count(LogLevel::Error, "SeatIndex out of range!"), 5u);
  // A giver outside the table: the meld is laid out, no discard is taken.
  Seat(1).GetOutArea()->AddMahjong(Card(113));
  View().AddMahjongAction(1, 0, ActionType::Peng, Cards({111, 112, 113}), Card(113), 6);
  EXPECT_EQ(Seat(0).GetActionArea()->Containers().size(), 1u);
  EXPECT_EQ(Seat(1).GetOutArea()->OutList().size(), 1u);
  AudioMixer::Clear();
  EXPECT_FALSE(View().IsSending());
  EXPECT_EQ(AudioMixer::PlayedNames(), "");
}

TEST_F(TableViewTest, SceneDataSetsTheSegmentsAndSeatsByReference) {
  // References are written as paths from the root, with the class after a colon when a component
  // is meant. A null target and a list shorter than the seats are both legal: they leave empty
  // slots and log no error.
  engine::GameObject* root = engine::SceneData::Instantiate(ParseJson(R"({"name": "Table",
      "components": [{"class": "Qemo.MahjongTableView", "fields": {
          "Buoy": {"$ref": "Buoy"},
          "MahjongGrids": [{"target": {"$ref": "Groove/G0:Qemo.MahjongGrid"}}, {"target": null}],
          "Players": [{"target": {"$ref": "P0:Qemo.MahjongHandContainer"}}]}}],
      "children": [{"name": "Buoy"}, {"name": "Groove", "children": [{"name": "G0", "components": [
                       {"class": "Qemo.MahjongGrid", "fields": {"Container": {"$ref": "Groove/G0"}}}]}]},
                   {"name": "P0", "components": [{"class": "Qemo.MahjongHandContainer", "fields": {"IsMe": true}}]}]})"),
                                                        nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  auto* view = root->GetComponent<MahjongTableView>();
  EXPECT_EQ(view->Grid(0), root->FindChild("Groove/G0")->GetComponent<MahjongGrid>());
  EXPECT_EQ(view->Grid(1), nullptr);
  EXPECT_TRUE(view->Player(0)->IsMe);
  EXPECT_EQ(view->Player(1), nullptr);
  // Seat 1 is a valid number but has no hand container in this scene, and it is refused with the
  // same message as a number out of range.
  view->OutMahjongs(1, Card(111));
  EXPECT_EQ(log.Count(LogLevel::Error, "SeatIndex out of range!"), 1u);
}

TEST_F(TableViewTest, DrawPositionsAndHiddenDiscardsComeFromTheRandomSource) {
  std::vector<std::pair<int, int>> asked;
  // The upper bound is exclusive, so returning max - 1 picks the highest index each call allows.
  // With 14 tiles after the draw, the range 0 to 12 gives index 11 for the drawn tile; the discard
  // asks for 0 to 14 and gives 13.
  engine::Random::SetSource([&asked](int min, int max) {
    asked.emplace_back(min, max);
    return max - 1;
  });
  MahjongHandContainer& seat = Seat(1);
  seat.SendMahjong(13, MjState::Stand, std::nullopt);
  View().AddMahjongs(1, Card(0), false);
  EXPECT_EQ(seat.Mahjongs()[11], seat.LastGetMahjong());  // from 0 to count - 2
  const auto before = seat.Mahjongs();
  View().OutMahjongs(1, Card(253));
  EXPECT_TRUE(before[13]->IsDestroyed());  // from 0 to count - 1
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 12}, {0, 14}}));
}

TEST_F(TableViewTest, TheRevealHappensOncePerRoundAndAMissingListIsLoggedPerSeat) {
  View().ShowHandMahjongs({});
  // A call without any list still uses up the round's one reveal, which is why the next call has
  // no effect until ResetTable.
  EXPECT_EQ(log.Count(LogLevel::Error, "no tile list for seat"), 4u);
  View().ShowHandMahjongs({Cards({111})});
  EXPECT_TRUE(Seat(0).ShowList().empty());  // already revealed this round
  View().ResetTable();
  View().ShowHandMahjongs({Cards({111})});
  EXPECT_EQ(Names(Seat(0).ShowList()), "一万");
}

TEST_F(TableViewTest, TheCentreTurnsToTheViewersWindAndTakeOverIsRead) {
  View().InitSeatIndex(0, 3);
  // The arguments 0 and 3 leave the centre three quarter turns round, 3 x 90 = 270 degrees.
  ExpectRotation(View().Center->LocalRotation(), {0, 270, 0});
  EXPECT_FALSE(MahjongTableView::IsTakeOver());
  // The flag comes from the store at the time of the call, and a number 1 counts as true.
  Store::Root()->Set("board.players[0].status", ParseJson(R"({"takenOver": 1})"));
  EXPECT_TRUE(MahjongTableView::IsTakeOver());
}

TEST_F(TableViewTest, TheDiceShowTheRolledFaces) {
  DiceController& dice = *table.dice;
  runtime.Step(0.01);
  struct Case {
    int d1;
    int d2;
    Vector3 r1;
    Vector3 r2;
  };
  // The two dice have separate rotations for the same face: a 4 is a half turn about z on the
  // first die and about y on the second.
  const Case cases[] = {{4, 4, {0, 0, 180}, {0, 180, 0}}, {1, 1, {0, 0, 0}, {0, 0, 0}}, {2, 3, {0, 90, 0}, {0, 0, -90}},
                        {5, 6, {0, -90, 0}, {0, 0, 90}}};
  int plays = 0;
  for (const Case& c : cases) {
    // Hiding first makes the ActiveSelf check meaningful, as Play has to show the dice again. The
    // play count and the played time of 0 show that the animation restarts instead of running on.
    dice.HideDice();
    dice.Play(c.d1, c.d2);
    ++plays;
    EXPECT_TRUE(dice.gameObject()->ActiveSelf());
    ExpectRotation(dice.Dice_1->LocalRotation(), c.r1);
    ExpectRotation(dice.Dice_2->LocalRotation(), c.r2);
    EXPECT_TRUE(dice.Dices->Enabled());
    EXPECT_EQ(dice.Dices->CurrentState(), "Play");
    EXPECT_EQ(dice.Dices->PlayCount(), plays);
    EXPECT_FLOAT_EQ(dice.Dices->PlayedTime(), 0);
  }
  EXPECT_EQ(AudioMixer::Count("PlayDice"), plays);
  // Below 1, above 6 and negative, on either die: each pair is logged and starts no animation.
  for (auto [a, b] : {std::pair{0, 3}, std::pair{7, 1}, std::pair{3, -1}}) dice.Play(a, b);
  EXPECT_EQ(dice.Dices->PlayCount(), plays);
  EXPECT_EQ(log.Count(LogLevel::Error, "are not both from 1 to 6"), 3u);
}

// The tiles of every area of a seat, as sorted face names: what play and rebuild must share.
std::string Areas(TableTest& t, MahjongHandContainer& seat) {
  // Sorting takes the order out of the comparison, since a rebuilt area may hold the same tiles in
  // another sequence. Names carry the face but not the copy, so 111 and 114 compare equal.
  auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& n : names) text += n + " ";
    return text;
  };
  std::vector<std::string> hand, discards, melds, wins;
  for (MahjongView* v : seat.Mahjongs()) hand.push_back(v->Data().ToString());
  for (MahjongView* v : seat.ShowList()) hand.push_back(v->Data().ToString());
  for (const auto& v : seat.GetOutArea()->OutList()) discards.push_back(v->Data().ToString());
  for (MahjongActionContainer* m : seat.GetActionArea()->Containers()) {
    for (const auto& v : m->MjList) {
      // A robbed kong keeps its fourth tile as a hidden view. Counting it would give four 一万 here
      // against three in the rebuilt chow.
      if (v->gameObject()->ActiveSelf()) melds.push_back(v->Data().ToString());
    }
  }
  for (const auto& v : seat.GetHuArea()->HuList()) wins.push_back(v->Data().ToString());
  (void)t;
  return "hand: " + sorted(hand) + "| discards: " + sorted(discards) + "| melds: " + sorted(melds) +
         "| wins: " + sorted(wins);
}

TEST_F(TableViewTest, AScriptedRoundAndItsSnapshotRebuild) {
  // Deal: banker 0, dice 7 (break in segment 2).
  View().ResetTable();
  View().ShowMahjongsWall(7, 0, 136);
  View().SendMahjongs(0, kHand);
  Run(5);
  // Drops the sounds of the wall and the deal, so the list checked below holds only those of the
  // play.
  AudioMixer::Clear();
  // Seat 0 draws 三筒 (233) and throws it; seat 1 draws and throws 一万 (113), which seat 0 pungs.
  View().AddMahjongs(0, Card(233), false);
  View().OutMahjongs(0, Card(233));
  View().AddMahjongs(1, Card(0), false);
  View().OutMahjongs(1, Card(113));
  Run(0.5);
  // The last argument is the giver: the pung takes the 一万 out of seat 1's discards, so the picture
  // below has no discard line for that seat. The id 10 comes back in the two kong calls, which
  // change this meld instead of adding another.
  View().AddMahjongAction(10, 0, ActionType::Peng, Cards({111, 112, 113}), Card(113), 1);
  View().OutMahjongs(0, Card(231));
  // Seat 2 draws a replacement from the tail and throws 幺鸡; seat 0 later adds the fourth 一万.
  View().AddMahjongs(2, Card(0), true);
  View().OutMahjongs(2, Card(311));
  View().AddMahjongs(0, Card(114), false);
  View().AddMahjongAction(10, 0, ActionType::PengGang, Cards({114}), Card(114), 0);
  // Seat 3 robs the kong and wins on 一万.
  View().AddMahjongAction(10, 0, ActionType::QiangGang, Cards({114}), Card(114), 3);
  View().OnAddHuCard(3, Card(114), 0);
  Run(1);
  // Eight draws and discards give eight PlayCard_1, four before the pung and four after it. The
  // pung has its own CardAction, and the last three calls make two between them.
  EXPECT_EQ(AudioMixer::PlayedNames(),
            "PlayCard_1 PlayCard_1 PlayCard_1 PlayCard_1 CardAction PlayCard_1 PlayCard_1 PlayCard_1 PlayCard_1 "
            "CardAction CardAction");

  // Seats 1 and 2 keep their drawn (hidden) tile marked until their next draw or meld.
  const std::string hidden = "背面S@-182,0,0 背面S@-154,0,0 背面S@-126,0,0 背面S@-98,0,0 背面S@-70,0,0 背面S@-42,0,0 背面S@-14,0,0 背面S@14,0,0 背面S@42,0,0 背面S@70,0,0 背面S@98,0,0 背面S@126,0,0 背面S@154,0,0";
  // 136 - 52 dealt - 4 drawn leaves 80. The head took 55: 20 below the break in segment 2, all 34
  // of segment 1 and place 33 of segment 0; the tail took place 21. Hands lie 28 apart and keep
  // room for one more tile, so n tiles start at -14 x n: -140 for 10, -182 for 13.
  const std::string played = std::string() +
      "wall: head 0 skip 0, tail 2, standing 80\n"
      "  segment 0 (34 places, tail at 1): 0-32\n"
      "  segment 1 (34 places, tail at 1): none\n"
      "  segment 2 (34 places, tail at 20): 20 22-33\n"
      "  segment 3 (34 places, tail at 1): 0-33\n"
      "buoy: over -58,88,-67\n"
      "seat 0 (me) hand 10 after discard: 二万S@-140,0,0 三万S@-112,0,0 四万S@-84,0,0 五万S@-56,0,0 六万S@-28,0,0 "
      "七万S@0,0,0 八万S@28,0,0 九万S@56,0,0 一筒S@84,0,0 二筒S@112,0,0\n"
      "seat 0 melds: [QiangGang #10 @0: 一万B@0,0,0 一万F@28,0,0 一万F@56,0,0 一万F~@28,20,0]\n"
      "seat 0 discards: 三筒F@98,0,-39 三筒F@70,0,-39\n"
      "seat 1 hand 13 after discard: 背面S@-182,0,0 背面S@-154,0,0 背面S@-126,0,0 背面S@-98,0,0 背面S@-70,0,0 "
      "背面S@-42,0,0 背面S@-14,0,0 背面S@14,0,0 背面S+@42,0,0 背面S@70,0,0 背面S@98,0,0 背面S@126,0,0 背面S@154,0,0\n"
      "seat 2 hand 13 after discard: 背面S@-182,0,0 背面S@-154,0,0 背面S@-126,0,0 背面S@-98,0,0 背面S@-70,0,0 "
      "背面S@-42,0,0 背面S@-14,0,0 背面S+@14,0,0 背面S@42,0,0 背面S@70,0,0 背面S@98,0,0 背面S@126,0,0 背面S@154,0,0\n"
      "seat 2 discards: 幺鸡F@98,0,-39<last\n"
      "seat 3 hand 13 after discard: " + hidden + "\n"
      "seat 3 wins: 一万F@0,0,0\n";
  EXPECT_EQ(Dump(), played);

  std::array<std::string, 4> areas;
  for (int i = 0; i < 4; ++i) areas[static_cast<size_t>(i)] = Areas(*this, Seat(i));

  // The same state as the board holds it; a robbed kong comes back as a chow of its
  // three remaining tiles (type 8xx), the lost fourth tile with the winner.
  SetBoard(R"({"total": 136, "state": 30, "bankerIndex": 0, "remain": 80, "tails": 1, "players": [
      {"uid": 1, "dices": [3, 4], "cards": [121, 131, 141, 151, 161, 171, 181, 191, 211, 221],
       "discards": [233, 231], "melds": [{"id": 10, "type": 801, "cards": [111, 112, 113], "originIndex": 1}]},
      {"uid": 2, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
      {"uid": 3, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], "discards": [311], "lastDiscards": [311]},
      {"uid": 4, "cards": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
       "melds": [{"id": 11, "type": 401, "card": 114, "cards": [114], "originIndex": 0}]}]})");
  View().ResetTable();
  // The snapshot gives only totals: 136 - 80 remaining - 1 from the tail means 55 from the head,
  // the same split as in play. The type 401 meld of seat 3 has to end up in its win area, not
  // among its melds.
  View().UpdateTableView(Store::Root()->GetObject("board"));
  runtime.Step(0.01);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Areas(*this, Seat(i)), areas[static_cast<size_t>(i)]) << "seat " << i;
  // The same picture but for the differences a rebuild has by design: the robbed kong is a
  // chow of its three tiles, and no hidden hand has a drawn tile set apart.
  std::string rebuilt = played;
  auto replace = [&rebuilt](const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains its own pattern
    // cannot loop.
    for (size_t at = rebuilt.find(from); at != std::string::npos; at = rebuilt.find(from, at + to.size())) {
      rebuilt.replace(at, from.size(), to);
    }
  };
  replace("[QiangGang #10 @0: 一万B@0,0,0 一万F@28,0,0 一万F@56,0,0 一万F~@28,20,0]",
          "[Chi #10 @0: 一万B@0,0,0 一万F@28,0,0 一万F@56,0,0]");
  replace("S+@", "S@");
  EXPECT_EQ(Dump(), rebuilt);

  // The round's end: every hand face up, once.
  View().ShowHandMahjongs({Cards({121, 131}), Cards({311, 312}), Cards({321}), Cards({331, 332, 333})});
  // The viewer's revealed tiles go to the show list, while the other seats turn their own hand
  // tiles, hence the different lists read here.
  EXPECT_EQ(Names(Seat(0).ShowList()), "二万 三万");
  EXPECT_EQ(Names(Seat(1).Mahjongs()), "幺鸡 幺鸡");
  // One warning for each hand tile without a revealed face: 13 - 2, 13 - 1 and 13 - 3 for seats 1
  // to 3. Seat 0 adds none.
  EXPECT_EQ(log.Count(LogLevel::Warning, "手牌数量出错！"), 11u + 12u + 10u);
}

}  // namespace
}  // namespace qemo::mahjong::test
