/*
 * Copies nickname, portrait, owner flag and score out of a player's JSON once, so a later change
 * to that JSON does not show here.
 */
#include "board/player_stream_data.h"

#include "board/board_read.h"
#include "core/patch_slot.h"

#define PATCH_CLASS PlayerStreamData

namespace qemo {

PlayerStreamData::PlayerStreamData(const JsonObjectPtr& data)
    : Nickname(BoardRead::Text(data, "nickname")),
      Avatar(BoardRead::Text(data, "portrait")),
      IsRoomOwner(BoardRead::Bool(data, "isOwner")),
      Score(BoardRead::Int(data, "score")) {
  PATCHABLE_VOID(PlayerStreamData, data);
}

}  // namespace qemo
