// The display's life cycle, room header, countdown and buttons, driven through the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_keys.h"
#include "core/data_util.h"
#include "engine/audio/audio_mixer.h"
#include "engine/widgets/box_collider.h"
#include "mahjong/hud/hud_fixture.h"
#include "mahjong/table/game_table_data.h"
#include "ui/windows/helpers/background_music.h"

namespace qemo::mahjong::test {
namespace {

using engine::AudioMixer;

class HeaderTest : public HudTest {};

TEST_F(HeaderTest, TheDisplayStaysHiddenUntilTheBoardIsInitiatedThenShowsTheHeader) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Seated(PRIVATE_CONFIG, R"("controls": {"playingState": 10, "cardsLeft": 136})");
  EXPECT_FALSE(Shown("GameRoot"));
  DirectorArrives();
  EXPECT_TRUE(Shown("GameRoot"));
  EXPECT_EQ(Text("GameRoot/Header/RoomID"), "房间号：r1");
  EXPECT_EQ(Text("GameRoot/Header/Remain"), "136");
  Director(GameTableData::ON_SET_PLAYER_INFO);
  EXPECT_EQ(Text("GameRoot/Header/Round"), "1/8");
  // The private room waits: ready button (not ready yet), waiting panel, other seats hidden.
  EXPECT_TRUE(Shown("GameRoot/Buttons/Ready"));
  EXPECT_TRUE(Shown("WaitingPanel"));
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(Shown(SeatPath(i) + "/Info")) << i;
  EXPECT_TRUE(Shown(SeatPath(0) + "/Info"));
  EXPECT_FALSE(Shown("GameRoot/Waiting"));  // the coin rooms' notice
  EXPECT_EQ(Text("GameRoot/Header/Clock").size(), 5u);
}

TEST_F(HeaderTest, TheTablePlaysItsGamesMusicOnceWhenItStarts) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Seated(PRIVATE_CONFIG, CONTROLS);
  DirectorArrives();
  // The mahjong table (scene id "qemo") plays the lobby's music, started once.
  EXPECT_EQ(AudioMixer::CurrentMusic(), BackgroundMusic::LOBBY_BGM);
  EXPECT_EQ(AudioMixer::Count(BackgroundMusic::LOBBY_BGM), 1);
}

TEST_F(HeaderTest, RoomHeadersByRoomType) {
  struct Case {
    const char* config;
    const char* header;
  };
  const std::vector<Case> cases = {
      {PRIVATE_CONFIG, "房间号：r1"},  // room r1
      {GOLD_CONFIG, "赚金场  10倍\n平胡可以接炮"},
      {R"("config": {"intData": [{"key": "roomType", "values": [2]}, {"key": "baseScore", "values": [5]}],
                     "objData": [{"key": "enables", "values": [{"intData": [{"key": "phjp", "values": [0]}]}]}]})",
       "赚金场  5倍\n平胡只能自摸"},
      {R"("config": {"intData": [{"key": "roomType", "values": [3]}]})", ""},
  };
  int room = 0;
  // The table store registers the display's paths once the board is applied, so the display
  // comes after each room's first message.
  for (const Case& c : cases) {
    Seated(c.config, CONTROLS, "", "r" + std::to_string(++room));
    ASSERT_NO_FATAL_FAILURE(Build());
    DirectorArrives();
    EXPECT_EQ(Text("GameRoot/Header/RoomID"), c.header) << c.config;
    runtime.Destroy(sceneRoot);
    runtime.Step(0.125);
  }
}

TEST_F(HeaderTest, TheCountdownWarnsOncePerTurnAndOnlyAfterTheDeal) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Seated(GOLD_CONFIG, CONTROLS);
  DirectorArrives();
  // Before the deal's end the label reads 0 and nothing sounds.
  Store::Root()->Set("board.countdown", 4.0);
  EXPECT_EQ(Text("GameRoot/Header/Countdown"), "0");
  Director(GameTableData::ON_SEND_CARDS_FINISHED);
  std::string labels;
  for (double v : {6.0, 5.4, 5.0, 4.8}) {
    Store::Root()->Set("board.countdown", v);
    labels += Text("GameRoot/Header/Countdown") + " ";
  }
  EXPECT_EQ(labels, "6 5 5 5 ");
  EXPECT_EQ(AudioMixer::Count(UIGameTable::WARNING_SOUND), 1);
  // The turn passes: the warning may sound again.
  Later(R"("controls": {"playingState": 30, "turn": 2, "playingTimeLeft": 12, "playingUid": 5})");
  Store::Root()->Set("board.countdown", 3.0);
  EXPECT_EQ(AudioMixer::Count(UIGameTable::WARNING_SOUND), 2);
  // In a replay the label reads 0.
  Store::Root()->Set("board.isReplay", true);
  Store::Root()->Set("board.countdown", 2.0);
  EXPECT_EQ(Text("GameRoot/Header/Countdown"), "0");
}

