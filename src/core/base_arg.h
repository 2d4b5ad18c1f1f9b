// A key-value pair set in scene data; the behaviour holding a list of them decides which
// keys it expects.
#pragma once

#include <string>

namespace qemo {

struct BaseArg {
  std::string Key;
  std::string Value;
};

}  // namespace qemo
