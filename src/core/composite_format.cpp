/*
 * Turns numbers and dates into text by pattern and fills the placeholders of a format string with
 * the results. Format parses each placeholder and passes its argument through FormatValue to
 * FormatDate or FormatNumber; the latter uses Standard for a letter with optional digits and
 * Custom for other patterns. Both work on Decimal, a string of decimal digits with a point
 * position, so rounding and scaling act on the digits shown rather than on binary fractions.
 * Separators, the currency symbol and the date layouts come from the current Culture. Patterns
 * that cannot be used end in a FormatError.
 */
#include "core/composite_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/culture.h"
#include "core/data_util.h"
#include "core/patch_slot.h"

#define PATCH_CLASS CompositeFormat

namespace qemo {

namespace {

// A decimal number: 0.digits x 10^point, digits without leading or trailing zeros (empty
// for zero).
struct Decimal {
  // Kept even when rounding leaves no digits, so callers check IsZero before they print a minus.
  bool negative = false;
  std::string digits;
  // 12.5 is "125" with point 2, 1200 is "12" with point 4, and 0.05 is "5" with point -1.
  int point = 0;

  bool IsZero() const { return digits.empty(); }

  // Each leading zero removed moves the point one to the left: "0012" with point 4 becomes "12"
  // with point 2. Zero ends with point 0.
  void Trim() {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    if (digits.empty()) point = 0;
  }

  // Keeps `keep` digits, rounding half away from zero.
  void KeepDigits(int keep) {
    if (keep >= static_cast<int>(digits.size())) return;
    // The last place kept lies more than one place above the first digit, so the value rounds to
    // zero: 0.05 to no decimals gives keep = -1.
    if (keep < 0) {
      digits.clear();
      Trim();
      return;
    }
    // Rounding up carries through nines. For 9.96 with two digits kept, "996" is cut to "99",
    // turns into "00", gains a leading 1 and moves the point from 1 to 2; Trim leaves "1" with
    // point 2, which is 10.
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
    Trim();
  }
  // Counted from the first digit, point + decimals digits are kept: 12.345 has point 2, so two
  // decimals keep four digits and give 12.35.
  void RoundDecimals(int decimals) { KeepDigits(point + decimals); }

