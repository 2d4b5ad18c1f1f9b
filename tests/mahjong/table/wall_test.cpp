#include "table_fixture.h"

namespace qemo::mahjong::test {
namespace {

using WallTest = TableTest;

// The places a segment has lost, in the order given by comparing before and after.
std::vector<int> Taken(const MahjongGrid& grid, const std::vector<bool>& before) {
  std::vector<int> taken;
  for (int k = 0; k < grid.MahjongsCount; ++k) {
    if (before[static_cast<size_t>(k)] && !grid.IsStanding(k)) taken.push_back(k);
  }
  return taken;
}

std::vector<bool> Standing(const MahjongGrid& grid) {
  std::vector<bool> s;
  for (int k = 0; k < grid.MahjongsCount; ++k) s.push_back(grid.IsStanding(k));
  return s;
}

TEST_F(WallTest, SegmentLengthsFollowTheTotal) {
  struct Case {
    int total;
    std::array<int, 4> lengths;
  };
  const Case cases[] = {{136, {34, 34, 34, 34}}, {108, {28, 26, 28, 26}}, {116, {30, 28, 30, 28}}, {112, {28, 28, 28, 28}}};
  for (const Case& c : cases) {
    Store::Root()->Set("board.total", c.total);
    View().InitMahjongGrids();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Grid(i).MahjongsCount, c.lengths[static_cast<size_t>(i)]) << c.total;
  }
}

// A total from the wire sizes the wall only within the decks there are: beyond them one
// warning, and the wall of the regional deck, also when the wall is built again.
TEST_F(WallTest, ATotalOutsideTheDecksSizesTheWallForTheRegionalDeckWithOneWarning) {
  struct Case {
    int total;
    std::array<int, 4> lengths;
    size_t warnings;
  };
  const Case cases[] = {{169, {34, 34, 34, 34}, 1},       {0, {34, 34, 34, 34}, 1},          {-8, {34, 34, 34, 34}, 1},
                        {100000000, {34, 34, 34, 34}, 1}, {2147483647, {34, 34, 34, 34}, 1}, {168, {42, 42, 42, 42}, 0},
                        {1, {0, 0, 0, 0}, 0}};
  // Before the board holds a table there is no total, and no wall.
  Store::Root()->Set("board.total", JsonValue());
  View().InitMahjongGrids();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Grid(i).MahjongsCount, 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "board.total"), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    log.Clear();
    Store::Root()->Set("board.total", c.total);
    View().InitMahjongGrids();
    View().UpdateMahjongWall(7, 0, 83, 0);
    View().InitMahjongGrids();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Grid(i).MahjongsCount, c.lengths[static_cast<size_t>(i)]);
    EXPECT_EQ(log.Count(LogLevel::Warning, "board.total"), c.warnings);
    if (c.warnings) {
      EXPECT_EQ(log.Count(LogLevel::Warning, "board.total (the commons' \"maxCards\") " + std::to_string(c.total) +
                                                 " lies outside 1 to 168; the wall is sized for 136 tiles"),
                1u);
      // The deal took 136 - 83 tiles from the wall of 136.
      EXPECT_EQ(View().GridRemain(), 83);
    }
  }
}

TEST_F(WallTest, ColumnsAndTheLayoutOfASegment) {
  struct Case {
    int count;
    int columns;
    float offsetX;
  };
  for (const Case& c : {Case{34, 17, 0.224f}, Case{26, 13, 0.168f}, Case{27, 14, 0.182f}}) {
    MahjongGrid& grid = Grid(0);
    grid.SetMahjongWallCount(c.count);
    grid.SetMahjongsActive(true);
    EXPECT_EQ(grid.WidthCount(), c.columns);
    EXPECT_FLOAT_EQ(grid.OffsetX(), c.offsetX);
    grid.Reposition();
    const auto tiles = grid.GetChildList(false);
    ASSERT_EQ(tiles.size(), static_cast<size_t>(c.count));
    ExpectAt(tiles[0]->LocalPosition(), {c.offsetX, 0, 0});
    ExpectAt(tiles[1]->LocalPosition(), {c.offsetX, 0.02f, 0});
    ExpectAt(tiles.back()->LocalPosition(), {-c.offsetX, (c.count - 1) % 2 * 0.02f, 0});
  }
  MahjongGrid& mirrored = Grid(1);
  mirrored.Mirror = true;
  mirrored.SetMahjongWallCount(34);
  mirrored.SetMahjongsActive(true);
  mirrored.Reposition();
  ExpectAt(mirrored.GetChildList(false)[0]->LocalPosition(), {-0.224f, 0, 0});
  ExpectAt(mirrored.GetChildList(false)[33]->LocalPosition(), {0.224f, 0.02f, 0});
}

