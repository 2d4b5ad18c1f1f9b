// A method found on a patch class: declared by the class `type` (a full name) itself
// (depth 0) or by its depth-th base class.
#pragma once

#include <string>

namespace qemo {

struct PatchMethod {
  std::string type;
  std::string name;
  int depth = 0;
};

}  // namespace qemo