  // The whole part's digits, "" for none.
  std::string Whole() const {
    if (point <= 0) return {};
    std::string out = digits.substr(0, std::min<size_t>(point, digits.size()));
    if (point > static_cast<int>(digits.size())) out.append(point - digits.size(), '0');
    return out;
  }
  // The first n fraction digits, zero-padded.
  std::string Fraction(int n) const {
    std::string out;
    for (int i = 0; i < n; ++i) {
      // Negative while still in the zeros between the point and the first digit: 0.05 has point
      // -1, so its fraction reads '0', then '5'.
      const int at = point + i;
      out += at >= 0 && at < static_cast<int>(digits.size()) ? digits[at] : '0';
    }
    return out;
  }
};

bool IsFraction(const JsonValue& v) { return v.kind() == JsonKind::Float || v.kind() == JsonKind::Double; }

// Fractions go through the shortest text that reads back as the same number. A float is converted
// as a float, so 0.1f gives the digit "1" and not the tail it would show as a double. The value
// must be finite, since infinity or NaN has no exponent to parse; FormatNumber sorts those out
// beforehand.
Decimal ToDecimal(const JsonValue& v) {
  Decimal d;
  if (IsFraction(v)) {
    const double x = v.NumberAsDouble();
    d.negative = std::signbit(x);
    char buffer[64];
    auto result = v.kind() == JsonKind::Float
                      ? std::to_chars(buffer, buffer + sizeof buffer, std::fabs(*v.If<float>()), std::chars_format::scientific)
                      : std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i) {
      if (text[i] != '.') d.digits += text[i];
    }
    // The text has one digit before its point, while Decimal has none, hence the + 1: "1.25e+01"
    // becomes "125" with point 2.
    d.point = std::stoi(text.substr(e + 1)) + 1;
  } else {
    int64_t x = 0;
    if (const auto* i = v.If<int32_t>()) x = *i;
    else if (const auto* u = v.If<uint32_t>()) x = *u;
    else if (const auto* l = v.If<int64_t>()) x = *l;
    d.negative = x < 0;
    // Subtracting as unsigned also works for the smallest int64_t, whose negation would overflow.
    const uint64_t magnitude = x < 0 ? uint64_t{0} - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
    d.digits = std::to_string(magnitude);
    d.point = static_cast<int>(d.digits.size());
  }
  d.Trim();
  return d;
}

// A separator follows a digit when a multiple of three digits remains to its right: "1234567"
// gives "1,234,567" with ',' as separator.
std::string Group(const std::string& whole, char separator) {
  std::string out;
  const size_t n = whole.size();
  for (size_t i = 0; i < n; ++i) {
    out += whole[i];
    const size_t fromRight = n - 1 - i;
    if (fromRight > 0 && fromRight % 3 == 0) out += separator;
  }
  return out;
}

// Fixed form with `decimals` digits after the point; the sign is the caller's.
std::string Fixed(Decimal d, int decimals, bool grouped) {
  const Culture* culture = Culture::Current();
  // Rounded before it is split, so that a carry reaches the whole part: 9.996 with two decimals
  // gives "10.00".
  d.RoundDecimals(decimals);
  std::string whole = d.Whole();
  if (whole.empty()) whole = "0";
  std::string out = grouped ? Group(whole, culture->groupSeparator) : whole;
  if (decimals > 0) out += culture->decimalSeparator + d.Fraction(decimals);
  return out;
}

std::string Scientific(Decimal d, int decimals, char letter, int minExponentDigits, bool plusSign) {
  // The exponent is read after rounding because a carry can raise it: 9.96 with one decimal
  // becomes 1.0 with exponent 1.
  d.KeepDigits(decimals + 1);
  const int exponent = d.IsZero() ? 0 : d.point - 1;
  std::string mantissa(1, d.IsZero() ? '0' : d.digits[0]);
  if (decimals > 0) {
    mantissa += Culture::Current()->decimalSeparator;
    for (int i = 1; i <= decimals; ++i) mantissa += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
  }
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < minExponentDigits) digits.insert(0, minExponentDigits - digits.size(), '0');
  return mantissa + letter + (exponent < 0 ? "-" : (plusSign ? "+" : "")) + digits;
}

std::string Signed(bool negative, std::string text) { return negative ? "-" + text : text; }

// Negative numbers show their two's complement at the width of their own kind: -1 gives eight F
// digits as int32_t and sixteen as int64_t.
std::string Hex(const JsonValue& v, int digits, bool upper) {
  uint64_t bits = 0;
  if (const auto* i = v.If<int32_t>()) bits = static_cast<uint32_t>(*i);
  else if (const auto* u = v.If<uint32_t>()) bits = *u;
  else if (const auto* l = v.If<int64_t>()) bits = static_cast<uint64_t>(*l);
  static const char* lower = "0123456789abcdef";
  static const char* higher = "0123456789ABCDEF";
  std::string out;
  // Runs at least once, so that zero gives "0".
  do {
    out.insert(out.begin(), (upper ? higher : lower)[bits & 15]);
    bits >>= 4;
  } while (bits != 0);
  if (static_cast<int>(out.size()) < digits) out.insert(0, digits - out.size(), '0');
  return out;
}

