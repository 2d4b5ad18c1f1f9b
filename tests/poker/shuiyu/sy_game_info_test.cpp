// The poker queries over "board", as a table of boards and answers.
#include <gtest/gtest.h>

#include <string>

#include "board/board_keys.h"
#include "core/json.h"
#include "engine/runtime/runtime.h"
#include "poker/shuiyu/sy_game_info.h"
#include "store/store.h"

namespace qemo::poker::test {
namespace {

// Puts small boards, parsed from JSON, straight into the root store and checks what the static
// queries of SyGameInfo read back. The store is the only link: Board writes the value under the
// board key, and the query called next finds it there, with no table message in between. A new
// board takes the place of the last one, so each row stands on its own. Missing entries and values
// of the wrong type must give the fallback answer.
class SyGameInfoTest : public ::testing::Test {
 protected:
  void Board(const std::string& json) { Store::Root()->Set(BoardKeys::BOARD, ParseJson(json)); }
  engine::Runtime runtime;
};

TEST_F(SyGameInfoTest, TheModeIsTheConfigurationsGameTextAndErrerWithoutOne) {
  struct Case {
    const char* board;
    const char* mode;
  };
  // The first text of the "game" entry counts: "sy" before "dhsy" gives "sy". A number in its
  // place, the entry under "intData" or a config that is no object all end in "errer".
  const Case cases[] = {
      {R"({"config": {"strData": [{"key": "game", "values": ["dhsy"]}]}})", "dhsy"},
      {R"({"config": {"strData": [{"key": "game", "values": ["sy", "dhsy"]}]}})", "sy"},
      {R"({})", "errer"},
      {R"({"config": {"strData": [{"key": "other", "values": ["sy"]}]}})", "errer"},
      {R"({"config": {"strData": [{"key": "game", "values": []}]}})", "errer"},
      {R"({"config": {"intData": [{"key": "game", "values": [1]}]}})", "errer"},
      {R"({"config": {"strData": [{"key": "game", "values": [5]}]}})", "errer"},
      {R"({"config": 3})", "errer"},
  };
  for (const Case& c : cases) {
    Board(c.board);
    EXPECT_EQ(SyGameInfo::SyMode(), c.mode) << c.board;
  }
}

TEST_F(SyGameInfoTest, TheCallStateIsTheLastValueAndStateZeroForNoneOrAnUnknownOne) {
  struct Case {
    const char* status;
    SyDialogueState state;
  };
  const Case cases[] = {
      {R"({"values": [101, 204]})", SyDialogueState::BelieveKill},
      {R"({"values": [208]})", SyDialogueState::Shuiyu},
      {R"({"values": [999]})", SyDialogueState::Start},
      {R"({"values": []})", SyDialogueState::Start},
      {R"({"values": ["101"]})", SyDialogueState::Start},
      {R"({"role": 0})", SyDialogueState::Start},
      {"null", SyDialogueState::Start},
  };
  for (const Case& c : cases) {
    // The status goes to seat 1 beside a seat 0 without one, so reading the wrong seat would give
    // Start and fail the rows with 204 and 208.
    Board(std::string(R"({"players": [{"uid": 9}, {"uid": 5, "status": )") + c.status + "}]}");
    EXPECT_EQ(SyGameInfo::CheckPlayerDialogueState(1), c.state) << c.status;
  }
  // The last row's board is still stored and has two seats, so index 7 lies past its end.
  EXPECT_EQ(SyGameInfo::CheckPlayerDialogueState(7), SyDialogueState::Start);
}

TEST_F(SyGameInfoTest, SeatQueriesReadTheSeatAndAMissingOneReadsFalseOrZero) {
  Board(R"({"players": [{"uid": 9, "ready": true, "isOwner": true, "isBanker": false, "bet": 3},
                        {"uid": 5, "isBanker": true, "status": {"role": 1}, "bet": 4000000000},
                        {"uid": 7, "status": {"role": 0}}]})");
  EXPECT_TRUE(SyGameInfo::IsReady());
  EXPECT_TRUE(SyGameInfo::IsOwner());
  // Queries without an index answer for seat 0: seat 1 is the banker here, yet this is false.
  EXPECT_FALSE(SyGameInfo::IsBanker());
  EXPECT_EQ(SyGameInfo::CheckPlayerBet(0), 3);
  EXPECT_TRUE(SyGameInfo::CheckBanker(1));
  EXPECT_TRUE(SyGameInfo::CheckRoomOwner(0));
  EXPECT_FALSE(SyGameInfo::CheckRoomOwner(1));
  EXPECT_FALSE(SyGameInfo::CheckPlayerIsReady(1));
  // Playing: role 0, also with no "status" at all; a missing seat reads as role 0 too.
  EXPECT_TRUE(SyGameInfo::CheckPlayerJoinGame(0));
  EXPECT_FALSE(SyGameInfo::CheckPlayerJoinGame(1));
  EXPECT_TRUE(SyGameInfo::CheckPlayerJoinGame(2));
  EXPECT_EQ(SyGameInfo::CheckPlayerBet(5), 0);
  Board("{}");
  EXPECT_FALSE(SyGameInfo::IsReady());
  EXPECT_FALSE(SyGameInfo::IsBanker());
}

}  // namespace
}  // namespace qemo::poker::test
