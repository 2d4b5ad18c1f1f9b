/*
 * Checks how a seat's row of tiles is laid out, drawn to, discarded from, melded, won with and
 * revealed, largely by comparing local x positions with sums of a 0.028 tile pitch. A centred row
 * of n tiles starts at -n/2 x 0.028; a freshly drawn tile is left out of n and stands 0.4 of a
 * pitch beyond its normal place. A discard changes the tile list at once, but the objects move
 * only as runtime.Step advances time, so the step lengths are part of what is checked. The
 * snapshot tests instead rebuild a hand from a player's JSON and the board state.
 */
#include "engine/widgets/box_collider.h"
#include "table_fixture.h"

namespace qemo::mahjong::test {
namespace {

using HandTest = TableTest;
using HandState = MahjongHandContainer::HandState;

std::vector<float> Xs(const std::vector<Vector3>& positions) {
  std::vector<float> xs;
  for (const Vector3& p : positions) xs.push_back(p.x);
  return xs;
}

// Reads where the tile objects stand now, so during an animation the result depends on the time
// stepped so far; the overload above takes computed target positions.
std::vector<float> Xs(const std::vector<MahjongView*>& views) {
  std::vector<float> xs;
  for (const MahjongView* v : views) xs.push_back(v->gameObject()->LocalPosition().x);
  return xs;
}

// The last position is compared on its own because a drawn tile stands off the regular step. n
// must be at least 1, since back() is read even when the loop has nothing to do. A size mismatch
// ends only this helper, and the calling test goes on.
void ExpectXs(const std::vector<float>& actual, float first, float step, size_t n, float last) {
  ASSERT_EQ(actual.size(), n);
  for (size_t i = 0; i + 1 < n; ++i) EXPECT_NEAR(actual[i], first + step * static_cast<float>(i), 5e-5) << i;
  EXPECT_NEAR(actual.back(), last, 5e-5);
}

// Ascending ids with one copy of each face, so a drawn 112 (a second 一万) sorts into the second
// place, between 111 and 121.
const std::vector<Card> kThirteen = Cards({111, 121, 131, 141, 151, 161, 171, 181, 191, 211, 221, 231, 241});

TEST_F(HandTest, RowGeometry) {
  MahjongHandContainer& seat = Seat(1);
  ExpectXs(Xs(seat.RowPositions(13, HandState::AfterOutcard, true)), -0.182f, 0.028f, 13, 0.154f);
  // Thirteen tiles centre at -6.5 x 0.028 = -0.182; the fourteenth is the drawn one, at -0.182 +
  // 13.4 x 0.028 = 0.1932. The start therefore stays the same before and after a discard.
  ExpectXs(Xs(seat.RowPositions(14, HandState::BeforeOutcard, true)), -0.182f, 0.028f, 14, 0.1932f);
  EXPECT_TRUE(seat.RowPositions(0, HandState::AfterOutcard, true).empty());
  seat.Offset_X = 0.01f;
  // With the last argument false the row is not centred: 11 centred tiles would start at -5.5 x
  // 0.028 = -0.154, before any offset.
  ExpectXs(Xs(seat.RowPositions(11, HandState::AfterOutcard, false)), 0.02f, 0.028f, 11, 0.02f + 0.28f);
  seat.Offset_X = 0;
  // Mirroring negates both the start and the step, so the row runs towards negative x.
  seat.Mirror = true;
  ExpectXs(Xs(seat.RowPositions(13, HandState::AfterOutcard, true)), 0.182f, -0.028f, 13, -0.154f);
}

TEST_F(HandTest, TheViewersTilesAreSelectableOnTheirLayer) {
  MahjongHandContainer& me = Seat(0);
  me.SendMahjong(2, MjState::Stand, Cards({111, 121}));
  for (MahjongView* view : me.Mahjongs()) {
    engine::GameObject* tile = view->gameObject();
    EXPECT_EQ(tile->Tag(), "Mahjong");
    auto* collider = tile->GetComponent<engine::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    ExpectAt(collider->Size(), {0.028f, 0.039f, 0.02f});
    ExpectAt(collider->Center(), {0, 0.01f, 0});
    EXPECT_EQ(tile->GetComponent<SelectCard>()->ViewLayer, 9);
    EXPECT_EQ(tile->Layer(), 9);
    EXPECT_EQ(tile->Child(0)->Layer(), 9);
  }
  Seat(1).SendMahjong(1, MjState::Stand, std::nullopt);
  EXPECT_EQ(Seat(1).Mahjongs()[0]->gameObject()->GetComponent<SelectCard>(), nullptr);
  // The result tells whether the seat is the viewer's, not whether input is now on: the viewer's
  // call returns true while switching the listener off.
  EXPECT_TRUE(me.CheckInput(false));
  EXPECT_FALSE(me.SelectListener()->Enabled());
  EXPECT_FALSE(Seat(1).CheckInput(true));
  // Without a listener: one error per tile, shown but not selectable.
  me.HandArea->GetComponent<SelectObjectListener>()->gameObject()->runtime().Destroy(me.SelectListener());
  runtime.Step(0.01);
  MahjongHandContainer& other = Seat(2);
  // Set before the deal, because the tiles are made selectable as they are dealt; this sends seat
  // 2 down the viewer's path with no listener to find.
  other.IsMe = true;
  other.SendMahjong(2, MjState::Stand, Cards({131, 141}));
  EXPECT_EQ(log.Count(LogLevel::Error, "SelectObjectListener is null!"), 2u);
  EXPECT_EQ(other.HandMahjognCount(), 2);
}

TEST_F(HandTest, ADrawStandsApartAndDropsIn) {
  MahjongHandContainer& me = Seat(0);
  me.SendMahjong(13, MjState::Stand, kThirteen);
  MahjongView* drawn = me.AddAMahjong(Card(112), MjState::Stand, true);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(me.State(), HandState::BeforeOutcard);
  EXPECT_EQ(me.LastGetMahjong(), drawn);
  EXPECT_EQ(AudioMixer::PlayedNames(), "PlayCard_1");
  // The tile starts one tile height (0.039) above its place and only falls; x is final from the
  // first moment.
  ExpectAt(drawn->gameObject()->LocalPosition(), {0.1932f, 0.039f, 0});
  runtime.Step(0.2);
  ExpectAt(drawn->gameObject()->LocalPosition(), {0.1932f, 0, 0});
  ExpectRotation(drawn->gameObject()->LocalRotation(), {0, 0, 0});
  // Its list index is random, its place the end of the row; the row re-sorts at the next move.
  EXPECT_EQ(me.HandMahjognCount(), 14);
  me.RepositionMahjong(false, true);
  // By id 112 would come second, but while the seat is in BeforeOutcard the sort keeps the drawn
  // tile at the end.
  EXPECT_EQ(me.Mahjongs().back(), drawn);
  ExpectXs(Xs(me.Mahjongs()), -0.182f, 0.028f, 14, 0.1932f);
}

TEST_F(HandTest, DiscardingTheDrawnTileSlidesTheOthersAfterPointFourSeconds) {
  MahjongHandContainer& me = Seat(0);
  me.SendMahjong(13, MjState::Stand, kThirteen);
  me.AddAMahjong(Card(112), MjState::Stand, false);
  // The viewer's tile is found by its id; the index 0 has no effect here, or 111 would have left
  // instead.
  me.OutMahjong(Card(112), 0);
  EXPECT_EQ(me.LastGetMahjong(), nullptr);
  EXPECT_EQ(me.State(), HandState::AfterOutcard);
  EXPECT_EQ(me.GetOutArea()->OutList().size(), 1u);
  const auto tiles = me.Mahjongs();
  ASSERT_EQ(tiles.size(), 13u);
  runtime.Step(0.4);
  ExpectAt(tiles[0]->gameObject()->LocalPosition(), {-0.182f, 0, 0});  // 13 after: the same places
  for (MahjongView* v : tiles) EXPECT_NEAR(v->gameObject()->LocalPosition().y, 0, 1e-6);
  runtime.Step(0.2);
  ExpectXs(Xs(tiles), -0.182f, 0.028f, 13, 0.154f);
}

TEST_F(HandTest, DiscardingAnotherTileLiftsTiltsAndSlidesTheDrawnOneIntoItsPlace) {
  MahjongHandContainer& me = Seat(0);
  me.SendMahjong(13, MjState::Stand, kThirteen);
  MahjongView* drawn = me.AddAMahjong(Card(112), MjState::Stand, false);
  me.OutMahjong(Card(241), 0);  // the last of the row goes
  engine::GameObject* tile = drawn->gameObject();
  // The list is already in its new order, 111, 112, 121, while the objects still stand in the old
  // one. 二万 is thus at index 2 but at x -0.154, and has to move to -0.126 to make room.
  engine::GameObject* two = me.Mahjongs()[2]->gameObject();  // 二万, one place to the right now
  EXPECT_EQ(me.Mahjongs()[2]->Data().ToString(), "二万");
  runtime.Step(0.1);
  EXPECT_NEAR(tile->LocalPosition().y, 0.039f, 1e-5);  // lifted
  runtime.Step(0.1);
  ExpectRotation(tile->LocalRotation(), {0, 0, 20});  // tilted
  runtime.Step(0.2);
  // Sorted in: 112 follows 111, the second place of the row.
  EXPECT_NEAR(tile->LocalPosition().x, -0.182f + 0.028f, 1e-4);
  EXPECT_NEAR(two->LocalPosition().x, -0.154f, 1e-5);  // the others wait 0.4 s
  runtime.Step(0.11);
  ExpectAt(tile->LocalPosition(), {-0.154f, 0, 0});
  ExpectRotation(tile->LocalRotation(), {0, 0, 0});
  EXPECT_EQ(me.Mahjongs()[1], drawn);
  // 0.61 s in total: 0.4 s of waiting, 0.2 s of sliding and a little over, so the check does not
  // fall on the final instant.
  runtime.Step(0.1);
  EXPECT_NEAR(two->LocalPosition().x, -0.126f, 1e-5);  // and slide in 0.2 s
}

TEST_F(HandTest, AnotherSeatDiscardsARandomHiddenTile) {
  MahjongHandContainer& seat = Seat(3);
  seat.SendMahjong(13, MjState::Stand, std::nullopt);
  const auto before = seat.Mahjongs();
  // This hand holds no 311, so the index given by the caller decides which hidden tile goes, while
  // the discard area shows the real id.
  seat.OutMahjong(Card(311), 4);
  EXPECT_EQ(seat.HandMahjognCount(), 12);
  EXPECT_TRUE(before[4]->IsDestroyed());
  EXPECT_EQ(seat.GetOutArea()->OutList().back()->Code(), 311);
  // Out of range and not held: nothing leaves, the discard is still shown.
  seat.OutMahjong(Card(312), 40);
  EXPECT_EQ(seat.HandMahjognCount(), 12);
  EXPECT_EQ(seat.GetOutArea()->OutList().size(), 2u);
}

TEST_F(HandTest, HiddenHandsLoseTilesFromTheFrontByMeldKind) {
  struct Case {
    ActionType type;
    int removed;
  };
  // The count is what the meld takes from the hand: a chow, pung or open kong has one tile from
  // another seat, a concealed kong has none, and an added kong needs only the fourth tile.
  const Case cases[] = {{ActionType::Chi, 2},      {ActionType::Peng, 2}, {ActionType::Gang, 3},     {ActionType::AnGang, 4},
                        {ActionType::PengGang, 1}, {ActionType::Hu, 0},   {ActionType::QiangGang, 0}};
  for (const Case& c : cases) {
    MahjongHandContainer& seat = Seat(2);
    // All cases share seat 2, so the hand is emptied to start again from thirteen.
    seat.ClearHandContainer();
    seat.SendMahjong(13, MjState::Stand, std::nullopt);
    const auto before = seat.Mahjongs();
    // Four ids are passed whatever the kind, so the number removed must come from the type and not
    // from the length of the list.
    seat.AddMahjongAction(1, c.type, Cards({211, 212, 213, 214}), 2, 1, false);
    EXPECT_EQ(seat.HandMahjognCount(), 13 - c.removed) << static_cast<int>(c.type);
    // With nothing removed, removed - 1 would be -1 and turn into a huge index.
    if (c.removed > 0) {
      EXPECT_TRUE(before[static_cast<size_t>(c.removed - 1)]->IsDestroyed());
      EXPECT_FALSE(before[static_cast<size_t>(c.removed)]->IsDestroyed());
    }
  }
}

TEST_F(HandTest, TheViewersChowRemovesExactlyItsOwnTwoTiles) {
  MahjongHandContainer& me = Seat(0);
  me.SendMahjong(13, MjState::Stand, kThirteen);
  me.AddMahjongAction(3, ActionType::Chi, Cards({111, 121, 131}), 0, 3, false);  // 131 claimed? no: all three held
  EXPECT_EQ(me.HandMahjognCount(), 10);
  // Matching is by exact id, not by face: 162 is not held, so only 141 and 151 leave and the
  // viewer's own 161 stays, as the 六万 below shows.
  me.AddMahjongAction(4, ActionType::Chi, Cards({141, 151, 162}), 0, 3, false);  // 162 is the claimed one
  EXPECT_EQ(me.HandMahjognCount(), 8);
  EXPECT_EQ(Names(me.Mahjongs()), "六万 七万 八万 九万 一筒 二筒 三筒 四筒");
  ExpectXs(Xs(me.Mahjongs()), -0.112f, 0.028f, 8, 0.084f);
}

TEST_F(HandTest, ASelfDrawnWinTakesTheTileAndAWinOnADiscardTakesNone) {
  MahjongHandContainer& seat = Seat(1);
  seat.SendMahjong(13, MjState::Stand, std::nullopt);
  seat.AddAMahjong(Card(0), MjState::Stand, false);
  // The drawn tile has id 0, so it cannot be matched with 253; the true flag for a self-drawn win
  // is what takes it out, bringing 14 back to 13.
  seat.AddHuMahjong(Card(253), true);
  EXPECT_EQ(seat.HandMahjognCount(), 13);  // the drawn (hidden) tile went
  EXPECT_EQ(seat.LastGetMahjong(), nullptr);
  seat.AddHuMahjong(Card(254), false);
  EXPECT_EQ(seat.HandMahjognCount(), 13);
  EXPECT_EQ(seat.GetHuArea()->HuList().size(), 2u);
}

TEST_F(HandTest, TheRevealTurnsOtherHandsFaceUpAndDropsSurplusTiles) {
  MahjongHandContainer& seat = Seat(1);
  seat.SendMahjong(15, MjState::Stand, std::nullopt);
  // Fifteen tiles stand against thirteen ids, so two are dropped with a warning for each, and the
  // remaining ones take the ids in sorted order.
  seat.ShowHandMahjongs(Cards({241, 111, 231, 121, 131, 141, 151, 161, 171, 181, 191, 211, 221}), true);
  EXPECT_EQ(log.Count(LogLevel::Warning, "手牌数量出错！"), 2u);
  EXPECT_EQ(seat.HandMahjognCount(), 13);
  EXPECT_EQ(Names(seat.Mahjongs()), "一万 二万 三万 四万 五万 六万 七万 八万 九万 一筒 二筒 三筒 四筒");
  EXPECT_EQ(AudioMixer::Count("CardAction"), 13);
  // The reveal moves the tiles out along z and back: 0.015 at 0.2 s, 0 again by 0.51 s.
  runtime.Step(0.2);
  EXPECT_NEAR(seat.Mahjongs()[0]->gameObject()->LocalPosition().z, 0.015f, 1e-5);
  runtime.Step(0.31);
  EXPECT_NEAR(seat.Mahjongs()[0]->gameObject()->LocalPosition().z, 0, 1e-5);
  EXPECT_EQ(seat.Mahjongs()[0]->CurrentViewState(), MjState::Front);
  // Once per round.
  seat.ShowHandMahjongs(Cards({111}), true);
  EXPECT_EQ(seat.HandMahjognCount(), 13);
  // Clearing resets HasShowed, without which the next round's reveal would be ignored like the
  // second call above.
  seat.ClearHandContainer();
  EXPECT_FALSE(seat.HasShowed);
}

TEST_F(HandTest, TheViewersRevealLaysTheHandOpenInTheShowArea) {
  MahjongHandContainer& me = Seat(0);
  me.SendMahjong(13, MjState::Stand, kThirteen);
  // The show area is filled from the ids passed, not from the thirteen held: three tiles are shown
  // and the whole hand is emptied.
  me.ShowHandMahjongs(Cards({241, 111, 231}), false);
  EXPECT_EQ(me.HandMahjognCount(), 0);
  EXPECT_EQ(Names(me.ShowList()), "一万 三筒 四筒");
  ExpectXs(Xs(me.ShowList()), -0.042f, 0.028f, 3, 0.014f);
  for (MahjongView* v : me.ShowList()) EXPECT_EQ(v->CurrentViewState(), MjState::Front);
  EXPECT_EQ(AudioMixer::Count("CardAction"), 0);  // without animation
}

class SnapshotHandTest : public HandTest {
 protected:
  // The state goes into the root store first because the rebuild depends on it: at 40 the hand is
  // laid open, at the default 30 it stays standing.
  void Rebuild(int seat, const std::string& player, int state = 30) {
    Store::Root()->Set("board.state", state);
    Seat(seat).UpdateHandContainer(ParseJson(player).Object(), seat, false);
  }
};

TEST_F(SnapshotHandTest, ADrawnTileInTheSnapshotIsSetApart) {
  Rebuild(0, R"({"cards": [241, 111, 112, 121], "drawns": [112], "discards": [311, 313],
                 "melds": [{"id": 1, "type": 201, "cards": [411, 412, 413], "originIndex": 2},
                           {"id": 2, "type": 401, "card": 314, "cards": [314], "originIndex": 1}]})");
  MahjongHandContainer& me = Seat(0);
  EXPECT_EQ(me.State(), HandState::BeforeOutcard);
  EXPECT_EQ(me.LastGetMahjong()->Code(), 112);
  EXPECT_EQ(Names(me.Mahjongs()).size() > 0, true);
  EXPECT_EQ(me.HandMahjognCount(), 4);
  // Four cards less the drawn one leave three in the row: it starts at -1.5 x 0.028 = -0.042, and
  // the drawn tile stands at 3.4 pitches from there, 0.0532.
  EXPECT_NEAR(me.LastGetMahjong()->gameObject()->LocalPosition().x, -0.042f + 3.4f * 0.028f, 1e-4);
  EXPECT_EQ(me.GetOutArea()->OutList().size(), 2u);
  // The two melds are split by type: 201 goes to the action area, 401 to the win area.
  EXPECT_EQ(me.GetActionArea()->Containers().size(), 1u);
  ASSERT_EQ(me.GetHuArea()->HuList().size(), 1u);
  EXPECT_EQ(me.GetHuArea()->HuList()[0]->Code(), 314);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(SnapshotHandTest, AnEmptyOrUnlistedDrawnTileLeavesExactlyTheSnapshotsTiles) {
  struct Case {
    const char* player;
    const char* warning;
  };
  // In neither case is a tile set apart or added. Both rebuild the same seat, so three tiles after
  // the second also show that a rebuild replaces the former hand.
  const Case cases[] = {{R"({"cards": [111, 121, 131], "drawns": []})", "an empty \"drawns\""},
                        {R"({"cards": [111, 121, 131], "drawns": [141]})", "is not among \"cards\""}};
  for (const Case& c : cases) {
    Rebuild(2, c.player);
    EXPECT_EQ(Names(Seat(2).Mahjongs()), "一万 二万 三万") << c.player;
    EXPECT_EQ(Seat(2).LastGetMahjong(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, c.warning), 1u);
  }
}

TEST_F(SnapshotHandTest, AFinishedRoundLaysTheViewersHandOpenAndTheOthersFaceUp) {
  Rebuild(0, R"({"cards": [131, 111]})", 40);
  Rebuild(1, R"({"cards": [221, 211, 231]})", 40);
  EXPECT_EQ(Names(Seat(0).ShowList()), "一万 三万");
  EXPECT_EQ(Seat(0).HandMahjognCount(), 0);
  EXPECT_EQ(Names(Seat(1).Mahjongs()), "一筒 二筒 三筒");
  for (MahjongView* v : Seat(1).Mahjongs()) EXPECT_EQ(v->CurrentViewState(), MjState::Front);
  EXPECT_EQ(AudioMixer::PlayedNames(), "");
  // Broken ids are left out with one warning naming the list; the rest is rebuilt.
  Rebuild(3, R"({"cards": [111, 999, "x", 121]})");
  EXPECT_EQ(Seat(3).HandMahjognCount(), 2);
  EXPECT_EQ(log.Count(LogLevel::Warning, "board.players[3].cards: a tile id that names no tile is skipped: 999, \"x\""), 1u);
}

TEST_F(HandTest, ARaisedTileKeepsItsHeightAndTheDumpShowsTheMarks) {
  MahjongHandContainer& me = Seat(0);
  me.SendMahjong(3, MjState::Stand, Cards({111, 121, 131}));
  // Raising the tile selects its id, which marks the discards of that face.
  Seat(1).GetOutArea()->AddMahjong(Card(122));
  engine::GameObject* raised = me.Mahjongs()[1]->gameObject();
  raised->GetComponent<SelectCard>()->SetIsSelect(true);
  EXPECT_EQ(SelectCard::SelectCode(), 121);
  raised->SetLocalPosition({0, 0.01f, 0});
  // Without animation only x is laid out anew (-0.042 + 0.028 = -0.014) and the raised height is
  // kept.
  me.RepositionMahjong(false, true);
  ExpectAt(raised->LocalPosition(), {-0.014f, 0.01f, 0});
  const std::string dump = Dump();
  // The dump gives positions in thousandths, so 0.01 reads as 10; ^ marks the raised tile and * a
  // discard with the selected face, here 122 for the selected 121.
  EXPECT_NE(dump.find("seat 0 (me) hand 3 after discard: 一万S@-42,0,0 二万S^@-14,10,0 三万S@14,0,0"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("seat 1 discards: 二万F*@42,0,-20"), std::string::npos) << dump;  // the default 2 x 4 grid
  // An animated re-layout lowers it.
  me.RepositionMahjong(true, true);
  runtime.Step(0.61);
  EXPECT_FALSE(raised->GetComponent<SelectCard>()->IsSelect());
}

TEST_F(HandTest, TheSortAfterTheDealTipsTheRowOver) {
  MahjongHandContainer& me = Seat(0);
  me.SendMahjong(3, MjState::Stand, Cards({241, 111, 131}));
  me.SordMahjongsViewOnSend(true);
  EXPECT_EQ(AudioMixer::PlayedNames(), "CardAction");
  // It is the hand area that turns, not the single tiles: at 0.2 s it lies at 90 degrees with the
  // list already sorted, and by 0.61 s it is back at 20.
  runtime.Step(0.2);
  ExpectRotation(me.HandArea->LocalRotation(), {90, 180, 0});
  EXPECT_EQ(Names(me.Mahjongs()), "一万 三万 四筒");
  runtime.Step(0.3);
  runtime.Step(0.11);
  ExpectRotation(me.HandArea->LocalRotation(), {20, 180, 0});
}

}  // namespace
}  // namespace qemo::mahjong::test
