// Command URLs, as the server sends them in answers, pushes and links:
// "type://key=value&value/key=value". The gate reads them to see whether an answer moves
// to another gate; the command interpreter runs them.
#pragma once

#include <string_view>

#include "core/json.h"

namespace qemo {

class CommandUrl {
 public:
  // The command as a dic: its type, then each key with its values (numbers where the text
  // is one, else UTF-8 text with %XX and '+' decoded). Null for an empty text.
  static JsonObjectPtr Parse(std::string_view url);
};

}  // namespace qemo
