// One marquee message. A record is shared by every marquee that lists it, so each
// finished showing on any of them lowers the same Times.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qemo {

class GameBroadcastData {
 public:
  GameBroadcastData();

  // Widget units per second.
  int32_t Speed() const;
  // 0 or less stores 120.
  void SetSpeed(int32_t speed);

  // The message, also its identity when repetitions are merged.
  std::string Text;
  // Marquees whose ID is equal, or empty, take it.
  std::string Type;
  // Showings left: above 0 counts down, below 0 repeats without end; 0 counts as 1 when added.
  int32_t Times = 0;
  double Duration = 0;

 private:
  int32_t speed_ = 30;
};

using GameBroadcastDataPtr = std::shared_ptr<GameBroadcastData>;

}  // namespace qemo
