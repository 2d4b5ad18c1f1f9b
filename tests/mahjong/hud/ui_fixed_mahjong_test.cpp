// Meld rows of the round result: every server code to its kind and layout, the claimed
// tile face down in the slot pointing at the seat it came from, and added kongs.
#include "mahjong/hud/ui_fixed_mahjong.h"

#include <gtest/gtest.h>

#include <string>

#include "mahjong/hud/result_fixture.h"
#include "mahjong/hud/ui_player_result_board.h"
#include "mahjong/hud/ui_result_window.h"
#include "ui/windows/helpers/game_helper.h"

namespace qemo::mahjong::test {
namespace {

using Kind = UIFixedMahjong::ActionType;

// Builds meld rows from JSON and compares each with a short text of its four slots. SetUp opens
// the result window and takes the first player's board, whose container and row template Row uses
// to create a fresh row for the given seat. Slots then reads the row back through the fixture's
// Tile, so a check covers both the kind chosen and what is displayed. The seat passed to Row
// matters as much as the meld, since the two together decide which tile lies face down.
class UIFixedMahjongTest : public ResultTest {
 protected:
  void SetUp() override {
    window = Open<UIResultWindow>("ResultWindow");
    ASSERT_NE(window, nullptr);
    board = window->Players[0].Get();
    ASSERT_NE(board, nullptr);
  }
  UIFixedMahjong* Row(const std::string& meld, int seat) {
    // Rows pile up under the same container during a test, so each check reads the row returned
    // here and not the container's children.
    UIFixedMahjong* row = GameHelper::CreateChild(board->MahjongContainer->gameObject(), board->FixedMahjongTemplate.Get());
    EXPECT_NE(row, nullptr);
    // EXPECT_NE does not stop the helper, so a null row is skipped here and handed back to the
    // caller.
    if (row) row->SetData(ParseJsonObject(meld), seat);
    return row;
  }
  static std::string Slots(const UIFixedMahjong* row) {
    std::string text;
    for (const auto& slot : row->Mahjong) text += (text.empty() ? "" : " ") + Tile(slot.Get());
    return text;
  }

