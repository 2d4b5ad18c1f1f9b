// The Niu Niu queries answer as their Shui Yu namesakes, on the same boards.
#include <gtest/gtest.h>

#include <string>

#include "board/board_keys.h"
#include "core/json.h"
#include "engine/runtime/runtime.h"
#include "poker/niuniu/nn_game_info.h"
#include "poker/shuiyu/sy_game_info.h"
#include "store/store.h"

namespace qemo::poker::test {
namespace {

TEST(NnGameInfoTest, EveryQueryAnswersAsItsShuiYuNamesake) {
  engine::Runtime runtime;
  // The first board has two players with different fields set, one of them without a status; the
  // second has no data at all, so the answers for missing values are compared too.
  const char* boards[] = {
      R"({"config": {"strData": [{"key": "game", "values": ["dhsy"]}]},
          "players": [{"uid": 9, "ready": true, "isOwner": true, "isBanker": true, "bet": 3},
                      {"uid": 5, "status": {"role": 1}, "ready": true, "bet": 2, "isOwner": true}]})",
      "{}",
  };
  for (const char* board : boards) {
    SCOPED_TRACE(board);
    // Both classes are asked about this one stored board, so it has to be set before the queries.
    Store::Root()->Set(BoardKeys::BOARD, ParseJson(board));
    EXPECT_EQ(NnGameInfo::IsReady(), SyGameInfo::IsReady());
    EXPECT_EQ(NnGameInfo::IsOwner(), SyGameInfo::IsOwner());
    EXPECT_EQ(NnGameInfo::IsBanker(), SyGameInfo::IsBanker());
    EXPECT_EQ(NnGameInfo::SyMode(), SyGameInfo::SyMode());
    // Three seats for two players, so the loop also asks about one that nobody holds.
    for (int seat = 0; seat < 3; ++seat) {
      EXPECT_EQ(NnGameInfo::CheckPlayerJoinGame(seat), SyGameInfo::CheckPlayerJoinGame(seat)) << seat;
      EXPECT_EQ(NnGameInfo::CheckPlayerIsReady(seat), SyGameInfo::CheckPlayerIsReady(seat)) << seat;
      EXPECT_EQ(NnGameInfo::CheckPlayerBet(seat), SyGameInfo::CheckPlayerBet(seat)) << seat;
      EXPECT_EQ(NnGameInfo::CheckBanker(seat), SyGameInfo::CheckBanker(seat)) << seat;
      EXPECT_EQ(NnGameInfo::CheckRoomOwner(seat), SyGameInfo::CheckRoomOwner(seat)) << seat;
    }
  }
  // The empty board of the last round is still stored. Naming the expected text, spelled exactly
  // so, catches both classes being wrong in the same way.
  EXPECT_EQ(NnGameInfo::SyMode(), "errer");
  EXPECT_EQ(NnGameInfo::SceneId(), "nn");
}

}  // namespace
}  // namespace qemo::poker::test
