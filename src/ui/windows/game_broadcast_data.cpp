/*
 * Stores a speed and lets the setter put in only values above zero.
 */
#include "ui/windows/game_broadcast_data.h"

#include "core/patch_slot.h"

namespace qemo {

namespace {
constexpr int32_t kFallbackSpeed = 120;
}  // namespace

GameBroadcastData::GameBroadcastData() { PATCHABLE_VOID(GameBroadcastData, GameBroadcastData, this); }

int32_t GameBroadcastData::Speed() const {
  PATCHABLE(GameBroadcastData, Speed, this);
  return speed_;
}

void GameBroadcastData::SetSpeed(int32_t speed) {
  PATCHABLE_VOID(GameBroadcastData, SetSpeed, this, speed);
  // Zero and negative values become 120, so -5 gives 120 while 1 stays 1.
  speed_ = speed <= 0 ? kFallbackSpeed : speed;
}

}  // namespace qemo