// A letter and at most 9 digits; -1 precision when no digits follow.
bool ParseStandard(std::string_view pattern, char& letter, int& precision) {
  // Nine digits at most keep the precision within an int; longer patterns are handled as custom
  // ones.
  if (pattern.empty() || pattern.size() > 10) return false;
  const char c = pattern[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  precision = -1;
  if (pattern.size() > 1) {
    precision = 0;
    for (char d : pattern.substr(1)) {
      if (d < '0' || d > '9') return false;
      precision = precision * 10 + (d - '0');
    }
  }
  // Any letter is accepted here. One that Standard does not know ends in a FormatError and is not
  // tried as a custom pattern.
  letter = c;
  return true;
}

std::string Standard(const JsonValue& v, char letter, int precision) {
  const Culture* culture = Culture::Current();
  const Decimal d = ToDecimal(v);
  const bool fraction = IsFraction(v);
  const int decimals = precision < 0 ? 2 : precision;
  // The sign depends on the rounded value: with F2, -0.004 gives "0.00" but -0.005 gives "-0.01".
  auto signedUnlessZero = [&](Decimal rounded, std::string text) {
    return Signed(rounded.negative && !rounded.IsZero(), std::move(text));
  };
  Decimal rounded = d;
  rounded.RoundDecimals(decimals);
  switch (letter) {
    case 'F':
    case 'f':
      return signedUnlessZero(rounded, Fixed(d, decimals, false));
    case 'N':
    case 'n':
      return signedUnlessZero(rounded, Fixed(d, decimals, true));
    case 'C':
    case 'c':
      return signedUnlessZero(rounded, culture->currencySymbol + Fixed(d, decimals, true));
    case 'P':
    case 'p': {
      Decimal percent = d;
      percent.point += 2;
      Decimal shown = percent;
      shown.RoundDecimals(decimals);
      return signedUnlessZero(shown, Fixed(percent, decimals, true) + "%");
    }
    case 'D':
    case 'd': {
      if (fraction) throw FormatError("format: D takes whole numbers only");
      std::string whole = d.Whole();
      if (whole.empty()) whole = "0";
      // The precision counts digits without the sign: -5 with D3 gives "-005".
      if (precision > static_cast<int>(whole.size())) whole.insert(0, precision - whole.size(), '0');
      return Signed(d.negative && !d.IsZero(), whole);
    }
    case 'X':
    case 'x':
      if (fraction) throw FormatError("format: X takes whole numbers only");
      return Hex(v, precision, letter == 'X');
    case 'E':
    case 'e': {
      Decimal shown = d;
      shown.KeepDigits((precision < 0 ? 6 : precision) + 1);
      return Signed(shown.negative && !shown.IsZero(), Scientific(d, precision < 0 ? 6 : precision, letter, 3, true));
    }
    case 'G':
    case 'g':
    case 'R':
    case 'r': {
      const bool lower = letter == 'g' || letter == 'r';
      // A precision of 0 means the same as none, so G0 leaves a whole number in its plain form.
      if (!fraction && precision <= 0) return DataUtil::ToText(v);
      // Only G honours a precision; R ignores it and goes on to the shortest form.
      if (precision > 0 && (letter == 'G' || letter == 'g')) {
        std::string text = DataUtil::FormatGeneral(v.NumberAsDouble(), precision);
        if (lower) {
          for (char& ch : text) {
            if (ch == 'E') ch = 'e';
          }
        }
        return text;
      }
      // The shortest form that reads back as the same number.
      if (d.IsZero()) return "0";
      const int exponent = d.point - 1;
      const int kept = static_cast<int>(d.digits.size());
      if (exponent >= 15 || exponent < -5) {
        return Signed(d.negative, Scientific(d, kept - 1, lower ? 'e' : 'E', 2, true));
      }
      // Just enough decimals to show every digit: "125" with point 2 needs one and gives 12.5,
      // while "12" with point 4 needs none and gives 1200.
      return Signed(d.negative, Fixed(d, std::max(0, kept - d.point), false));
    }
    default:
      throw FormatError(std::string("format: unknown number format '") + letter + "'");
  }
}

// The sections of a custom pattern, split at ';' outside quotes and escapes.
std::vector<std::string_view> Sections(std::string_view pattern) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\\') {
      // The escaped character is skipped unseen, so an escaped ';' or quote has no effect. Both
      // passes in Custom must read escapes and quotes the same way.
      ++i;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      sections.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  // Because this throws, Custom can rely on each opening quote having its closing one.
  if (quote) throw FormatError("format: unclosed quote in \"" + std::string(pattern) + "\"");
  sections.push_back(pattern.substr(start));
  return sections;
}

