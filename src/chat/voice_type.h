// The voice set a player hears spoken lines in: standard speech or the local dialect. Kept
// in the preferences by its name.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "services/cache.h"

namespace qemo {

enum class VoiceType : int32_t { Official = 0, Localized = 1 };

template <>
struct EnumNames<VoiceType> {
  static constexpr std::array names{std::pair{VoiceType::Official, "Official"},
                                    std::pair{VoiceType::Localized, "Localized"}};
};

}  // namespace qemo