// The round's last message sets the table waiting before it stops the countdown, while the
// seat that made the last discard still counts as playing: no take-over then (the server has
// closed the room, and a refused action would send the player to the lobby before the result).
TEST_F(HeaderTest, TheRoundsEndTakesNothingOverInAGoldRoom) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Seated(GOLD_CONFIG, R"("controls": {"playingState": 30, "turn": 1, "playingTimeLeft": 12, "cardsLeft": 83, "playingUid": 9})");
  DirectorArrives();
  Director(GameTableData::ON_SEND_CARDS_FINISHED);
  Later(R"("players": [{"uid": 9, "lastCards": [111]}],
           "controls": {"playingState": 30, "turn": 2, "playingTimeLeft": 12, "cardsLeft": 83, "playingUid": 0})");
  ASSERT_TRUE(Store::Root()->GetBool("board.players[0].playing"));
  Asked();
  Later(R"("controls": {"playingState": 10, "turn": 3, "playingTimeLeft": 0, "cardsLeft": 83, "playingUid": 0})");
  Run(1);
  EXPECT_EQ(Asked(), std::vector<std::string>{});
}

TEST_F(HeaderTest, ACountdownAtZeroTakesOverOnceOutsidePrivateRooms) {
  for (const char* config : {GOLD_CONFIG, PRIVATE_CONFIG}) {
    ASSERT_NO_FATAL_FAILURE(Build());
    Seated(config, R"("controls": {"playingState": 30, "turn": 1, "playingTimeLeft": 1, "cardsLeft": 83, "playingUid": 9})");
    DirectorArrives();
    Director(GameTableData::ON_SEND_CARDS_FINISHED);
    Asked();
    Run(3);
    const std::vector<std::string> expected =
        config == GOLD_CONFIG ? std::vector<std::string>{R"(board.takeOver {"enable":true})"} : std::vector<std::string>{};
    EXPECT_EQ(Asked(), expected) << config;
    runtime.Destroy(sceneRoot);
    runtime.Step(0.125);
  }
}

TEST_F(HeaderTest, TheTakeOverButtonTogglesAndThePanelFollowsTheBoard) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Seated(GOLD_CONFIG, CONTROLS);
  DirectorArrives();
  EXPECT_FALSE(Shown("GameRoot/TakeOver"));
  hud->OnClickTakeOver();
  Store::Root()->Set("board.players[0].status.takenOver", 1);
  EXPECT_TRUE(Shown("GameRoot/TakeOver"));
  hud->OnClickTakeOver();
  EXPECT_EQ(Asked(), (std::vector<std::string>{R"(board.takeOver {"enable":true})", R"(board.takeOver {"enable":false})"}));
  Store::Root()->Set("board.players[0].status", JsonValue());
  EXPECT_FALSE(Shown("GameRoot/TakeOver"));
}

TEST_F(HeaderTest, RobotRequestsAreNeverSentInAReplay) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Seated(PRIVATE_CONFIG, CONTROLS);
  DirectorArrives();
  hud->OnClickTime();
  hud->OnClickRemain();
  EXPECT_EQ(Asked(), (std::vector<std::string>{"board.add.robot null", "board.update.robot null"}));
  Store::Root()->Set("board.isReplay", true);
  hud->OnClickTime();
  hud->OnClickRemain();
  EXPECT_TRUE(Asked().empty());
}