TEST_F(WallTest, HeadTakesFromBelowTheSkipAndTailWalksUpperThenLower) {
  MahjongGrid& grid = Grid(0);
  grid.InitGrid(34);
  grid.SetMahjongsActive(true);
  auto before = Standing(grid);
  EXPECT_EQ(grid.CatchMahjong(3, 14), 0);
  EXPECT_EQ(Taken(grid, before), (std::vector<int>{17, 18, 19}));
  EXPECT_EQ(grid.CatchMahjong(0, 14), 0);
  EXPECT_EQ(grid.CatchMahjong(-2, 14), -2);

  grid.SetMahjongsActive(true);
  grid.TailIndex = 21;
  before = Standing(grid);
  EXPECT_EQ(grid.CatchMahjongFromTail(2), 0);
  EXPECT_EQ(Taken(grid, before), (std::vector<int>{20, 21}));
  EXPECT_EQ(grid.TailIndex, 23);
  // The head, bounded by the break, takes the highest standing place below 20.
  before = Standing(grid);
  EXPECT_EQ(grid.CatchMahjong(1, 14), 0);
  EXPECT_EQ(Taken(grid, before), (std::vector<int>{19}));
  // The tail runs out at the pool's end: 12 more standing above 21, then none.
  EXPECT_EQ(grid.CatchMahjongFromTail(20), 8);
  // A segment with two tiles left gives both and owes three.
  grid.SetMahjongsActive(false);
  grid.GetChildList(true)[4]->SetActive(true);
  grid.GetChildList(true)[9]->SetActive(true);
  EXPECT_EQ(grid.CatchMahjong(5, 0), 3);
  EXPECT_EQ(grid.StandingCount(), 0);
  // After ResetGrid the tail starts at the first column's upper tile, passing taken places.
  grid.SetMahjongsActive(true);
  grid.GetChildList(true)[0]->SetActive(false);
  grid.ResetGrid();
  before = Standing(grid);
  EXPECT_EQ(grid.CatchMahjongFromTail(3), 0);
  EXPECT_EQ(Taken(grid, before), (std::vector<int>{1, 2, 3}));
}

