// What a records row tells its window when it is expanded or collapsed.
#pragma once

#include "engine/math/vector3.h"
#include "engine/runtime/game_object.h"

namespace qemo {

struct OpenItemMessage {
  engine::Handle<engine::GameObject> Sender;
  // The row's world position when it was tapped.
  engine::Vector3 Position;
  // The row's new state.
  bool Open = false;
  // The row component's instance id.
  int InstanceID = 0;
};

}  // namespace qemo
