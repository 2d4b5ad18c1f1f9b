// One received table message as the board's step engine holds it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/data_util.h"
#include "core/json.h"

namespace qemo {

enum class StepType : int32_t {
  Updated = 0,  // push "onGameRoomUpdated": a table update
  Acted = 1,    // push "onGameRoomAction": a table action, such as chat
};

template <>
struct EnumValues<StepType> {
  static constexpr std::array values{StepType::Updated, StepType::Acted};
};

struct Step {
  StepType Type = StepType::Updated;
  // The message as received. The processors read a deep copy, so the stored message
  // stays as it came and applying it again gives the same board.
  JsonObjectPtr Message;
  std::optional<std::string> Id;  // the room's "id"
  bool Initial = false;           // "init": the message carries the whole table
  int32_t PushCount = -1;         // "current" of the viewing user's push-count entry
  int32_t PreviousPushCount = 0;  // "last" of that entry
};

using StepPtr = std::shared_ptr<Step>;

}  // namespace qemo
