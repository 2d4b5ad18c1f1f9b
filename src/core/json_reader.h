// The readers behind ParseJson; only the JSON files use this header.
#pragma once

#include <string_view>

#include "core/json.h"

namespace qemo {

// RapidJSON's reader: every text, exact error texts and offsets, any nesting depth.
JsonValue ParseJsonExact(std::string_view text);

}  // namespace qemo
