// The calls of "大话水鱼" as the server writes them in a seat's "status.values".
#pragma once

#include <array>
#include <cstdint>

#include "core/data_util.h"

namespace qemo::poker {

// The numbers are the server's values, not positions in a list, so a call keeps its number when
// others are added or reordered.
enum class SyDialogueState : int32_t {
  Start = 0,
  ShowCard = 101,
  HideCard = 102,
  Kill = 103,
  Pass = 104,
  AlwaysDontBelieve = 201,
  Open = 202,
  Surrender = 203,
  BelieveKill = 204,
  DontBelieveKill = 205,
  BelievePass = 206,
  DontBelievePass = 207,
  Shuiyu = 208,
};

}  // namespace qemo::poker

namespace qemo {

template <>
struct EnumValues<poker::SyDialogueState> {
  using S = poker::SyDialogueState;
  // Holds the same values as the enum above; a new call has to be added in both places to be known
  // when a number is parsed.
  static constexpr std::array values{S::Start,   S::ShowCard,          S::HideCard,    S::Kill,
                                     S::Pass,    S::AlwaysDontBelieve, S::Open,        S::Surrender,
                                     S::BelieveKill, S::DontBelieveKill, S::BelievePass, S::DontBelievePass,
                                     S::Shuiyu};
};

}  // namespace qemo
