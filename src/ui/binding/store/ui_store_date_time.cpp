/*
 * Turns a store number into a DateTime for the convertors and refuses other JSON kinds, null
 * included, before parsing.
 */
#include "ui/binding/store/ui_store_date_time.h"

#include <string>

#include "core/data_util.h"
#include "core/patch_slot.h"

#define PATCH_CLASS UIStoreDateTime

namespace qemo {

DateTime UIStoreDateTime::Read(const JsonValue& source) {
  PATCHABLE_STATIC(Read, source);
  if (!source.IsNumber()) {
    throw JsonInvalidTypeError(std::string("a date-time (Unix milliseconds) was expected, not ") +
                               JsonKindName(source.kind()));
  }
  // Whole milliseconds stay exact in a double up to 2^53, far beyond present dates.
  return DataUtil::ParseDateTime(source.NumberAsDouble());
}

}  // namespace qemo
