/*
 * Guards the scroll speed of a marquee record.
 */
#include "ui/windows/notices/game_broadcast_data.h"

#include "core/patch_slot.h"

#define PATCH_CLASS GameBroadcastData

namespace qemo {

namespace {
constexpr int32_t kFallbackSpeed = 120;
}  // namespace

GameBroadcastData::GameBroadcastData() { PATCHABLE_VOID(GameBroadcastData); }

int32_t GameBroadcastData::Speed() const {
  PATCHABLE(Speed);
  return speed_;
}

void GameBroadcastData::SetSpeed(int32_t speed) {
  PATCHABLE_VOID(SetSpeed, speed);
  // Keeps the speed above 0: 0 and -5 both store 120, while 1 stays 1.
  speed_ = speed <= 0 ? kFallbackSpeed : speed;
}

}  // namespace qemo
