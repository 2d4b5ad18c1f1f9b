// Composite formatting, as window texts are written: "{0}", "{1}" stand for the arguments
// in order; an alignment may follow the index after a comma ("{0,6}" pads on the left,
// "{0,-6}" on the right) and a pattern after a colon ("{0:N2}", "{0:0.00}",
// "{0:yyyy-MM-dd HH:mm}"); "{{" and "}}" are literal braces. Numbers and dates are written
// in the device culture (core/culture.h).
//
// Arguments: null gives the empty text; text, booleans ("True", "False"), objects and
// arrays (their JSON text) ignore any pattern; numbers take the standard patterns C, D, E,
// F, G, N, P, R, X (a letter and an optional precision) or a custom one (0 # . , % ‰,
// quoted text, '\' escapes, up to three sections split by ';'); a date without a pattern is
// written in the culture's general form ("G"), with one letter in a standard form
// (d D f F g G M m s t T Y y), else as DateTime::ToString writes the pattern.
// Rounding of the digits shown is half away from zero, on the shortest decimal form of
// the number.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/date_time.h"
#include "core/json.h"

namespace qemo {

using FormatArg = std::variant<JsonValue, DateTime>;

// A malformed format text (an unbalanced brace, a bad index or alignment), an index
// without argument, or a pattern that does not fit its argument (D or X on a fraction).
class FormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class CompositeFormat {
 public:
  // Raises FormatError.
  static std::string Format(std::string_view format, const std::vector<FormatArg>& args);
  // One argument under one pattern ("" for none). Raises FormatError.
  static std::string FormatValue(const FormatArg& arg, std::string_view pattern);
  static std::string FormatNumber(const JsonValue& number, std::string_view pattern);
  static std::string FormatDate(const DateTime& date, std::string_view pattern);
};

}  // namespace qemo