TEST_F(WallTest, TheBreakSegmentByDiceAndBanker) {
  struct Case {
    int dice;
    int banker;
    int segment;
  };
  const Case cases[] = {{7, 0, 2}, {6, 3, 0}, {4, 1, 0}, {2, 0, 1}, {10, 2, 3}, {12, 0, 3}, {3, 1, 3}, {11, 3, 1},
                        {1, 0, -1}, {13, 2, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(MahjongTableView::ComputerStartMahjong(c.dice, c.banker), c.segment) << c.dice << " " << c.banker;
  }
  // Out of range: the setters make it segment 3, with the skip still twice the sum.
  View().InitMahjongGrids();
  View().UpdateMahjongWall(13, 2, 136, 0);
  EXPECT_EQ(View().CurrentCatchIndex(), 3);
  EXPECT_EQ(View().CatchMahjongSkip(), 26);
}

TEST_F(WallTest, HeadAndTailOrderAroundTheBreak) {
  // Banker 0, dice 7: break in segment 2; the head from 19 down, the tail 21, 20, 23, 22 ...
  View().InitMahjongGrids();
  View().UpdateMahjongWall(7, 0, 136, 0);
  EXPECT_EQ(View().CurrentCatchIndex(), 2);
  EXPECT_EQ(View().TailCatchIndex(), 2);
  EXPECT_EQ(Grid(2).TailIndex, 21);
  std::vector<std::string> order;
  auto record = [&](bool isTail, int n) {
    for (int i = 0; i < n; ++i) {
      std::array<std::vector<bool>, 4> before;
      for (int s = 0; s < 4; ++s) before[static_cast<size_t>(s)] = Standing(Grid(s));
      View().AddMahjongs(1, Card(0), isTail);
      for (int s = 0; s < 4; ++s) {
        for (int k : Taken(Grid(s), before[static_cast<size_t>(s)])) order.push_back(std::to_string(s) + ":" + std::to_string(k));
      }
    }
  };
  record(false, 3);
  record(true, 16);
  record(false, 1);
  const std::vector<std::string> expected = {"2:19", "2:18", "2:17", "2:21", "2:20", "2:23", "2:22", "2:25", "2:24",
                                             "2:27", "2:26", "2:29", "2:28", "2:31", "2:30", "2:33", "2:32",
                                             "3:1",  "3:0",  "2:16"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(View().TailCatchIndex(), 3);
}

TEST_F(WallTest, TheFirstHeadAndTailTakesByDiceAndBanker) {
  struct Case {
    int dice;
    int banker;
    int segment;
  };
  const Case cases[] = {{2, 0, 1}, {5, 1, 3}, {8, 2, 1}, {11, 3, 1}, {12, 1, 0}, {6, 2, 3}};
  for (const Case& c : cases) {
    View().ResetTable();
    View().InitMahjongGrids();
    View().UpdateMahjongWall(c.dice, c.banker, 136, 0);
    MahjongGrid& grid = Grid(c.segment);
    const int top = 34 - 2 * c.dice;  // the first place above the break
    View().AddMahjongs(1, Card(0), false);
    EXPECT_FALSE(grid.IsStanding(top - 1)) << c.dice << " " << c.banker;
    EXPECT_TRUE(grid.IsStanding(top - 2));
    View().AddMahjongs(1, Card(0), true);
    View().AddMahjongs(1, Card(0), true);
    EXPECT_FALSE(grid.IsStanding(top + 1));  // the upper tile first
    EXPECT_FALSE(grid.IsStanding(top));
    EXPECT_TRUE(grid.IsStanding(top + 3));
    EXPECT_EQ(View().GridRemain(), 133);
  }
}

TEST_F(WallTest, DiceTwoBreaksTheNextSeatsWallFiveBelowItsTop) {
  View().InitMahjongGrids();
  View().UpdateMahjongWall(2, 0, 135, 0);
  EXPECT_EQ(View().CurrentCatchIndex(), 1);
  EXPECT_FALSE(Grid(1).IsStanding(29));  // MahjongsCount - 5: the one tile the deal took
  EXPECT_TRUE(Grid(1).IsStanding(28));
  EXPECT_TRUE(Grid(1).IsStanding(30));
  EXPECT_EQ(Grid(1).TailIndex, 31);
}

TEST_F(WallTest, ASnapshotWithMoreTailsThanTheBreakHoldsRunsIntoTheNextSegment) {
  // dice 3 at banker 1: break in segment 3, 6 places above it; 8 replacement draws.
  View().InitMahjongGrids();
  View().UpdateMahjongWall(3, 1, 100, 8);
  EXPECT_EQ(View().TailCatchIndex(), 0);
  EXPECT_EQ(Grid(3).StandingCount(), 34 - 6 - 28);  // the head took 28 below the break
  EXPECT_FALSE(Grid(0).IsStanding(1));
  EXPECT_FALSE(Grid(0).IsStanding(0));
  EXPECT_TRUE(Grid(0).IsStanding(3));
  EXPECT_EQ(View().GridRemain(), 100);
  // The head still starts just below the break: its next take is place 27 of segment 3.
  EXPECT_TRUE(Grid(3).IsStanding(27) == false);
  EXPECT_EQ(View().CurrentCatchIndex(), 3);
}

TEST_F(WallTest, TheWholeWallStandsWhenLeftIsTheTotal) {
  View().InitMahjongGrids();
  View().UpdateMahjongWall(9, 2, 140, 0);
  EXPECT_EQ(View().GridRemain(), 136);
}

TEST_F(WallTest, TheDropInAndTheGrooveAnimation) {
  View().ShowMahjongsWall(5, 0, 136);
  EXPECT_TRUE(View().IsPlaying);
  EXPECT_EQ(View().GridRemain(), 0);  // hidden until the groove has sunk
  runtime.Step(0.3);
  EXPECT_EQ(View().GridRemain(), 136);
  engine::GameObject* container = Grid(0).Container.Get();
  ExpectAt(container->LocalPosition(), {0, 0.05f, 0.01f});
  ExpectAt(View().Groove->LocalPosition(), {0, -0.059f, 0});
  runtime.Step(0.25);
  ExpectAt(container->LocalPosition(), {0, 0.025f, 0.01f});  // linear
  runtime.Step(0.25);
  ExpectAt(container->LocalPosition(), {0, 0, 0.01f});
  EXPECT_EQ(AudioMixer::PlayedNames(), "CardAppear");
  runtime.Step(0.2);
  EXPECT_EQ(AudioMixer::PlayedNames(), "CardAppear CardRise");
  EXPECT_FALSE(View().CompleteShowMjWall());
  runtime.Step(0.3);
  EXPECT_TRUE(View().CompleteShowMjWall());
  ExpectAt(View().Groove->LocalPosition(), {0, 0, 0});
  EXPECT_TRUE(View().IsPlaying);  // until the deal
  // A second wall show while one runs is ignored.
  View().ShowMahjongsWall(5, 0, 136);
  View().ShowMahjongsWall(5, 0, 136);
  EXPECT_EQ(AudioMixer::Count("CardAppear"), 2);
}

}  // namespace
}  // namespace qemo::mahjong::test
