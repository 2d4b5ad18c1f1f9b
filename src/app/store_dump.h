// What qemo-client prints beside a screen dump when asked for store paths: the line
// "=== store" and one JSON object mapping each path to its value (null when absent).
// The player's identity-card number and phone show masked, as in the request log, there
// and on the screen (the player's card shows them).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/json.h"

namespace qemo::app {

inline constexpr const char* kStoreDumpMask = "******";

// A copy of the value read at the path, with every masked path inside it masked (a
// non-empty text becomes the mask); the value itself is left as it is.
JsonValue MaskedStoreValue(const std::string& path, const JsonValue& value);

// The screen's text with every occurrence of the masked texts (read at the masked paths;
// empty ones are skipped) replaced by the mask.
std::string MaskedScreen(std::string screen, const std::function<JsonValue(const std::string&)>& read);

// "=== store\n" and the JSON object of the paths on one line, then "\n".
std::string StoreDump(const std::vector<std::string>& paths, const std::function<JsonValue(const std::string&)>& read);

}  // namespace qemo::app
