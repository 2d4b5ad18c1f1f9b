#include "board/player_info_data.h"

#include "core/patch_slot.h"

namespace qemo {

#define PATCH_CLASS PlayerInfoData

// The player info window's store passes every path it does not own to the root as it
// stands. (A single empty parent path would mean the same, but the store refuses a parent
// path without a last key, so the store is given none.)
PlayerInfoData::PlayerInfoData() : Store() { PATCHABLE_VOID(PlayerInfoData); }

}  // namespace qemo
