/*
 * Builds the text of a web form by encoding each name and value byte by byte; a form without
 * members gives an empty text.
 */
#include "engine/platform/web_form.h"

#include "core/hex.h"

namespace qemo::engine {

namespace {

void AppendEncoded(std::string& out, const std::string& text) {
  for (const char c : text) {
    // A plain char may be negative from 0x80 up, which would spoil the table index below.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '*' ||
        byte == '-' || byte == '.' || byte == '_') {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHexDigitsUpper[byte >> 4];
      out += kHexDigitsUpper[byte & 0xF];
    }
  }
}

}  // namespace

std::string EncodeWebForm(const WebForm& form) {
  std::string out;
  for (const auto& [name, value] : form) {
    if (!out.empty()) out += '&';
    AppendEncoded(out, name);
    out += '=';
    AppendEncoded(out, value);
  }
  return out;
}

}  // namespace qemo::engine
