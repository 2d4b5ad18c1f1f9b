#pragma once

#include <string>

#include "core/json.h"
#include "ui/binding/tree/data_value.h"

namespace qemo {

// The in-place sort of the array bindings: by the value at the sort key of each element,
// which must be of exactly the type named (Bool, Float as 32-bit floats, Int as 32-bit
// integers, Long as 64-bit integers, String as texts); not stable.
class DataSort {
 public:
  // Raises std::invalid_argument, with the array unchanged, for a value missing or of
  // another type (an element that is no object has none). Any other type leaves the order.
  // With logLong, each comparison of Long values writes a debug line.
  static void SortArray(JsonArray& array, const std::string& sortKey, DataValueType sortType, bool descending,
                        bool logLong = false);
};

}  // namespace qemo
