// The store that the create-room window's scope makes by class name (Store::Create). It
// holds no members of its own: the window keeps its "config" in it and passes the store as
// the context of "board.create.room"; every other path goes to the root unchanged, so
// "board.round" read on it is the root's "board.round".
#pragma once

#include "store/store.h"

namespace qemo {

class CreateRoomData : public Store {
 public:
  // No parent paths, as PlayerInfoData.
  CreateRoomData();
};

}  // namespace qemo
