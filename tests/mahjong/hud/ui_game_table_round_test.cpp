// One private room from seating to a double win, driven through the board against a fake
// game server, with the display and the 3D table side by side in one screen dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "board/board_keys.h"
#include "engine/audio/audio_mixer.h"
#include "engine/widgets/dump_tree.h"
#include "mahjong/hud/hud_fixture.h"
#include "mahjong/hud/ui_mahjong_desition_button.h"
#include "mahjong/table/game_table_data.h"

namespace qemo::mahjong::test {
namespace {

class TableRoundTest : public HudTest {
 protected:
  std::string Effects(int seat) const {
    std::string text;
    for (engine::GameObject* e : Find(SeatPath(seat) + "/Effects")->Children()) {
      if (e->ActiveSelf()) text += (text.empty() ? "" : " ") + e->Name();
    }
    return text;
  }
};

TEST_F(TableRoundTest, FromSeatingToADoubleWin) {
  // Seating: the viewer alone, then the others arrive in the waiting panel.
  Update(std::string(R"({"init": true, "id": "845123", )") + Counts(next, next - 1) +
         R"(, "seats": [{"id": 1, "uid": 0}, {"id": 2, "uid": 0}, {"id": 3, "uid": 9, "nickname": "me"}, {"id": 4, "uid": 0}], )" +
         COMMONS + ", " + PRIVATE_CONFIG + R"(, "controls": {"playingState": 10})" + "}");
  ++next;
  ASSERT_NO_FATAL_FAILURE(Build());
  DirectorArrives();
  EXPECT_TRUE(Shown("GameRoot/Buttons/Invite"));
  Later(R"("seats": [{"id": 1, "uid": 7, "nickname": "east"}, {"id": 2, "uid": 3, "nickname": "north"},
                     {"id": 4, "uid": 5, "nickname": "south"}],
           "players": [{"uid": 9, "ready": true}, {"uid": 5, "ready": true}])");
  EXPECT_FALSE(Shown("GameRoot/Buttons/Ready"));
  EXPECT_TRUE(Shown("WaitingPanel/Seat1/Ready"));
  EXPECT_FALSE(Shown("GameRoot/Buttons/Invite"));
  EXPECT_EQ(Text("WaitingPanel/Seat1/Box/Name"), "south");
  EXPECT_EQ(Text("WaitingPanel/Distance12"), "距离未知");
  EXPECT_EQ(Text("GameRoot/Header/RoomID"), "房间号：845123");

  // The deal: the panel goes, the seats come, the director finishes its animation.
  Update(std::string(R"({"init": true, "id": "845123", )") + Counts(next, next - 1) +
         R"(, "seats": [{"id": 1, "uid": 7}, {"id": 2, "uid": 3}, {"id": 3, "uid": 9}, {"id": 4, "uid": 5}], )" + COMMONS +
         ", " + PRIVATE_CONFIG + R"(, "controls": {"playingState": 20, "cardsLeft": 83},
            "players": [{"uid": 9, "cards": [121, 131, 141, 151, 161, 171, 181, 191, 211, 221, 231, 251, 252]}])" + "}");
  ++next;
  Run(1.25);
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(Shown(SeatPath(i) + "/Info")) << i;
  Later(R"("controls": {"playingState": 30, "turn": 1, "playingTimeLeft": 10, "cardsLeft": 83, "playingUid": 5})");
  Director(GameTableData::ON_SET_PLAYER_INFO);
  Director(GameTableData::ON_SEND_CARDS_FINISHED);
  EXPECT_EQ(Text("GameRoot/Header/Round"), "1/8");
  EXPECT_TRUE(Shown("GameRoot/Signal/Lit3"));
  EXPECT_EQ(Text("GameRoot/Header/Countdown"), "10");

  // South discards; the viewer may pung, and answers once.
  Later(R"("players": [{"uid": 5, "lastCards": [253]}], "controls": {"playingState": 30, "turn": 2, "playingUid": 0},
           "decisions": [{"uid": 9, "id": 3, "type": 201, "cards": [251, 252, 253]}])");
  auto* pung = Find("GameRoot/ActionBoard/Buttons/Peng")->GetComponent<UIMahjongDesitionButton>();
  pung->OnClick();
  pung->OnClick();
  EXPECT_EQ(Declared(), std::vector<std::string>{R"({"id":3,"turn":2})"});
  Run(0.25);
  Later(R"("players": [{"uid": 9, "fixedCardGroups": [{"id": 3, "type": 201, "card": 253, "cards": [251, 252, 253], "senderUid": 5}]}],
           "controls": {"playingState": 30, "turn": 3, "playingTimeLeft": 10, "playingUid": 9})");
  EXPECT_EQ(Effects(0), "Peng");
  EXPECT_FALSE(Shown("GameRoot/ActionBoard/Buttons"));

  // The viewer discards; east discards a 5 of characters, and two players win on it.
  Store::Root()->Do(BoardKeys::DISCARD, ParseJson(R"({"cards": [211]})"));
  Run(0.25);
  Later(R"("players": [{"uid": 9, "lastCards": [211]}], "controls": {"playingState": 30, "turn": 4, "playingUid": 7})");
  Later(R"("players": [{"uid": 7, "lastCards": [152]}], "controls": {"playingState": 30, "turn": 5, "playingUid": 0})");
  Later(R"("players": [{"uid": 9, "fixedCardGroups": [{"id": 8, "type": 401, "card": 152, "cards": [152], "types": [], "senderUid": 7}]},
                       {"uid": 3, "fixedCardGroups": [{"id": 9, "type": 401, "card": 152, "cards": [152], "types": [503], "senderUid": 7}]}],
           "controls": {"playingState": 40})");
  Run(0.25);
  EXPECT_EQ(Effects(0), "Peng Hu");
  EXPECT_EQ(Effects(3), "QiangGangHu");
  EXPECT_EQ(Effects(2), "YPDX");

  // The screen: the display's texts over the 3D table's objects.
  const std::string dump = engine::DumpTree();
  for (const char* part : {"房间号：845123", "1/8", "MahjongTableHud", "Seat0", "Groove"}) {
    EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
  }
  EXPECT_TRUE(Warnings().empty()) << Warnings().front();
  if (std::getenv("QEMO_SHOW_DUMP")) std::cout << dump;
}

}  // namespace
}  // namespace qemo::mahjong::test
