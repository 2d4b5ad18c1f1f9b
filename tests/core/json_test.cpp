/*
 * Pins down how JSON text becomes a JsonValue tree and back: the kind a number takes, the offset
 * where parsing fails, and the exact text written. Many tests are tables of input and expected
 * result run through ParseJson or WriteJson, some in both directions. The others cover the tree
 * itself: equality, nodes shared between values, and the member order of JsonObject. The kind is
 * checked before a result of If<T>() is dereferenced.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace qemo {
namespace {

// A whole number that fits 64 signed bits is Int64, however small; 9223372036854775808, one past
// the maximum, becomes Double. A point or an exponent makes a Double even of a whole value, as
// with 5.0 and 1e3.
TEST(JsonReader, NumbersTakeTheKindsTheReaderPromises) {
  struct Case {
    const char* text;
    JsonKind kind;
  } cases[] = {
      {"0", JsonKind::Int64},
      {"-7", JsonKind::Int64},
      {"4294967296", JsonKind::Int64},
      {"9223372036854775807", JsonKind::Int64},
      {"-9223372036854775808", JsonKind::Int64},
      {"9223372036854775808", JsonKind::Double},
      {"18446744073709551616", JsonKind::Double},
      {"5.0", JsonKind::Double},
      {"1e3", JsonKind::Double},
      {"true", JsonKind::Bool},
      {"null", JsonKind::Null},
      {"\"x\"", JsonKind::String},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseJson(c.text).kind(), c.kind) << c.text;
  }
  const JsonValue smallest = ParseJson("-9223372036854775808");
  ASSERT_TRUE(smallest.If<int64_t>());
  EXPECT_EQ(*smallest.If<int64_t>(), std::numeric_limits<int64_t>::min());
  const JsonValue beyond = ParseJson("9223372036854775808");
  ASSERT_TRUE(beyond.If<double>());
  EXPECT_EQ(*beyond.If<double>(), 9223372036854775808.0);
}

// 1.7976931348623158e308 is nearer to the largest double than to the next step up, so it reads as
// that double. An exponent above 308 can still be fine: 0.0000001e310 is 1e303, since 310 - 7 =
// 303. The row of 17 digits and 292 zeros also rounds to the largest double.
TEST(JsonReader, NumbersNearTheEdgesOfTheDoubleRangeReadExactly) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {"0e300", 0.0},
      {"-0.0e-400", -0.0},
      {"1e-324", 0.0},                     // below half the smallest double
      {"2.4703282292062327e-324", 0.0},    // just below that half
      {"2.4703282292062328e-324", 4.9406564584124654e-324},
      {"4.99220000001910455044e-344", 0.0},
      {"-1e-400", -0.0},
      {"1.7976931348623158e308", 1.7976931348623157e308},
      {"2.2250738585072011e-308", 2.2250738585072009e-308},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.0000001e310", 1e303},  // fraction digits allow a larger exponent
      {"1e308", 1e308},
      {"17976931348623158" + std::string(292, '0') + ".0", 1.7976931348623157e308},  // 309 digits
      {"-1" + std::string(299, '0') + ".5e-299", -1.0},
  };
  for (const auto& c : cases) {
    JsonValue v = ParseJson(c.text);
    ASSERT_TRUE(v.If<double>()) << c.text;
    EXPECT_EQ(*v.If<double>(), c.value) << c.text;
    // 0.0 == -0.0 holds, so the sign is compared separately to tell that -1e-400 became negative
    // zero.
    EXPECT_EQ(std::signbit(*v.If<double>()), std::signbit(c.value)) << c.text;
  }
}

// The second "a" overwrites the 1 in slot 0 and adds no entry, leaving a = 3, then b = 2.
TEST(JsonReader, DuplicateKeyKeepsFirstPositionAndLastValue) {
  auto obj = ParseJsonObject(R"({"a":1,"b":2,"a":3})");
  ASSERT_EQ(obj->size(), 2u);
  EXPECT_EQ(obj->at(0).first, "a");
  ASSERT_TRUE(obj->at(0).second.If<int64_t>());
  EXPECT_EQ(*obj->at(0).second.If<int64_t>(), 3);
  EXPECT_EQ(obj->at(1).first, "b");
}

// A structure cut short fails at the length of the text: {"a": has 5 bytes and fails at 5. A bad
// or cut UTF-8 character is reported at its lead byte, a number out of range at its first
// character, sign included. For offset 22, the second string opens at 17 and two escapes of two
// bytes fill 18 to 21.
TEST(JsonReader, InvalidTextFailsNamingTheOffset) {
  struct Case {
    std::string text;
    size_t offset;
  } cases[] = {
      {R"({"a":1} x)", 8},          // trailing garbage
      {R"({"a":)", 5},              // truncated
      {"[1,2", 4},                  // truncated array
      {"\"\xC3\x28\"", 1},          // invalid UTF-8
      {"\"\xE4\xBD", 1},              // UTF-8 cut short at the end
      {std::string("[1]\0[2]", 7), 3},  // an embedded NUL does not end the text
      {"", 0},
      {"{'a':1}", 1},
      {"1e309", 0},                 // past the double range
      {"[1,1.7976931348623159e308]", 3},  // just past the largest double
      {"-1.7976931348623189e308", 0},
      {"[1844674407370623157e308]", 1},
      {R"(["\ud83d\ude00", "\\\"\ude00"])", 22},  // a low surrogate escape without its high half
      {R"({"\udc00":1})", 2},
      // Too big for the reader although the value fits: an exponent past 308, or an
      // integer part of 309 digits and more, whatever follows.
      {"0e400", 0},
      {"[1,-0.00e0999]", 3},
      {"2" + std::string(308, '0') + "e-10", 0},
      {"[\"e999\",2" + std::string(308, '0') + ".5e-300]", 8},
  };
  for (const auto& c : cases) {
    try {
      ParseJson(c.text);
      ADD_FAILURE() << "parsed: " << c.text;
    } catch (const JsonParseError& e) {
      EXPECT_EQ(e.offset(), c.offset) << c.text << " -> " << e.what();
      EXPECT_NE(std::string(e.what()).find("offset " + std::to_string(c.offset)), std::string::npos);
    }
  }
  // Valid JSON, yet ParseJsonObject treats a root that is no object as a parse error.
  EXPECT_THROW(ParseJsonObject("[1]"), JsonParseError);
  // An empty view may point nowhere (a fuzzer's empty input does); it is the same error.
  try {
    ParseJson(std::string_view());
    ADD_FAILURE() << "parsed an empty view";
  } catch (const JsonParseError& e) {
    EXPECT_EQ(e.offset(), 0u);
  }
}

// Whole floating values get ".0" so that they read back as Double and not Int64. A float is
// shortened by its own precision, so 0.1f gives 0.1 and not the longer digits of the widened
// double. JSON has no NaN or infinity; both become null.
TEST(JsonWriter, FloatingValuesStayFloatingAndShortest) {
  struct Case {
    JsonValue value;
    const char* text;
  } cases[] = {
      {JsonValue(5.0), "5.0"},
      {JsonValue(-0.5), "-0.5"},
      {JsonValue(0.1), "0.1"},
      {JsonValue(1e21), "1e+21"},
      {JsonValue(0.1f), "0.1"},
      {JsonValue(3.0f), "3.0"},
      {JsonValue(std::numeric_limits<double>::quiet_NaN()), "null"},
      {JsonValue(std::numeric_limits<double>::infinity()), "null"},
      {JsonValue(-std::numeric_limits<float>::infinity()), "null"},
      {JsonValue(int32_t{-3}), "-3"},
      {JsonValue(uint32_t{4294967295u}), "4294967295"},
      {JsonValue(int64_t{-9223372036854775807LL - 1}), "-9223372036854775808"},
      {JsonValue("a\"b\\c\n\x01/é"), "\"a\\\"b\\\\c\\n\\u0001/é\""},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteJson(c.value), c.text);
}

// The writer lays out floating values itself; the text must be std::to_chars's shortest
// form (with ".0" after a whole number) for every value, also where the plain and the
// exponent forms are close in length.
template <class F, class Bits>
void ExpectWrittenAsToChars(Bits bits) {
  F value;
  static_assert(sizeof value == sizeof bits);
  std::memcpy(&value, &bits, sizeof value);
  if (!std::isfinite(value)) return;
  char buffer[64];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::string expected(buffer, end);
  if (expected.find_first_of(".e") == std::string::npos) expected += ".0";
  ASSERT_EQ(WriteJson(JsonValue(value)), expected) << "bits " << bits;
}

TEST(JsonWriter, FloatingValuesAreWrittenAsTheShortestStandardForm) {
  const double doubles[] = {1e15,  1e16,   1e17,    123e20,  1.5e300, 1e-5,    1.2345e-7, 0.001,   123456.0,
                            1e22,  1e23,   9e15,    -0.0,    5e-324,  1e-300,  2.5,       1e100,   1.7976931348623157e308,
                            100.0, 1234.5, 0.0001, 1e-4,    12e-5,   9.5367431640625e-07, 72057594037927936.0};
  for (double d : doubles) ExpectWrittenAsToChars<double>(std::bit_cast<uint64_t>(d));
  const float floats[] = {1e7f, 1e8f, 3.4028235e38f, 1e-45f, 0.3f, 16777216.0f, 1.5e-7f};
  for (float f : floats) ExpectWrittenAsToChars<float>(std::bit_cast<uint32_t>(f));
  // Random bit patterns cover every exponent; random short decimals the plain forms.
  uint64_t state = 0x2545F4914F6CDD1Dull;
  // A xorshift generator with a fixed seed, so that a failing value turns up again on the next
  // run. The state must not start at zero, because shifts and xors would keep it there.
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 100000; ++i) {
    ExpectWrittenAsToChars<double>(next());
    ExpectWrittenAsToChars<float>(static_cast<uint32_t>(next()));
    const double power[] = {1e-9, 1e-6, 1e-3, 1, 1e3, 1e6, 1e9, 1e12, 1e15, 1e18};
    // Up to five digits times a power of ten, such as 1234 * 1e-3; random bit patterns seldom give
    // values this short.
    const double shortDecimal = static_cast<double>(next() % 100000) * power[next() % std::size(power)];
    ExpectWrittenAsToChars<double>(std::bit_cast<uint64_t>(shortDecimal));
    ExpectWrittenAsToChars<float>(std::bit_cast<uint32_t>(static_cast<float>(shortDecimal)));
  }
}

TEST(JsonWriter, EveryControlByteIsWrittenAsItsEscapeAndReadsBackTheSame) {
  // The short escapes where JSON has one, \u00XX otherwise; the first byte after them
  // goes as it is.
  struct Case {
    int byte;
    const char* escape;
  } cases[] = {
      {0x00, "\\u0000"}, {0x01, "\\u0001"}, {0x02, "\\u0002"}, {0x03, "\\u0003"}, {0x04, "\\u0004"},
      {0x05, "\\u0005"}, {0x06, "\\u0006"}, {0x07, "\\u0007"}, {0x08, "\\b"}, {0x09, "\\t"}, {0x0A, "\\n"},
      {0x0B, "\\u000B"}, {0x0C, "\\f"}, {0x0D, "\\r"}, {0x0E, "\\u000E"}, {0x0F, "\\u000F"}, {0x10, "\\u0010"},
      {0x11, "\\u0011"}, {0x12, "\\u0012"}, {0x13, "\\u0013"}, {0x14, "\\u0014"}, {0x15, "\\u0015"},
      {0x16, "\\u0016"}, {0x17, "\\u0017"}, {0x18, "\\u0018"}, {0x19, "\\u0019"}, {0x1A, "\\u001A"},
      {0x1B, "\\u001B"}, {0x1C, "\\u001C"}, {0x1D, "\\u001D"}, {0x1E, "\\u001E"}, {0x1F, "\\u001F"},
      {0x20, " "}
  };
  static_assert(std::size(cases) == 0x21);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byte);
    // Appended as a char, so 0x00 becomes part of the string instead of ending it.
    const std::string text = std::string("a") + static_cast<char>(c.byte) + "b";
    const std::string written = WriteJson(JsonValue(text));
    EXPECT_EQ(written, std::string("\"a") + c.escape + "b\"");
    JsonValue read;
    ASSERT_NO_THROW(read = ParseJson(written)) << written;
    ASSERT_TRUE(read.String());
    EXPECT_EQ(*read.String(), text);
  }
}

TEST(JsonWriter, EscapesAnywhereInLongTextsAreFoundAndTheRestCopied) {
  // Texts are scanned eight bytes at a time: an escape at each position of a long text,
  // beside multi-byte characters and DEL, which go as they are.
  struct Case {
    char byte;
    const char* escape;
  } cases[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\x01', "\\u0001"}, {'\x1F', "\\u001F"}, {'\n', "\\n"}, {'\x7F', "\x7F"}};
  // The letter after \xA9 must not be a hex digit, or it would be read as part of the escape. With
  // the inserted byte the text has 35 bytes: four groups of eight and a tail of three.
  const std::string plain = "0123456789abcdef\xC3\xA9ghijklmnopqrstuv";
  for (const auto& c : cases) {
    // The bound includes size(), so the byte is also tried after the last character.
    for (size_t at = 0; at <= plain.size(); ++at) {
      if (at == plain.find('\xA9')) continue;  // inside the two bytes of the character
      SCOPED_TRACE(testing::Message() << int(c.byte) << " at " << at);
      std::string text = plain;
      text.insert(at, 1, c.byte);
      std::string expected = plain;
      expected.insert(at, c.escape);
      EXPECT_EQ(WriteJson(JsonValue(text)), "\"" + expected + "\"");
      JsonValue read = ParseJson(WriteJson(JsonValue(text)));
      ASSERT_TRUE(read.String());
      EXPECT_EQ(*read.String(), text);
    }
  }
}

TEST(JsonWriter, RoundTripKeepsEveryKindTheReaderProduces) {
  // Raw strings pass the escapes to the parser undecoded, so "s" gets a NUL in its middle.
  // 0.30000000000000004 needs its 17 digits to survive, and 5.0 must not come back as an integer.
  const char* text =
      R"({"i":-12,"big":9223372036854775807,"d":0.30000000000000004,"w":5.0,"e":1e-300,)"
      R"("s":"\u4e2d\u0000x","t":true,"n":null,"o":{"k":[1,[2,{}],[]]}})";
  JsonValue first = ParseJson(text);
  std::string written = WriteJson(first);
  JsonValue second = ParseJson(written);
  EXPECT_EQ(first, second) << written;
  EXPECT_EQ(WriteJson(second), written);
}

TEST(JsonValue, EqualityComparesExactKindsAndContent) {
  EXPECT_FALSE(JsonValue(int64_t{5}) == JsonValue(int32_t{5}));
  EXPECT_FALSE(JsonValue(5.0) == JsonValue(5.0f));
  EXPECT_TRUE(ParseJson(R"({"a":[1,{"b":2}]})") == ParseJson(R"({"a":[1,{"b":2}]})"));
  // Member order counts: the same keys and values in another order compare unequal.
  EXPECT_FALSE(ParseJson(R"({"a":1,"b":2})") == ParseJson(R"({"b":2,"a":1})"));
  EXPECT_FALSE(ParseJson("[1,2]") == ParseJson("[1,2,3]"));
}

// a, b and inner hold one object, so the change made through b is read back through inner. A null
// JsonObjectPtr makes a null value, not an object that points nowhere.
TEST(JsonValue, NodesAreSharedNotCopied) {
  auto inner = MakeObject({{"x", int32_t{1}}});
  JsonValue a(inner);
  JsonValue b = a;
  b.ObjectRaw()->Set("x", int32_t{2});
  ASSERT_EQ(inner->Get("x").kind(), JsonKind::Int32);
  EXPECT_EQ(*inner->Find("x")->If<int32_t>(), 2);
  EXPECT_TRUE(JsonValue(JsonObjectPtr()).IsNull());

  JsonValue moved = std::move(a);
  EXPECT_TRUE(a.IsNull());  // NOLINT: a moved-from value is defined to be null
  EXPECT_TRUE(moved.IsObject());
}

// With 200000 levels, recursion once per level in parsing, writing, comparing or destroying the
// tree would be likely to exhaust the stack.
TEST(JsonValue, DeepNestingNeitherOverflowsNorLeaks) {
  const int depth = 200000;
  std::string text(depth, '[');
  text += std::string(depth, ']');
  JsonValue v = ParseJson(text);
  std::string written = WriteJson(v);
  EXPECT_EQ(written, text);
  EXPECT_TRUE(v == ParseJson(written));
}

TEST(JsonObject, LargeObjectsKeepOrderAndFindEveryKeyAfterRemovals) {
  JsonObject obj;
  for (int i = 0; i < 200; ++i) obj.Add("k" + std::to_string(i), int32_t{i});
  EXPECT_THROW(obj.Add("k17", int32_t{0}), JsonDuplicateKeyError);
  ASSERT_EQ(obj.Get("k17").kind(), JsonKind::Int32);
  EXPECT_EQ(*obj.Find("k17")->If<int32_t>(), 17);
  // Removes 67 of the 200 keys, k0 to k198 in steps of three. The walk below must then meet k1,
  // k2, k4, k5 and so on, its inner loop stepping over the removed numbers.
  for (int i = 0; i < 200; i += 3) EXPECT_TRUE(obj.Remove("k" + std::to_string(i)));
  EXPECT_FALSE(obj.Remove("k0"));
  int expected = 0;
  for (const auto& [key, value] : obj) {
    while (expected % 3 == 0) ++expected;
    EXPECT_EQ(key, "k" + std::to_string(expected));
    ASSERT_TRUE(value.If<int32_t>()) << key;
    EXPECT_EQ(*value.If<int32_t>(), expected);
    ++expected;
  }
  for (int i = 0; i < 200; ++i) EXPECT_EQ(obj.Contains("k" + std::to_string(i)), i % 3 != 0) << i;
  // Set keeps the place of an existing key, and with k0 gone k1 is at index 0. Assigning through
  // operator[] to an absent key appends it.
  obj.Set("k1", "one");
  EXPECT_EQ(obj.IndexOf("k1"), 0u);
  obj["new"] = true;
  EXPECT_EQ(obj.at(obj.size() - 1).first, "new");
}

}  // namespace
}  // namespace qemo
