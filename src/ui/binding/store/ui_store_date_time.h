// How the date-time convertors read their source: our JSON values have no date kind, so a
// date-time in the store is a Unix time in milliseconds (any number kind), taken as local
// time.
#pragma once

#include "core/date_time.h"
#include "core/json.h"

namespace qemo {

class UIStoreDateTime {
 public:
  // Raises JsonInvalidTypeError for a value that is not a number.
  static DateTime Read(const JsonValue& source);
};

}  // namespace qemo