constexpr std::string_view kPerMille = "\xE2\x80\xB0";

// Works in two passes over one section: the first counts the places and finds grouping and
// scaling, the second writes literals and digits in pattern order. The number is shifted and
// rounded in between, once the counts are known.
std::string Custom(const JsonValue& v, std::string_view pattern) {
  const Culture* culture = Culture::Current();
  const std::vector<std::string_view> sections = Sections(pattern);
  Decimal d = ToDecimal(v);
  std::string_view section = sections[0];
  bool showSign = true;
  // The choice is made on the value before scaling and rounding. With "0;(0)", -5 gives "(5)", the
  // second section supplying its own marks instead of a minus; when that section is absent or
  // empty, the first is used with a minus.
  if (d.IsZero() && sections.size() >= 3) {
    section = sections[2];
  } else if (d.negative && !d.IsZero() && sections.size() >= 2 && !sections[1].empty()) {
    section = sections[1];
    showSign = false;
  }

  // What the section asks for.
  int wholePlaces = 0, minWhole = 0, fractionPlaces = 0, minFraction = 0, scale = 0, pendingCommas = 0;
  bool grouped = false, inFraction = false, seenZero = false;
  for (size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '\\') {
      ++i;
    } else if (c == '\'' || c == '"') {
      i = section.find(c, i + 1);
      if (i == std::string_view::npos) break;
    } else if (c == '0' || c == '#') {
      if (inFraction) {
        ++fractionPlaces;
        // The last '0' sets the minimum, so a '#' before it is filled as well: "0.#0" always shows
        // two decimals.
        if (c == '0') minFraction = fractionPlaces;
      } else {
        // A comma means grouping only when another whole place follows it. Commas still pending at
        // the point or at the end divide by a thousand each.
        if (pendingCommas > 0 && wholePlaces > 0) grouped = true;
        pendingCommas = 0;
        ++wholePlaces;
        if (c == '0') seenZero = true;
        // After the first '0', later whole places are mandatory even when written '#': "0##" pads
        // 5 to "005".
        if (seenZero) ++minWhole;
      }
    } else if (c == ',' && !inFraction) {
      if (wholePlaces > 0) ++pendingCommas;
    } else if (c == '.' && !inFraction) {
      inFraction = true;
      scale += pendingCommas;
      pendingCommas = 0;
    } else if (c == '%') {
      d.point += 2;
    } else if (section.substr(i, kPerMille.size()) == kPerMille) {
      d.point += 3;
      i += kPerMille.size() - 1;
    }
  }
  if (!inFraction) scale += pendingCommas;
  // With "0,", 1234567 has its point moved from 7 to 4 and rounds to "1235".
  if (!d.IsZero()) d.point -= 3 * scale;
  // Rounding has to follow the shifts, as the places count digits of the scaled number.
  d.RoundDecimals(fractionPlaces);

  std::string whole = d.Whole();
  if (static_cast<int>(whole.size()) < minWhole) whole.insert(0, minWhole - whole.size(), '0');
  // Padded to all places first, then cut back to the mandatory ones: "0.0#" turns 1.5 into "50"
  // and then "5".
  std::string fraction = d.Fraction(fractionPlaces);
  while (static_cast<int>(fraction.size()) > minFraction && fraction.back() == '0') fraction.pop_back();

  std::string out;
  const int length = static_cast<int>(whole.size());
  int remaining = wholePlaces;
  size_t fractionAt = 0;
  bool first = true;
  inFraction = false;
  // Positions count from the right, starting at 0 for the units, so that grouping does not depend
  // on the length.
  auto emitWhole = [&](int fromRight) {
    out += whole[length - 1 - fromRight];
    if (grouped && fromRight > 0 && fromRight % 3 == 0) out += culture->groupSeparator;
  };
  for (size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '\\') {
      if (i + 1 < section.size()) out += section[++i];
    } else if (c == '\'' || c == '"') {
      const size_t end = section.find(c, i + 1);
      // No check for a missing closing quote is needed, as Sections has already refused such a
      // pattern.
      out += section.substr(i + 1, end - i - 1);
      i = end;
    } else if (c == '0' || c == '#') {
      if (inFraction) {
        if (fractionAt < fraction.size()) out += fraction[fractionAt++];
      } else {
        const int at = --remaining;
        // The first place also writes the digits that have no place of their own: "00" shows 12345
        // in full. Later places write one digit each, so literals can stand between them:
        // "000-0000" gives "555-1234" for 5551234.
        if (first) {
          for (int k = length - 1; k >= at; --k) emitWhole(k);
          first = false;
        } else if (at < length) {
          emitWhole(at);
        }
      }
    } else if (c == '.') {
      if (!inFraction) {
        // Without whole places, no placeholder writes the whole part, so it goes in front of the
        // point: ".00" gives "12.50" for 12.5.
        if (wholePlaces == 0) out += whole;
        // No separator when the optional places came out empty: "0.##" gives "3" for 3.
        if (!fraction.empty()) out += culture->decimalSeparator;
        inFraction = true;
      }
    } else if (c == ',') {
      // grouping and scaling are applied to the digits
    } else {
      out += c;
    }
  }
  // The minus goes in front of literals too, so "$0" gives "-$5" for -5. A value rounded to zero
  // gets none.
  if (showSign && d.negative && !d.IsZero()) out.insert(0, "-");
  return out;
}

