/*
 * Each seat's areas are driven directly, through Seat(n) of the fixture, and the tests read back
 * where the tiles landed: local positions, poses, marks, active flags and played sounds. Adding a
 * tile or meld places it at once or starts a timed effect, and time passes only through
 * runtime.Step, so the step lengths are part of what is tested. The discard marker is one object
 * on the table view that the discard areas share. The selected face and the board keys are global
 * as well, and the marking test uses them to reach several areas at once.
 */
#include "board/board_keys.h"
#include "table_fixture.h"

namespace qemo::mahjong::test {
namespace {

using AreasTest = TableTest;


// A cell number splits into floor, line and column: a floor holds lines * columns cells, x falls
// by 0.028 for each column, z rises by 0.039 for each line and y by 0.02 for each floor. The grid
// is centred on the origin, so the first x is half of (columns - 1) * 0.028.
TEST_F(AreasTest, DiscardCellsFillTheFloorsOfTheGrid) {
  struct Case {
    int lines;
    int columns;
    int n;
    Vector3 cell;
  };
  const Case cases[] = {
      {3, 8, 0, {0.098f, 0, -0.039f}},    {3, 8, 7, {-0.098f, 0, -0.039f}}, {3, 8, 8, {0.098f, 0, 0}},
      {3, 8, 23, {-0.098f, 0, 0.039f}},   {3, 8, 24, {0.098f, 0.02f, -0.039f}},
      {3, 16, 0, {0.21f, 0, -0.039f}},    {3, 16, 16, {0.21f, 0, 0}},
      {2, 4, 0, {0.042f, 0, -0.0195f}},   {2, 4, 5, {0.014f, 0, 0.0195f}}, {2, 4, 8, {0.042f, 0.02f, -0.0195f}},
  };
  MahjongOutArea& area = *Seat(1).GetOutArea();
  for (const Case& c : cases) {
    // The one area serves all rows, so the limit has to be set again before each cell is asked
    // for.
    area.SetLimit(c.lines, c.columns);
    ExpectAt(area.CellOf(c.n), c.cell);
  }
}

// An odd id starts beside its cell and needs 0.25 s to reach it. The marker must not show before
// the tile has arrived.
TEST_F(AreasTest, AnOddIdOnTheFirstFloorSlidesInAndTheMarkerFollowsItsEnd) {
  MahjongOutArea& area = *Seat(0).GetOutArea();
  View().SetOutArea(0);  // 3 x 8 at seat 0's place
  area.AddMahjong(Card(253));
  engine::GameObject* tile = area.OutList().back()->gameObject();
  // The start is the tile's own cell, the first of the grid, shifted by -0.02 in x and by one
  // line, 0.039, in z.
  ExpectAt(tile->LocalPosition(), Vector3{0.098f - 0.02f, 0, -0.039f + 0.039f});
  EXPECT_EQ(AudioMixer::PlayedNames(), "PlayCard_1");
  EXPECT_EQ(tile->Layer(), 8);
  EXPECT_EQ(tile->Child(0)->Layer(), 8);  // the model too
  runtime.Step(0.15);
  EXPECT_FALSE(View().Buoy->ActiveSelf());
  runtime.Step(0.1);
  ExpectAt(tile->LocalPosition(), {0.098f, 0, -0.039f});
  runtime.Step(0.01);  // the end of the slide (0.15 s and 0.1 s in floats), then the marker's tween of no length
  runtime.Step(0.01);
  EXPECT_TRUE(View().Buoy->ActiveSelf());
  ExpectAt(View().Buoy->WorldPosition(), tile->WorldPosition() + Vector3{0, 2.5f, 0});
  // The dump gives positions in thousandths, so 0.098 and -0.039 read as 98 and -39.
  EXPECT_NE(Dump().find("五筒F@98,0,-39<last"), std::string::npos) << Dump();

  // An even id is placed at once and the marker moves over it at once.
  area.AddMahjong(Card(112));
  engine::GameObject* even = area.OutList().back()->gameObject();
  // The second cell of the line: 0.098 - 0.028 = 0.07, with no frame run in between.
  ExpectAt(even->LocalPosition(), {0.07f, 0, -0.039f});
  runtime.Step(0.01);
  ExpectAt(View().Buoy->WorldPosition(), even->WorldPosition() + Vector3{0, 2.5f, 0});
}

// The 24 even ids fill the first floor of 3 x 8. The next tile has an odd id, which would slide on
// the first floor, yet it is in its cell before any frame runs.
TEST_F(AreasTest, SecondFloorDiscardsNeverSlide) {
  MahjongOutArea& area = *Seat(2).GetOutArea();
  area.SetLimit(3, 8);
  for (int i = 0; i < 24; ++i) area.AddMahjong(Card(112));
  area.AddMahjong(Card(113));
  ExpectAt(area.OutList().back()->gameObject()->LocalPosition(), {0.098f, 0.02f, -0.039f});
  EXPECT_FALSE(area.IsFirstFloor());
}

TEST_F(AreasTest, AClaimRemovesTheExactIdAndHidesTheMarker) {
  MahjongOutArea& area = *Seat(3).GetOutArea();
  area.AddMahjong(Card(112));
  area.AddMahjong(Card(114));
  // Gives the marker a frame to settle on the last discard, so that its hiding below is a real
  // change.
  runtime.Step(0.01);
  area.RemoveCard(Card(113));  // same face, another copy: stays
  EXPECT_EQ(area.OutList().size(), 2u);
  EXPECT_TRUE(View().Buoy->ActiveSelf());
  area.RemoveCard(Card(114));
  EXPECT_EQ(area.OutList().size(), 1u);
  EXPECT_FALSE(View().Buoy->ActiveSelf());
}

// The effect is put on the winning tile at once, while the tile itself stays in the list until the
// 0.8 s are over.
TEST_F(AreasTest, AWinOnADiscardLightsItAndRemovesItAfterPointEightSeconds) {
  MahjongOutArea& area = *Seat(1).GetOutArea();
  area.AddMahjong(Card(112));
  area.AddMahjong(Card(312));
  // The two discards have played sounds of their own, which would otherwise stand in the list
  // before the thunder.
  AudioMixer::Clear();
  area.ShowEffect(Card(312));
  EXPECT_TRUE(area.Effect->ActiveSelf());
  ExpectAt(area.Effect->LocalPosition(), area.OutList().back()->gameObject()->LocalPosition());
  EXPECT_EQ(AudioMixer::PlayedNames(), "Thunder");
  runtime.Step(0.75);
  EXPECT_EQ(area.OutList().size(), 2u);
  runtime.Step(0.05);
  EXPECT_EQ(area.OutList().size(), 1u);
  // The remaining discard is 112, which has the same face as 111. The effect looks for the exact
  // id, so nothing is lit or removed.
  area.ShowEffect(Card(111));  // not among the discards: nothing
  runtime.Step(1);
  EXPECT_EQ(area.OutList().size(), 1u);
}

TEST_F(AreasTest, TheSelectedFaceIsMarkedOnEveryAreaAndClearedByTheViewersDiscard) {
  Seat(0).GetOutArea()->AddMahjong(Card(111));
  Seat(1).GetOutArea()->AddMahjong(Card(119));
  Seat(1).GetOutArea()->AddMahjong(Card(121));
  Seat(2).GetActionArea()->AddAction(7, ActionType::Peng, Cards({112, 113, 114}), 2, 1);
  // The first two digits of an id are the face: 115 marks 111, 119 and the pung of 112 to 114, and
  // leaves 121 alone.
  SelectCard::SetSelectCode(115);
  EXPECT_TRUE(Seat(0).GetOutArea()->OutList()[0]->IsMarked());
  EXPECT_TRUE(Seat(1).GetOutArea()->OutList()[0]->IsMarked());
  EXPECT_FALSE(Seat(1).GetOutArea()->OutList()[1]->IsMarked());
  for (const auto& v : Seat(2).GetActionArea()->Containers()[0]->MjList) EXPECT_TRUE(v->IsMarked());

  // This event alone takes the marks off, with no discard from the board.
  SelectCard::OnOutCard().Raise(Card(115));
  EXPECT_FALSE(Seat(0).GetOutArea()->OutList()[0]->IsMarked());
  for (const auto& v : Seat(2).GetActionArea()->Containers()[0]->MjList) EXPECT_FALSE(v->IsMarked());

  // The second half starts from no selection, whatever the event above left behind.
  SelectCard::SetSelectCode(std::nullopt);
  SelectCard::SetSelectCode(116);
  Store::Root()->Do(BoardKeys::DISCARDED, Context(ParseJson(R"({"index": 1, "cards": [116]})")));
  EXPECT_TRUE(Seat(1).GetOutArea()->OutList()[0]->IsMarked());  // another seat's discard
  // Index 0 is the viewer's own seat, and only its discard clears the marks.
  Store::Root()->Do(BoardKeys::DISCARDED, Context(ParseJson(R"({"index": 0, "cards": [116]})")));
  EXPECT_FALSE(Seat(1).GetOutArea()->OutList()[0]->IsMarked());
}

// A line holds four tiles and a floor two lines, so the ninth tile (index 8) is back at the
// origin, 0.02 up. The grid grows from the origin and is not centred like that of the discards.
TEST_F(AreasTest, WonTilesFillAGridFromTheOrigin) {
  MahjongHuArea& area = *Seat(1).GetHuArea();
  const Vector3 cells[] = {{0, 0, 0}, {-0.028f, 0, 0}, {-0.056f, 0, 0}, {-0.084f, 0, 0}, {0, 0, 0.039f},
                           {-0.028f, 0, 0.039f}, {-0.056f, 0, 0.039f}, {-0.084f, 0, 0.039f}, {0, 0.02f, 0}};
  for (const Vector3& cell : cells) {
    area.AddMahjong(Card(111), false);
    ExpectAt(area.HuList().back()->gameObject()->LocalPosition(), cell);
    EXPECT_EQ(area.HuList().back()->CurrentViewState(), MjState::Front);
  }
  EXPECT_FALSE(area.Effect->ActiveSelf());
}

// The self-drawn tile is the second one, so the effect stands at the second cell, x = -0.028. It
// is still on at 1.05 s and off at 1.10 s.
TEST_F(AreasTest, ASelfDrawnWinShowsTheEffectForOnePointOneSeconds) {
  MahjongHuArea& area = *Seat(2).GetHuArea();
  area.AddMahjong(Card(111), false);
  area.AddMahjong(Card(222), true);
  engine::GameObject* effect = area.Effect.Get();
  EXPECT_TRUE(effect->ActiveSelf());
  ExpectAt(effect->LocalPosition(), {-0.028f, 0, 0});
  auto* animator = effect->GetComponent<engine::Animator>();
  EXPECT_EQ(animator->CurrentState(), "liuguang");
  EXPECT_EQ(animator->PlayCount(), 1);
  runtime.Step(1.05);
  EXPECT_TRUE(effect->ActiveSelf());
  runtime.Step(0.05);
  EXPECT_FALSE(effect->ActiveSelf());
  area.AddMahjong(Card(223), true);
  // Clearing in the middle of an effect hides it at once, and the 2 s run below, longer than its
  // whole time, must not bring it back.
  area.Clear();
  EXPECT_FALSE(effect->ActiveSelf());
  EXPECT_TRUE(area.HuList().empty());
  runtime.Step(2);
  EXPECT_FALSE(effect->ActiveSelf());
}

// Every row equals (origin - index + 4) % 4, the number of seats from the melding one to the
// giver: index 2 and origin 1 give (1 - 2 + 4) % 4 = 3. Zero means the seat itself.
TEST_F(AreasTest, TheGiversPlaceRelativeToTheMeldingSeat) {
  struct Case {
    int index;
    int origin;
    int vic;
  };
  for (const Case& c : {Case{0, 3, 3}, Case{2, 1, 3}, Case{2, 0, 2}, Case{1, 2, 1}, Case{3, 3, 0}, Case{3, 0, 1},
                        Case{0, 0, 0}}) {
    EXPECT_EQ(MahjongActionArea::ComputerVic(c.index, c.origin), c.vic) << c.index << " " << c.origin;
  }
}

// One letter for each tile in list order: B when it lies on its face, F for any other state, with
// ~ after a tile that is hidden.
std::string Poses(const MahjongActionContainer& meld) {
  std::string text;
  for (const auto& v : meld.MjList) {
    text += v->CurrentViewState() == MjState::Back ? 'B' : 'F';
    if (!v->gameObject()->ActiveSelf()) text += '~';
  }
  return text;
}

// The giver's relative place picks the tile that is turned: 1 the first, 2 the second, 3 the
// third. Seat 0 taking from seat 3 therefore gives FFB.
TEST_F(AreasTest, MeldsLieSideBySideWithTheGiversTileFaceDown) {
  MahjongActionArea& area = *Seat(0).GetActionArea();
  area.AddAction(1, ActionType::Peng, Cards({211, 212, 213}), 0, 3);
  area.AddAction(2, ActionType::Chi, Cards({311, 321, 331}), 0, 1);
  area.AddAction(3, ActionType::Gang, Cards({411, 412, 413, 414}), 0, 2);
  area.AddAction(4, ActionType::Peng, {}, 0, 2);  // no cards: nothing, no offset
  const auto melds = area.Containers();
  ASSERT_EQ(melds.size(), 3u);
  EXPECT_EQ(Poses(*melds[0]), "FFB");
  EXPECT_EQ(Poses(*melds[1]), "BFF");
  EXPECT_EQ(Poses(*melds[2]), "FBFF");
  EXPECT_FLOAT_EQ(melds[0]->Width, 0.084f);
  ExpectAt(melds[1]->gameObject()->LocalPosition(), {0.094f, 0, 0});
  // A meld takes its width of 3 * 0.028 = 0.084 and a gap of 0.01, so each starts 0.094 after the
  // last. The fourth tile of a kong lies on top of the second one, so a kong is no wider than a
  // pung.
  ExpectAt(melds[2]->gameObject()->LocalPosition(), {0.188f, 0, 0});
  ExpectAt(melds[2]->MjList[3]->gameObject()->LocalPosition(), {0.028f, 0.02f, 0});
  EXPECT_NEAR(area.Offset, 0.282f, 1e-5);
  EXPECT_TRUE(melds[0]->IsMe);

  MahjongActionArea& across = *Seat(2).GetActionArea();
  across.AddAction(5, ActionType::Peng, Cards({211, 212, 213}), 2, 0);
  EXPECT_EQ(Poses(*across.Containers()[0]), "FBF");
  EXPECT_FALSE(across.Containers()[0]->IsMe);
}

// The top tile of a concealed kong is turned up for seat 0, the viewer, and for any seat once the
// board is a replay.
TEST_F(AreasTest, AConcealedKongShowsItsTopTileToTheViewerAndInReplays) {
  Seat(0).GetActionArea()->AddAction(1, ActionType::AnGang, Cards({211, 212, 213, 214}), 0, 0);
  Seat(1).GetActionArea()->AddAction(2, ActionType::AnGang, Cards({221, 222, 223, 224}), 1, 1);
  EXPECT_EQ(Poses(*Seat(0).GetActionArea()->Containers()[0]), "BBBF");
  EXPECT_EQ(Poses(*Seat(1).GetActionArea()->Containers()[0]), "BBBB");
  // Set only now, because the pose is chosen when the meld is laid: seat 1's kong above had to be
  // laid outside a replay.
  Store::Root()->Set("board.isReplay", true);
  Seat(3).GetActionArea()->AddAction(3, ActionType::AnGang, Cards({231, 232, 233, 234}), 3, 3);
  EXPECT_EQ(Poses(*Seat(3).GetActionArea()->Containers()[0]), "BBBF");
}

TEST_F(AreasTest, AnAddedKongUpgradesItsPungAndARobbedOneHidesTheFourthTile) {
  MahjongActionArea& area = *Seat(1).GetActionArea();
  area.AddAction(1, ActionType::Peng, Cards({211, 212, 213}), 1, 2);
  area.AddAction(2, ActionType::Chi, Cards({311, 321, 331}), 1, 0);
  const float offset = area.Offset;
  area.AddAction(1, ActionType::PengGang, Cards({214}), 1, 1);
  auto melds = area.Containers();
  ASSERT_EQ(melds.size(), 2u);
  EXPECT_EQ(melds[0]->Type, ActionType::PengGang);
  // The first tile stays turned for the giver of the pung, seat 2, although the added tile came
  // from the seat itself.
  EXPECT_EQ(Poses(*melds[0]), "BFFF");
  ExpectAt(melds[0]->MjList[3]->gameObject()->LocalPosition(), {0.028f, 0.02f, 0});
  // The fourth tile lies on top, so the meld beside it need not move.
  EXPECT_FLOAT_EQ(area.Offset, offset);
  area.AddAction(1, ActionType::QiangGang, Cards({214}), 1, 3);
  EXPECT_EQ(melds[0]->Type, ActionType::QiangGang);
  EXPECT_EQ(Poses(*melds[0]), "BFFF~");
  // Kinds change only forward.
  melds[1]->SetPengGang(Card(312));
  // The chow did not become an added kong in the call before, so it cannot become a robbed one
  // either.
  melds[1]->SetQiangGang();
  EXPECT_EQ(melds[1]->Type, ActionType::Chi);
  // No pung of that face, no kong of that id: each becomes a meld of its own.
  area.AddAction(9, ActionType::PengGang, Cards({411, 412, 413, 414}), 1, 1);
  area.AddAction(8, ActionType::QiangGang, Cards({421, 422, 423}), 1, 1);
  EXPECT_EQ(area.Containers().size(), 4u);
}

// The numeric type of each entry selects the kind, and an entry of type 401, a win, leaves no
// meld. Six entries therefore give five melds.
TEST_F(AreasTest, ARebuildPlacesPungsAndKongsAndSkipsWins) {
  MahjongActionArea& area = *Seat(2).GetActionArea();
  area.UpdateMahjongs(ParseJson(R"([
      {"id": 1, "type": 201, "cards": [211, 212, 213], "originIndex": 1},
      {"id": 2, "type": 303, "cards": [311, 312, 313, 314], "originIndex": 2},
      {"id": 3, "type": 401, "card": 411, "cards": [411], "originIndex": 0},
      {"id": 4, "type": 801, "cards": [221, 222, 223], "originIndex": 3},
      {"id": 5, "type": 304, "cards": [231, 241, 251], "originIndex": 2},
      {"id": 6, "type": 301, "cards": [261, 262, 263, 264], "originIndex": 2}])")
                          .Array(),
                      2);
  std::string kinds;
  for (const MahjongActionContainer* m : area.Containers()) kinds += std::to_string(static_cast<int>(m->Type));
  EXPECT_EQ(kinds, "14003");  // pung, added kong as a new meld, robbed kong and 304 as chows, concealed kong
  EXPECT_EQ(area.Containers()[1]->MjList.size(), 4u);
  area.Clear();
  EXPECT_TRUE(area.Containers().empty());
  // The offset has to return to zero with the melds, or the next one would be laid beside an empty
  // space.
  EXPECT_FLOAT_EQ(area.Offset, 0);
}

}  // namespace
}  // namespace qemo::mahjong::test
