// The stores that window scopes make by class name (Store::Create) around the player
// info and create-room windows. Neither holds members of its own: the windows keep their
// local data in them ("config" for the create-room window, which passes the store as the
// context of "board.create.room"), and every other path goes to the root unchanged, so
// "board.round" read on either store is the root's "board.round".
#pragma once

#include "store/store.h"

namespace qemo {

class PlayerInfoData : public Store {
 public:
  // No parent paths: nothing is renamed on the way to the root.
  PlayerInfoData();
};

class CreateRoomData : public Store {
 public:
  CreateRoomData();
};

}  // namespace qemo
