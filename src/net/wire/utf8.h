// Checks and repairs received text before it becomes a JSON string, a route name or a
// command argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qemo::net {

// The length (1 to 4) of the well-formed UTF-8 sequence at the start of `text`, or 0 when
// it is ill-formed; `badLength` then gets the length of its maximal ill-formed part.
// Well-formed: no overlong forms, no surrogate code points, nothing past U+10FFFF.
inline size_t Utf8Sequence(std::string_view text, size_t* badLength = nullptr) {
  const auto c = static_cast<unsigned char>(text[0]);
  if (c < 0x80) return 1;
  size_t extra = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    if (badLength) *badLength = 1;
    return 0;
  }
  size_t taken = 1;
  while (taken <= extra && taken < text.size()) {
    const auto next = static_cast<unsigned char>(text[taken]);
    const bool fits = taken == 1 ? next >= lo && next <= hi : (next & 0xC0) == 0x80;
    if (!fits) break;
    ++taken;
  }
  if (taken == extra + 1) return taken;
  if (badLength) *badLength = taken;
  return 0;
}

inline bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t length = Utf8Sequence(text.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Well-formed UTF-8 is kept; each maximal ill-formed part becomes one U+FFFD.
inline std::string ToValidUtf8(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t bad = 0;
    const size_t length = Utf8Sequence(text.substr(i), &bad);
    if (length) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += kReplacement;
      i += bad;
    }
  }
  return out;
}

}  // namespace qemo::net