// A positive alignment pads on the left, a negative one on the right. Text that is already wide
// enough is left whole, never cut.
void Pad(std::string& text, int alignment) {
  // Alignment counts characters, so a UTF-8 text counts its code points.
  size_t characters = 0;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx; counting the others counts code points.
    if ((c & 0xC0) != 0x80) ++characters;
  }
  const size_t width = static_cast<size_t>(alignment < 0 ? -static_cast<int64_t>(alignment) : alignment);
  if (characters >= width) return;
  if (alignment > 0) text.insert(0, width - characters, ' ');
  else text.append(width - characters, ' ');
}

}  // namespace

std::string CompositeFormat::FormatNumber(const JsonValue& number, std::string_view pattern) {
  PATCHABLE_STATIC(FormatNumber, number, pattern);
  // Strings, booleans and other values that are not numbers ignore the pattern.
  if (!number.IsNumber()) return DataUtil::ToText(number);
  if (pattern.empty()) return DataUtil::ToText(number);
  // Infinity and NaN have no decimal digits, so they must not reach ToDecimal.
  if (IsFraction(number) && !std::isfinite(number.NumberAsDouble())) return DataUtil::ToText(number);
  char letter = 0;
  int precision = -1;
  if (ParseStandard(pattern, letter, precision)) return Standard(number, letter, precision);
  return Custom(number, pattern);
}

