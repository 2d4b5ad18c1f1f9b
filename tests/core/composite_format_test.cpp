/*
 * Checks how composite format strings with numbered placeholders become text. Tables of rows go
 * through one helper that formats and compares, while malformed strings have their own loop that
 * expects FormatError. Arguments are JSON values or dates, and the same pattern letter can mean
 * different things for the two. The current culture is state shared by the tests: the yuan sign
 * and the Chinese date forms need zh-CN, so the test that switches to en-US has to switch back.
 */
#include "core/composite_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/culture.h"
#include "core/json.h"

namespace qemo {
namespace {

struct Case {
  const char* format;
  std::vector<FormatArg> args;
  const char* expected;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::string text;
    // A throw ends this helper at once and skips the remaining rows, since there would be no text
    // to compare.
    ASSERT_NO_THROW(text = CompositeFormat::Format(c.format, c.args));
    EXPECT_EQ(text, c.expected);
  }
}

// Doubled braces stand for one literal brace, so "{{{0}}}" with 7 reads as "{", the placeholder
// and "}". The width is a minimum and counts characters, not UTF-8 bytes: two Chinese characters
// in width 4 get two spaces. A null argument prints nothing, and a number pattern on text is
// ignored.
TEST(CompositeFormatTest, PlaceholdersBracesAndAlignment) {
  ExpectCases({
      {"{0}", {JsonValue("a")}, "a"},
      {"{1}-{0}-{1}", {JsonValue(1), JsonValue("b")}, "b-1-b"},
      {"{{{0}}}", {JsonValue(7)}, "{7}"},
      {"{{0}}", {}, "{0}"},
      {"[{0,5}]", {JsonValue("ab")}, "[   ab]"},
      {"[{0,-5}]", {JsonValue("ab")}, "[ab   ]"},
      {"[{0,2}]", {JsonValue("abcd")}, "[abcd]"},
      {"[{0,4}]", {JsonValue("房卡")}, "[  房卡]"},
      {"[{0,8:N2}]", {JsonValue(1234.5)}, "[1,234.50]"},
      {"[{0 , -6 :0.0}]", {JsonValue(2.25)}, "[2.3   ]"},
      {"{0}{1}", {JsonValue(), JsonValue(true)}, "True"},
      {"{0}", {JsonValue(false)}, "False"},
      {"{0:N2}", {JsonValue("text")}, "text"},
      {"no placeholders", {}, "no placeholders"},
  });
}

TEST(CompositeFormatTest, ObjectsAndArraysAsJsonText) {
  ExpectCases({
      {"{0}", {ParseJson(R"({"a":1})")}, R"({"a":1})"},
      {"{0}", {ParseJson("[1,2.5]")}, "[1,2.5]"},
  });
}

// Halves round away from zero (0.125 gives 0.13), and a value that rounds to zero loses its minus
// sign. D pads the digits without counting the sign. 9007199254740993 is 2^53 + 1, which a double
// cannot hold, so integers must not pass through one.
TEST(CompositeFormatTest, StandardNumberPatterns) {
  ExpectCases({
      {"{0:N2}", {JsonValue(int64_t{1234567})}, "1,234,567.00"},
      {"{0:N0}", {JsonValue(-1234.5)}, "-1,235"},
      {"{0:N}", {JsonValue(0.125)}, "0.13"},
      {"{0:n1}", {JsonValue(-0.04)}, "0.0"},
      {"{0:F1}", {JsonValue(2.45f)}, "2.5"},
      {"{0:F3}", {JsonValue(int32_t{5})}, "5.000"},
      {"{0:F0}", {JsonValue(2.5)}, "3"},
      {"{0:D5}", {JsonValue(int32_t{-42})}, "-00042"},
      {"{0:D}", {JsonValue(int64_t{9007199254740993})}, "9007199254740993"},
      {"{0:X}", {JsonValue(int32_t{255})}, "FF"},
      {"{0:x4}", {JsonValue(int32_t{-1})}, "ffffffff"},
      {"{0:P1}", {JsonValue(0.1234)}, "12.3%"},
      {"{0:C}", {JsonValue(1234.5)}, "¥1,234.50"},
      {"{0:E2}", {JsonValue(12345.0)}, "1.23E+004"},
      {"{0:e}", {JsonValue(0.0)}, "0.000000e+000"},
      {"{0:G}", {JsonValue(int64_t{12})}, "12"},
      {"{0:G3}", {JsonValue(3.14159)}, "3.14"},
      {"{0:R}", {JsonValue(0.1)}, "0.1"},
      {"{0:N2}", {JsonValue(std::numeric_limits<int64_t>::min())}, "-9,223,372,036,854,775,808.00"},
  });
}

// A comma right before the point divides by 1000, so 12345 becomes 12.345 and prints as 12.3. With
// sections, the negative one gets the magnitude and supplies its own sign. The double nearest
// 1.005 lies slightly below it, yet 1.01 is expected, so rounding must follow the decimal digits.
TEST(CompositeFormatTest, CustomNumberPatterns) {
  ExpectCases({
      {"{0:0.00}", {JsonValue(3.14159)}, "3.14"},
      {"{0:0.00}", {JsonValue(int64_t{3})}, "3.00"},
      {"{0:0.##}", {JsonValue(3.1)}, "3.1"},
      {"{0:0.##}", {JsonValue(int64_t{3})}, "3"},
      {"{0:#.##}", {JsonValue(0.5)}, ".5"},
      {"{0:#}", {JsonValue(int64_t{0})}, ""},
      {"{0:000}", {JsonValue(int64_t{7})}, "007"},
      {"{0:#,##0}", {JsonValue(int64_t{1234567})}, "1,234,567"},
      {"{0:#,##0.0}", {JsonValue(-1234.56)}, "-1,234.6"},
      {"{0:0,.0}", {JsonValue(int64_t{12345})}, "12.3"},
      {"{0:0%}", {JsonValue(0.256)}, "26%"},
      {"{0:###-####}", {JsonValue(int64_t{5551234})}, "555-1234"},
      {"{0:0'分'}", {JsonValue(int64_t{90})}, "90分"},
      {"{0:\\#0}", {JsonValue(int64_t{5})}, "#5"},
      {"{0:+0;-0;零}", {JsonValue(int64_t{-3})}, "-3"},
      {"{0:+0;(0);零}", {JsonValue(int64_t{-3})}, "(3)"},
      {"{0:+0;-0;零}", {JsonValue(int64_t{0})}, "零"},
      {"{0:+0;-0;零}", {JsonValue(int64_t{4})}, "+4"},
      {"{0:0.0}", {JsonValue(-0.01)}, "0.0"},
      {"{0:0.00}", {JsonValue(1.005)}, "1.01"},
      {"{0:0.0}", {JsonValue(9.96)}, "10.0"},
  });
}

TEST(CompositeFormatTest, DatePatternsInTheDeviceCulture) {
  const DateTime date = DateTime::FromParts(2024, 5, 1, 8, 5, 9, 0, DateTimeKind::Local);
  ExpectCases({
      {"{0:yyyy-MM-dd HH:mm}", {date}, "2024-05-01 08:05"},
      {"{0:MM/dd}", {date}, "05/01"},
      {"{0}", {date}, "2024/5/1 8:05:09"},
      {"{0:d}", {date}, "2024/5/1"},
      {"{0:D}", {date}, "2024年5月1日"},
      {"{0:t}", {date}, "8:05"},
      {"{0:g}", {date}, "2024/5/1 8:05"},
      {"{0:M}", {date}, "5月1日"},
      {"{0:s}", {date}, "2024-05-01T08:05:09"},
      {"{0,12:HH:mm:ss}", {date}, "    08:05:09"},
  });
  // From here the same date and the C pattern must follow the new culture, without being told of
  // it through an argument.
  ASSERT_TRUE(Culture::SetCurrent("en-US"));
  ExpectCases({
      {"{0}", {date}, "5/1/2024 8:05:09 AM"},
      {"{0:C}", {JsonValue(-2.5)}, "-$2.50"},
  });
  // Later tests in the same process would otherwise see dollar signs and English dates.
  ASSERT_TRUE(Culture::SetCurrent("zh-CN"));
  // An unknown name is refused and leaves the current culture as it was, which the next line
  // confirms.
  EXPECT_FALSE(Culture::SetCurrent("xx-XX"));
  EXPECT_EQ(Culture::Current()->name, "zh-CN");
}

// D and X accept whole numbers only, so 1.5 raises with either. A placeholder inside a pattern is
// not expanded, and a lone closing brace is as wrong as an unclosed opening one.
TEST(CompositeFormatTest, MalformedTextsAndMissingArgumentsAreErrors) {
  const std::vector<std::pair<const char*, std::vector<FormatArg>>> cases = {
      {"{1}", {JsonValue(1)}},
      {"{0}", {}},
      {"{", {JsonValue(1)}},
      {"}", {}},
      {"a}b", {}},
      {"{0", {JsonValue(1)}},
      {"{x}", {JsonValue(1)}},
      {"{}", {JsonValue(1)}},
      {"{0,}", {JsonValue(1)}},
      {"{0,a}", {JsonValue(1)}},
      {"{0:N{1}}", {JsonValue(1), JsonValue(2)}},
      {"{0:D2}", {JsonValue(1.5)}},
      {"{0:X}", {JsonValue(1.5)}},
      {"{0:Z}", {JsonValue(1)}},
      {"{0:'open}", {JsonValue(1)}},
      {"{0:Q}", {DateTime::FromParts(2024, 1, 1)}},
      {"{0:yyyy 'open}", {DateTime::FromParts(2024, 1, 1)}},
  };
  for (const auto& [format, args] : cases) {
    SCOPED_TRACE(format);
    EXPECT_THROW(CompositeFormat::Format(format, args), FormatError);
  }
}

}  // namespace
}  // namespace qemo
