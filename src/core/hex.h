// Hexadecimal digits, one home for every reader and writer of them (digests, key files,
// percent-encoding, JSON escapes, command URLs).
#pragma once

#include <cstddef>
#include <string>

namespace qemo {

inline constexpr char kHexDigitsLower[] = "0123456789abcdef";
inline constexpr char kHexDigitsUpper[] = "0123456789ABCDEF";

// The value of one hex digit, either case; -1 for any other character.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Lower-case hex of the bytes, two digits each.
inline std::string ToHex(const unsigned char* bytes, size_t size) {
  std::string hex;
  hex.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    hex.push_back(kHexDigitsLower[bytes[i] >> 4]);
    hex.push_back(kHexDigitsLower[bytes[i] & 0x0f]);
  }
  return hex;
}

}  // namespace qemo