TEST_F(HeaderTest, TheStreamButtonAsksForTheRoundsAndOpensOnlyItsOwnAnswer) {
  RecordWindows();
  ASSERT_NO_FATAL_FAILURE(Build());
  Seated(PRIVATE_CONFIG, CONTROLS);
  DirectorArrives();
  DataUtil::SetIdentityForTest(40);
  hud->OnClickStream();
  EXPECT_EQ(Asked(), std::vector<std::string>{R"(board.get.rounds {"identity":40})"});
  Store::Root()->Do(BoardKeys::GOT_ROUNDS, ParseJson(R"({"identity": 39, "rounds": [{"round": 1}]})"));
  EXPECT_TRUE(windows.empty());
  Store::Root()->Do(BoardKeys::GOT_ROUNDS, ParseJson(R"({"identity": 40, "rounds": [{"round": 1}]})"));
  EXPECT_EQ(windows, std::vector<std::string>{R"(ResultStreamWindow [{"round":1}])"});
  // Coin rooms and replays ask for nothing.
  Store::Root()->Set("board.isReplay", true);
  hud->OnClickStream();
  EXPECT_TRUE(Asked().empty());
}

TEST_F(HeaderTest, TheEndOfAHandShowsTheReadyButtonOrTheWayBackAfterItsDelay) {
  struct Case {
    const char* config;
    int type;  // 1: the room is over
    bool ready;
    bool back;
  };
  const std::vector<Case> cases = {
      {PRIVATE_CONFIG, 0, true, false},
      {PRIVATE_CONFIG, 1, false, true},
      {GOLD_CONFIG, 1, false, false},
  };
  int room = 0;
  // The table store registers the display's paths once the board is applied, so the display
  // comes after each room's first message.
  for (const Case& c : cases) {
    Seated(c.config, CONTROLS, "", "r" + std::to_string(++room));
    ASSERT_NO_FATAL_FAILURE(Build());
    DirectorArrives();
    Later(R"("controls": {"playingState": 40}, "finished": {"type": )" + std::to_string(c.type) +
          R"(, "winners": [9], "results": [{"uid": 9, "scores": [8, 108]}, {"uid": 5, "scores": [-8, 92]}]})");
    Later(R"("controls": {"playingState": 10})");
    Run(3.0);
    EXPECT_FALSE(Shown("GameRoot/Buttons/Ready")) << c.type;
    EXPECT_FALSE(Shown("GameRoot/Buttons/ReturnLobby")) << c.type;
    Run(0.5);
    EXPECT_EQ(Shown("GameRoot/Buttons/Ready"), c.ready) << c.config << c.type;
    EXPECT_EQ(Shown("GameRoot/Buttons/ReturnLobby"), c.back) << c.config << c.type;
    runtime.Destroy(sceneRoot);
    runtime.Step(0.125);
  }
}

TEST_F(HeaderTest, TheInviteButtonShowsWhileAPrivateRoomHasAFreeSeat) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Update(std::string(R"({"init": true, "id": "r1", )") + Counts(1, 0) +
         R"(, "seats": [{"id": 1, "uid": 9}, {"id": 2, "uid": 5}, {"id": 3, "uid": 0}, {"id": 4, "uid": 0}], )" + COMMONS +
         ", " + PRIVATE_CONFIG + R"(, "controls": {"playingState": 10})" + "}");
  next = 2;
  DirectorArrives();
  EXPECT_TRUE(Shown("GameRoot/Buttons/Invite"));
  Later(R"("seats": [{"id": 1, "uid": 9}, {"id": 2, "uid": 5}, {"id": 3, "uid": 7}, {"id": 4, "uid": 3}])");
  EXPECT_FALSE(Shown("GameRoot/Buttons/Invite"));
}

TEST_F(HeaderTest, TheMenuSlidesInAndOut) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Run(0.5);
  EXPECT_FLOAT_EQ(Find("GameRoot/HideMenu")->LocalPosition().x, 530);
  hud->OnClickMenu();
  Run(0.5);
  EXPECT_TRUE(hud->IsShow());
  EXPECT_FLOAT_EQ(Find("GameRoot/HideMenu")->LocalPosition().x, 0);
  EXPECT_TRUE(Find("GameRoot/HideMenu")->GetComponent<engine::BoxCollider>()->Enabled());
}

}  // namespace
}  // namespace qemo::mahjong::test
