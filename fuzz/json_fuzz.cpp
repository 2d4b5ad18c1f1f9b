// Any text the reader accepts must survive write -> read -> write unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  qemo::JsonValue first;
  try {
    first = qemo::ParseJson(text);
  } catch (const qemo::JsonParseError&) {
    return 0;
  }
  std::string written = qemo::WriteJson(first);
  qemo::JsonValue second;
  try {
    second = qemo::ParseJson(written);
  } catch (const qemo::JsonParseError&) {
    __builtin_trap();  // our own output must always read back
  }
  if (!(first == second)) __builtin_trap();
  if (qemo::WriteJson(second) != written) __builtin_trap();
  return 0;
}
