/*
 * Checks how board values are read out of the root store and how malformed data falls back to
 * defaults. The static readers take no arguments, so each case first writes JSON under "board" and
 * then calls the reader. The remaining tests build a player line straight from a JSON object, and
 * check which paths a record store keeps to itself and which reach the root store.
 */
#include "board/board_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/player_stream_data.h"
#include "board/board_controller.h"
#include "board/create_room_data.h"
#include "board/player_info_data.h"
#include "engine/runtime/runtime.h"
#include "store/store.h"

namespace qemo {
namespace {

class BoardInfoTest : public ::testing::Test {
 protected:
  // Replaces the whole "board.config" value, so nothing of the previous case survives; a null
  // pointer stores an empty JsonValue instead of parsing.
  void Config(const char* config) { Store::Root()->Set("board.config", config ? ParseJson(config) : JsonValue()); }
  engine::Runtime runtime;
};

TEST_F(BoardInfoTest, MaxPlayerCountReadsTheDicAndDefaultsToFour) {
  struct Case {
    const char* config;
    int32_t count;
  };
  // Only a number in the "maxPlayers" entry of "intData" counts, so 2.0 reads as 2. An empty list,
  // a string, the same key under "strData" or a config that is no object gives 4.
  const Case cases[] = {
      {R"({"intData": [{"key": "maxPlayers", "values": [3]}]})", 3},
      {R"({"intData": [{"key": "maxPlayers", "values": [2.0]}]})", 2},
      {R"({"intData": [{"key": "maxPlayers", "values": []}]})", 4},
      {R"({"intData": [{"key": "maxPlayers", "values": ["x"]}]})", 4},
      {R"({"strData": [{"key": "maxPlayers", "values": ["3"]}]})", 4},
      {R"({"intData": [{"key": "rounds", "values": [3]}]})", 4},
      {"7", 4},
      {nullptr, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config ? c.config : "none");
    Config(c.config);
    EXPECT_EQ(BoardInfo::MaxPlayerCount(), c.count);
  }
}

TEST_F(BoardInfoTest, RoomTypeFallsBackToPrivate) {
  struct Case {
    const char* config;
    BoardType type;
  };
  // 5 names no accepted type and 1e20 exceeds even a 64-bit integer; both must end as Private.
  const Case cases[] = {
      {R"({"intData": [{"key": "roomType", "values": [2]}]})", BoardType::Gold},
      {R"({"intData": [{"key": "roomType", "values": [3]}]})", BoardType::Practive},
      {R"({"intData": [{"key": "roomType", "values": [5]}]})", BoardType::Private},
      {R"({"intData": [{"key": "roomType", "values": [1e20]}]})", BoardType::Private},
      {nullptr, BoardType::Private},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config ? c.config : "none");
    Config(c.config);
    EXPECT_EQ(BoardInfo::RoomType(), c.type);
  }
}

TEST_F(BoardInfoTest, TheOtherReadersConvertNumbersAndDefault) {
  // These defaults hold only while no earlier test's "board" is left in the root store.
  EXPECT_EQ(BoardInfo::PlayingState(), 0);
  EXPECT_EQ(BoardInfo::BankerIndex(), 0);
  EXPECT_FALSE(BoardInfo::IsReplay());
  EXPECT_EQ(BoardInfo::Config(), nullptr);
  Store::Root()->Set("board", ParseJson(R"({"state": 30.0, "round": 2, "totalRound": 8, "isReplay": true,
                                             "bankerIndex": -1, "config": {"a": 1}})"));
  EXPECT_EQ(BoardInfo::PlayingState(), 30);
  EXPECT_EQ(BoardInfo::RoomRound(), 2);
  EXPECT_EQ(BoardInfo::RoomMaxRound(), 8);
  EXPECT_TRUE(BoardInfo::IsReplay());
  EXPECT_EQ(BoardInfo::BankerIndex(), -1);
  EXPECT_EQ(WriteJson(BoardInfo::Config()), R"({"a":1})");
  // A numeric string is not parsed: the state reads 0, not 30.
  Store::Root()->Set("board.state", "30");
  EXPECT_EQ(BoardInfo::PlayingState(), 0);
}

TEST_F(BoardInfoTest, PlayerStreamDataTakesItsFieldsFromThePlayer) {
  PlayerStreamData line(ParseJsonObject(R"({"nickname": "a", "portrait": "u", "isOwner": 1, "score": -3.0})"));
  EXPECT_EQ(line.Nickname, "a");
  EXPECT_EQ(line.Avatar, "u");
  EXPECT_TRUE(line.IsRoomOwner);
  EXPECT_EQ(line.Score, -3);
  // Wrong types are dropped, not converted: the number 5 leaves no nickname, and a score too large
  // for int32_t becomes 0.
  PlayerStreamData odd(ParseJsonObject(R"({"nickname": 5, "isOwner": 0, "score": 1e30})"));
  EXPECT_EQ(odd.Nickname, std::nullopt);
  EXPECT_EQ(odd.Avatar, std::nullopt);
  EXPECT_FALSE(odd.IsRoomOwner);
  EXPECT_EQ(odd.Score, 0);
  PlayerStreamData none(nullptr);
  EXPECT_EQ(none.Score, 0);
}

TEST_F(BoardInfoTest, RecordStoresKeepTheirOwnKeysAndPassEveryOtherPathUnchanged) {
  for (const char* name : {"PlayerInfoData", "CreateRoomData"}) {
    SCOPED_TRACE(name);
    // Resets the round for each pass, since the pass before left 4 in the root store.
    Store::Root()->Set("board.round", 3);
    std::unique_ptr<Store> store = Store::Create(name);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("board.round"), 3);
    // "config" belongs to the record store, so the root store must not see it.
    store->SetLocal("config", ParseJson(R"({"rounds": 8})"));
    EXPECT_EQ(store->GetInt("config.rounds"), 8);
    EXPECT_EQ(Store::Root()->GetObj("config").IsNull(), true);
    store->Set("board.round", 4);
    EXPECT_EQ(Store::Root()->GetInt("board.round"), 4);
  }
}

}  // namespace
}  // namespace qemo
