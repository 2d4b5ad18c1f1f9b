/*
 * Checks the plain text that DataUtil::ToText gives for each kind of JSON value. A single table
 * pairs values with exact texts, and a row's name labels its failure. Most rows guard number
 * output, where the digit count and the switch to exponent form depend on whether the value is a
 * float or a double.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/data_util.h"
#include "core/json.h"

namespace qemo {
namespace {

struct TextCase {
  const char* name;
  JsonValue value;
  const char* text;
};

// Doubles show up to 15 significant digits and floats up to 7. Exponent form starts when the
// exponent reaches that count or falls below -5, so 0.00001 stays plain while 0.0000015 does not.
// The choice must follow the rounding: 999999999999999.9 becomes 1E+15 only once it is cut to 15
// digits.
TEST(DataUtilTextTest, TextFormsOfEveryKind) {
  const TextCase cases[] = {
      {"null", JsonValue(), ""},
      {"text", JsonValue("abc"), "abc"},
      {"true", JsonValue(true), "True"},
      {"false", JsonValue(false), "False"},
      {"int32", JsonValue(int32_t{-5}), "-5"},
      {"uint32", JsonValue(uint32_t{4000000000u}), "4000000000"},
      {"int64", JsonValue(int64_t{12}), "12"},
      {"int64 beyond doubles", JsonValue(int64_t{9007199254740993}), "9007199254740993"},
      {"double", JsonValue(0.1), "0.1"},
      {"double, 15 digits", JsonValue(1.0 / 3), "0.333333333333333"},
      {"double, 15 digits rounded up", JsonValue(2.0 / 3), "0.666666666666667"},
      {"double, whole", JsonValue(100.0), "100"},
      {"double, 15 digits whole", JsonValue(123456789012345.0), "123456789012345"},
      {"double, exponent 15", JsonValue(1e15), "1E+15"},
      {"double, exponent -5 stays plain", JsonValue(0.00001), "0.00001"},
      {"double, exponent -6", JsonValue(0.0000015), "1.5E-06"},
      {"double, negative", JsonValue(-2.5), "-2.5"},
      {"double, negative zero", JsonValue(-0.0), "0"},
      {"float, 7 digits", JsonValue(1.0f / 3), "0.3333333"},
      {"float, 7 digits whole", JsonValue(1234567.0f), "1234567"},
      {"float, exponent 7", JsonValue(12345678.0f), "1.234568E+07"},
      {"float 0.1", JsonValue(0.1f), "0.1"},
      {"double, rounding carries into the exponent", JsonValue(999999999999999.9), "1E+15"},
      {"infinity", JsonValue(std::numeric_limits<double>::infinity()), "Infinity"},
      {"not a number", JsonValue(std::numeric_limits<double>::quiet_NaN()), "NaN"},
      {"object", ParseJson(R"({"a": 1, "b": [true]})"), R"({"a":1,"b":[true]})"},
      {"array", ParseJson(R"([1, "x"])"), R"([1,"x"])"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(DataUtil::ToText(c.value), c.text) << c.name;
  }
}

}  // namespace
}  // namespace qemo
