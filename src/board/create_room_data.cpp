/*
 * Builds the store through Store's default constructor, adding no state.
 */
#include "board/create_room_data.h"

#include "core/patch_slot.h"

namespace qemo {

#define PATCH_CLASS CreateRoomData

CreateRoomData::CreateRoomData() : Store() { PATCHABLE_VOID(CreateRoomData); }

}  // namespace qemo
