/*
 * Answers questions about the shown table by reading the root store at the moment of the call, so
 * nothing is cached and a result can change with the next table message. The configuration is a
 * dic read through BoardRead, which turns errors into defaults; the other facts are plain store
 * paths.
 */
#include "board/board_info.h"

#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/patch_slot.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS BoardInfo

namespace qemo {

int32_t BoardInfo::MaxPlayerCount() {
  PATCHABLE_STATIC(MaxPlayerCount);
  JsonObjectPtr config = Config();
  // The key is tested first because DicInt gives 0 for a missing entry, which would pass for a
  // table without seats.
  if (!BoardRead::DicContainsInt(config, MAX_PLAYERS_KEY)) return DEFAULT_MAX_PLAYER_COUNT;
  return BoardRead::DicInt(config, MAX_PLAYERS_KEY);
}

BoardType BoardInfo::RoomType() {
  PATCHABLE_STATIC(RoomType);
  return DataUtil::ParseEnum<BoardType>(BoardRead::DicInt(Config(), ROOM_TYPE_KEY));
}

int32_t BoardInfo::PlayingState() {
  PATCHABLE_STATIC(PlayingState);
  return Store::Root()->GetInt(BoardKeys::STATE);
}

int32_t BoardInfo::RoomRound() {
  PATCHABLE_STATIC(RoomRound);
  return Store::Root()->GetInt(BoardKeys::ROUND);
}

int32_t BoardInfo::RoomMaxRound() {
  PATCHABLE_STATIC(RoomMaxRound);
  return Store::Root()->GetInt(BoardKeys::TOTAL_ROUND);
}

bool BoardInfo::IsReplay() {
  PATCHABLE_STATIC(IsReplay);
  return Store::Root()->GetBool(BoardKeys::IS_REPLAY);
}

JsonObjectPtr BoardInfo::Config() {
  PATCHABLE_STATIC(Config);
  return Store::Root()->GetObject(StorePath::BOARD_CONFIG);
}

int32_t BoardInfo::BankerIndex() {
  PATCHABLE_STATIC(BankerIndex);
  return Store::Root()->GetInt(BoardKeys::BANKER_INDEX);
}

}  // namespace qemo