  UIResultWindow* window = nullptr;
  UIPlayerResultBoard* board = nullptr;
};

// A plain TEST under its own suite name, since it needs no window and GoogleTest does not let TEST
// and TEST_F share a suite.
TEST(UIFixedMahjongVic, TheClaimedSlotPointsAtTheSeatTheTileCameFrom) {
  struct Case {
    int seat, origin, vic;
  };
  // The expected values equal seat minus origin, wrapped into 0 to 3: seat 0 from 1 gives -1, so
  // 3. Zero means the player's own tile. The last case has an origin past the four seats, and 0 -
  // 5 = -5 still wraps to 3.
  const Case cases[] = {{0, 0, 0}, {0, 1, 3}, {0, 2, 2}, {0, 3, 1}, {1, 2, 3}, {1, 0, 1}, {3, 0, 3},
                        {3, 1, 2}, {2, 2, 0}, {2, 1, 1}, {1, 1, 0}, {0, 5, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(UIFixedMahjong::ComputerVic(c.seat, c.origin), c.vic) << c.seat << " from " << c.origin;
  }
}

TEST_F(UIFixedMahjongTest, EveryCodeHasItsKindAndLayout) {
  struct Case {
    const char* what;
    int type;
    const char* cards;
    // The single tile the meld is about. In the win cases it is the one shown, whatever the cards
    // hold.
    int card;
    int seat, origin;
    Kind kind;
    const char* slots;
  };
  // A face is the tile id without its last digit, so 151, 152 and 153 all read 15. A claimed tile
  // is face down in slot vic - 1 counted from zero: seat 0 from 1 has vic 3, giving "15 15 B".
  // Concealed kongs ignore the origin and show only the fourth tile, and a robbed kong shows three
  // of its four. Codes that fit no other kind, such as 300, 399 or 900, are laid out as chows.
  const Case cases[] = {
      {"chow from the left", 101, "[111, 121, 131]", 111, 1, 0, Kind::Chi, "B 12 13 -"},
      {"pung from the next seat", 201, "[151, 152, 153]", 153, 0, 1, Kind::Peng, "15 15 B -"},
      {"pung from across", 299, "[151, 152, 153]", 153, 0, 2, Kind::Peng, "15 B 15 -"},
      {"pung from the previous seat", 250, "[151, 152, 153]", 153, 0, 3, Kind::Peng, "B 15 15 -"},
      {"pung past the last seat", 201, "[151, 152, 153]", 153, 3, 0, Kind::Peng, "15 15 B -"},
      {"own pung", 201, "[151, 152, 153]", 153, 2, 2, Kind::Peng, "15 15 15 -"},
      {"concealed kong", 301, "[411, 412, 413, 414]", 414, 0, 0, Kind::AnGang, "B B B 41"},
      {"concealed kong with another origin", 301, "[411, 412, 413, 414]", 414, 0, 2, Kind::AnGang, "B B B 41"},
      {"exposed kong", 302, "[211, 212, 213, 214]", 214, 0, 1, Kind::Gang, "21 21 B 21"},
      {"added kong alone", 303, "[211, 212, 213, 214]", 214, 0, 0, Kind::PengGang, "21 21 21 21"},
      {"win without cards", 401, "[]", 355, 0, 2, Kind::Hu, "35 - - -"},
      {"win with cards", 499, "[111, 112]", 161, 1, 1, Kind::Hu, "16 - - -"},
      {"robbed kong from another seat", 801, "[311, 312, 313, 314]", 314, 0, 1, Kind::QiangGang, "31 31 B -"},
      {"robbed kong of the owner", 899, "[311, 312, 313, 314]", 314, 1, 1, Kind::QiangGang, "31 31 31 -"},
      {"300 as a chow", 300, "[111, 121, 131]", 111, 0, 0, Kind::Chi, "11 12 13 -"},
      {"304 as a chow", 304, "[111, 121, 131]", 111, 0, 0, Kind::Chi, "11 12 13 -"},
      {"399 as a chow", 399, "[111, 121, 131]", 111, 0, 0, Kind::Chi, "11 12 13 -"},
      {"500 as a chow", 500, "[111, 121, 131]", 111, 0, 3, Kind::Chi, "B 12 13 -"},
      {"799 as a chow", 799, "[111, 121, 131]", 111, 0, 0, Kind::Chi, "11 12 13 -"},
      {"99 as a chow", 99, "[111, 121]", 111, 0, 0, Kind::Chi, "11 12 - -"},
      {"900 as a chow", 900, "[111, 121, 131, 141]", 111, 0, 0, Kind::Chi, "11 12 13 14"},
      {"no cards", 201, "[]", 111, 0, 1, Kind::Peng, "- - - -"},
  };
  for (const Case& c : cases) {
    const std::string meld = R"({"type": )" + std::to_string(c.type) + R"(, "cards": )" + c.cards +
                             R"(, "card": )" + std::to_string(c.card) + R"(, "originIndex": )" +
                             std::to_string(c.origin) + "}";
    UIFixedMahjong* row = Row(meld, c.seat);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetType(), c.kind) << c.what;
    EXPECT_EQ(Slots(row), c.slots) << c.what;
  }
}

TEST_F(UIFixedMahjongTest, AMeldWithoutCardsOrAnUnknownTileDoesNotBreakTheRow) {
  UIFixedMahjong* row = Row(R"({"type": 201})", 0);
  EXPECT_EQ(Slots(row), "- - - -");
  // A tile id that names no tile is not shown: the row holds the others.
  row = Row(R"({"type": 201, "cards": [151, 951, 153], "originIndex": 0})", 0);
  // The tiles close up over the dropped id, so 153 moves into the second slot and the gap falls at
  // the end.
  EXPECT_EQ(Slots(row), "15 15 - -");
  ASSERT_EQ(row->GetCards().size(), 2u);
  EXPECT_EQ(row->GetCards()[1].Id(), 153);
}

TEST_F(UIFixedMahjongTest, OnlyAPungBecomesAnAddedKong) {
  UIFixedMahjong* pung = Row(R"({"type": 201, "cards": [151, 152, 153], "card": 153, "originIndex": 1})", 0);
  // The fourth tile joins the row without disturbing the claimed one: the slot that was face down
  // for origin 1 stays so.
  pung->SetPengGang(154);
  EXPECT_EQ(pung->GetType(), Kind::PengGang);
  EXPECT_EQ(Slots(pung), "15 15 B 15");
  // Tile 164 would read 16, so an unchanged row shows that the second call was ignored.
  pung->SetPengGang(164);  // already an added kong
  EXPECT_EQ(Slots(pung), "15 15 B 15");

  // A chow, an exposed kong and a win: for each, both the kind and the slots must survive the
  // call.
  for (const char* meld : {R"({"type": 101, "cards": [111, 121, 131], "card": 111, "originIndex": 0})",
                           R"({"type": 302, "cards": [211, 212, 213, 214], "card": 214, "originIndex": 0})",
                           R"({"type": 401, "card": 214, "originIndex": 0})"}) {
    UIFixedMahjong* row = Row(meld, 0);
    const Kind kind = row->GetType();
    const std::string before = Slots(row);
    row->SetPengGang(154);
    EXPECT_EQ(row->GetType(), kind) << meld;
    EXPECT_EQ(Slots(row), before) << meld;
  }
}

}  // namespace
}  // namespace qemo::mahjong::test
