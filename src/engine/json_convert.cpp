/*
 * Throws std::invalid_argument naming the wanted kind, the actual kind and the value's JSON text.
 */
#include "engine/json_convert.h"

namespace qemo::engine {

void ThrowJsonMismatch(const JsonValue& value, const char* wanted) {
  throw std::invalid_argument(std::string("expected ") + wanted + ", got " + JsonKindName(value.kind()) + " " +
                              WriteJson(value));
}

}  // namespace qemo::engine
