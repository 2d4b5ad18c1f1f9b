// The members of a web form and their application/x-www-form-urlencoded text.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qemo::engine {

// Name and value of each member, in the order they are sent.
using WebForm = std::vector<std::pair<std::string, std::string>>;

// "name=value" pairs joined by '&': ASCII letters, digits and "*-._" stay as they are, a
// space becomes '+', every other byte %XX (UTF-8 text therefore byte by byte).
std::string EncodeWebForm(const WebForm& form);

}  // namespace qemo::engine