std::string CompositeFormat::FormatDate(const DateTime& date, std::string_view pattern) {
  PATCHABLE_STATIC(FormatDate, date, pattern);
  const Culture* c = Culture::Current();
  std::string format(pattern);
  // An empty pattern becomes "G", and the switch then replaces the empty format copied above.
  if (pattern.empty()) pattern = "G";
  // Only a single character is looked up here; longer patterns go to DateTime::ToString as they
  // are.
  if (pattern.size() == 1) {
    switch (pattern[0]) {
      case 'd': format = c->shortDate; break;
      case 'D': format = c->longDate; break;
      case 't': format = c->shortTime; break;
      case 'T': format = c->longTime; break;
      case 'f': format = c->longDate + " " + c->shortTime; break;
      case 'F': format = c->longDate + " " + c->longTime; break;
      case 'g': format = c->shortDate + " " + c->shortTime; break;
      case 'G': format = c->shortDate + " " + c->longTime; break;
      case 'M':
      case 'm': format = c->monthDay; break;
      case 'Y':
      case 'y': format = c->yearMonth; break;
      case 's': format = "yyyy'-'MM'-'dd'T'HH':'mm':'ss"; break;
      default: throw FormatError("format: unknown date format '" + std::string(pattern) + "'");
    }
  }
  try {
    return date.ToString(format);
  } catch (const std::invalid_argument& e) {
    throw FormatError(e.what());
  }
}

std::string CompositeFormat::FormatValue(const FormatArg& arg, std::string_view pattern) {
  PATCHABLE_STATIC(FormatValue, arg, pattern);
  if (const DateTime* date = std::get_if<DateTime>(&arg)) return FormatDate(*date, pattern);
  return FormatNumber(std::get<JsonValue>(arg), pattern);
}

// One pass from left to right. Doubled braces are tested before single ones, so "{{0}}" gives the
// text "{0}" and reads no argument.
std::string CompositeFormat::Format(std::string_view format, const std::vector<FormatArg>& args) {
  PATCHABLE_STATIC(Format, format, args);
  std::string out;
  const size_t n = format.size();
  auto fail = [&](const std::string& why) -> FormatError {
    return FormatError("format \"" + std::string(format) + "\": " + why);
  };
  auto skipBlanks = [&](size_t& i) {
    while (i < n && format[i] == ' ') ++i;
  };
  for (size_t i = 0; i < n;) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < n && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      throw fail("a lone '}'");
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    ++i;
    size_t index = 0;
    const size_t digitsStart = i;
    while (i < n && format[i] >= '0' && format[i] <= '9') {
      index = index * 10 + static_cast<size_t>(format[i] - '0');
      // Tested after each digit, so a long run of digits is refused before the index can overflow;
      // the alignment has the same limit.
      if (index >= 1000000) throw fail("an index out of range");
      ++i;
    }
    if (i == digitsStart) throw fail("a placeholder without index");
    skipBlanks(i);
    int alignment = 0;
    if (i < n && format[i] == ',') {
      ++i;
      skipBlanks(i);
      bool negative = false;
      if (i < n && format[i] == '-') {
        negative = true;
        ++i;
      }
      const size_t alignStart = i;
      while (i < n && format[i] >= '0' && format[i] <= '9') {
        alignment = alignment * 10 + (format[i] - '0');
        if (alignment >= 1000000) throw fail("an alignment out of range");
        ++i;
      }
      if (i == alignStart) throw fail("an alignment without digits");
      if (negative) alignment = -alignment;
      skipBlanks(i);
    }
    std::string_view pattern;
    if (i < n && format[i] == ':') {
      const size_t start = ++i;
      // The pattern ends at the first '}', even inside quotes, so no pattern can contain a brace.
      while (i < n && format[i] != '}') {
        if (format[i] == '{') throw fail("a '{' inside a pattern");
        ++i;
      }
      pattern = format.substr(start, i - start);
    }
    if (i >= n || format[i] != '}') throw fail("an unclosed placeholder");
    ++i;
    // Checked once the whole placeholder has been parsed, so a syntax error is reported ahead of a
    // missing argument. Unused arguments are ignored.
    if (index >= args.size()) throw fail("no argument " + std::to_string(index));
    // For "{0,5:F1}" and 2.25 the pattern is "F1", the text "2.3", and Pad puts two spaces in
    // front.
    std::string text = FormatValue(args[index], pattern);
    if (alignment != 0) Pad(text, alignment);
    out += text;
  }
  return out;
}

}  // namespace qemo
