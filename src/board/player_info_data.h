// The store that the player info window's scope makes by class name (Store::Create). It
// holds no members of its own: the window keeps its local data in it, and every other path
// goes to the root unchanged, so "board.round" read on it is the root's "board.round".
#pragma once

#include "store/store.h"

namespace qemo {

class PlayerInfoData : public Store {
 public:
  // No parent paths: nothing is renamed on the way to the root.
  PlayerInfoData();
};

}  // namespace qemo
