/*
 * Checks the DataUtil helpers: identities, text hashes, timestamps, enum and number tests,
 * distances, version and progress values, the device id, name and address checks, and folder
 * handling. Most tests run a table of inputs against fixed results. The identity counter and the
 * local time zone are process-wide, so fixtures set them before a test and put them back
 * afterwards. Folder tests work inside a temporary folder. The two enums and their value lists
 * stand outside the unnamed namespace because a template can only be specialised in a namespace
 * that encloses it.
 */
#include "core/data_util.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/time_zone.h"
#include "support/temp_folder.h"

namespace qemo {

// The smallest member comes first here, so this enum alone could not tell a fallback to the first
// member from one to the smallest.
enum class TestBoard : int32_t { Private = 1, Gold = 2, Practive = 3 };
// Listed out of order so that the fallback must be searched for.
enum class TestSpread : int32_t { Middle = 5, Lowest = -3, Highest = 10 };

// Lists the members by hand, because the language offers no way to enumerate them. A member left
// out here would count as unknown.
template <>
struct EnumValues<TestBoard> {
  static constexpr std::array values{TestBoard::Private, TestBoard::Gold, TestBoard::Practive};
};
template <>
struct EnumValues<TestSpread> {
  static constexpr std::array values{TestSpread::Middle, TestSpread::Lowest, TestSpread::Highest};
};

namespace {

namespace fs = std::filesystem;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
// One hour in ticks. A tick is 100 nanoseconds, so this is 36,000,000,000 and needs 64 bits.
constexpr int64_t kHour = 3600 * DateTime::kTicksPerSecond;

// Resets the counter on both sides of a test, so neither an earlier test nor a later one sees its
// values. After a reset to 0 the next identity is 1.
class IdentityTest : public ::testing::Test {
 protected:
  void SetUp() override { DataUtil::SetIdentityForTest(0); }
  void TearDown() override { DataUtil::SetIdentityForTest(0); }
};

// The value set is the next one handed out, except that 0 is skipped: starting from -1 gives -1
// and then 1. After the largest int32 the sequence goes on at the smallest one.
TEST_F(IdentityTest, RunsThroughEveryValueButZero) {
  struct Case {
    int32_t start;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {0, {1, 2, 3}},
      {kMax - 1, {kMax - 1, kMax, kMin, kMin + 1}},
      {-2, {-2, -1, 1, 2}},
      {-1, {-1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    DataUtil::SetIdentityForTest(c.start);
    std::vector<int32_t> got;
    for (size_t i = 0; i < c.expected.size(); ++i) got.push_back(DataUtil::GenerateIdentity());
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(IdentityTest, ConcurrentCallersNeverShareAValue) {
  constexpr int kThreads = 8;
  constexpr int kEach = 10000;
  // Start close to the top so that the wrap to negative values happens under contention.
  const int32_t start = kMax - kThreads * kEach / 2;
  DataUtil::SetIdentityForTest(start);
  // Sized before the threads start, so the outer vector never moves. Each thread appends only to
  // its own inner vector, which makes a lock unnecessary.
  std::vector<std::vector<int32_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop changes t while earlier threads are still
    // running.
    threads.emplace_back([&taken, t] {
      taken[t].reserve(kEach);
      for (int i = 0; i < kEach; ++i) taken[t].push_back(DataUtil::GenerateIdentity());
    });
  }
  // The lists may be read only after every thread has finished.
  for (auto& thread : threads) thread.join();
  std::vector<int32_t> all;
  for (const auto& list : taken) all.insert(all.end(), list.begin(), list.end());
  std::sort(all.begin(), all.end());
  // Sorting puts equal values side by side, so one pass over neighbours finds any duplicate.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_FALSE(std::binary_search(all.begin(), all.end(), 0));
  // No step was lost: the counter moved on by exactly the number handed out.
  const int64_t next = static_cast<int64_t>(start) + kThreads * kEach - (int64_t{1} << 32);
  // The start is kMax - 40000 and 80000 values are taken: 40001 up to kMax, then 39999 from kMin
  // on. The next one is therefore kMin + 39999, which is what subtracting 2^32 yields.
  EXPECT_EQ(DataUtil::GenerateIdentity(), next);
}

// The expected values follow hash = hash * 33 xor unit, starting from 5381 and kept to 32 bits.
// For U+00E9 that is 5381 * 33 = 177573, and xor 233 gives 177484. Going from last to first means
// the low surrogate of a pair is mixed in before the high one.
TEST(StringHashTest, HashesUtf16CodeUnitsFromLastToFirst) {
  struct Case {
    const char* text;
    uint32_t hash;
  };
  // The literal "a\xFF" "b" is split because a hex escape takes in every hex digit that follows,
  // and b is one.
  const Case cases[] = {
      {"abc", 193415941u},
      {"", 5381u},
      {"\xC3\xA9", 177484u},                  // U+00E9: one unit, not two bytes
      {"\xE4\xB8\xAD\xE6\x96\x87", 6068815u},  // two CJK characters
      {"\xF0\x9F\x98\x80", 5191800u},          // U+1F600 as a surrogate pair
      {"a\xFF" "b", 193707259u},               // an invalid byte counts as U+FFFD
      {"\xE2\x82", 4942501u},                  // a cut sequence: one U+FFFD per byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DataUtil::GetStringHash(c.text), c.hash);
  }
}

// Dates in a fixed zone of +08:00 so that local results are exact.
class TimestampTest : public ::testing::Test {
 protected:
  void SetUp() override { TimeZone::SetLocal(TimeZone::Fixed(8 * 60)); }
  void TearDown() override { TimeZone::SetLocal(nullptr); }
  // Ticks of a local date hold wall time, so the zone's eight hours are added: offset 0 gives
  // 1970-01-01 08:00.
  static DateTime LocalAt(int64_t ticksFromEpoch) {
    return DateTime{DateTime::kUnixEpochTicks + ticksFromEpoch + 8 * kHour, DateTimeKind::Local};
  }
};

// The text is a count of milliseconds from the epoch, with surrounding blanks, a sign and an
// exponent allowed. Fractions are kept down to the tick: 0.00025 ms is 2.5 ticks and becomes 2,
// while 0.00035 ms is 3.5 ticks and becomes 4.
TEST_F(TimestampTest, ParsesNumericTextAsLocalDate) {
  struct Case {
    const char* text;
    int64_t ticksFromEpoch;
  };
  const Case cases[] = {
      {"0", 0},
      {" 1.5\t", 15000},
      {"-1000", -1000 * DateTime::kTicksPerMillisecond},
      {"+1e3", 1000 * DateTime::kTicksPerMillisecond},
      {"1700000000123", 17000000001230000},
      {"0.00005", 0},  // half a tick goes to the even neighbour
      {"0.00025", 2},
      {"0.00035", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<DateTime> date = DataUtil::ParseDateTime(std::optional<std::string>(c.text));
    // Stops here when there is no value, as reading an empty optional is undefined behaviour.
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(*date, LocalAt(c.ticksFromEpoch));
  }
  const std::optional<DateTime> epoch = DataUtil::ParseDateTime(std::optional<std::string>("0"));
  ASSERT_TRUE(epoch);
  EXPECT_EQ(epoch->ToString(), "1970-01-01 08:00:00.000");
}

// The text form reports every failure as an empty result, including numbers for which the numeric
// form throws. The last two values lie one millisecond before year 1 and just past the end of year
// 9999.
TEST_F(TimestampTest, TextThatIsNotAUsableNumberGivesNoValue) {
  const char* cases[] = {"abc", "", "   ", "0x10", "1 2", "1.5ms", "+-1", "--1", "nan", "inf", "1e400",
                         // numbers beyond the date range raise in the numeric form
                         "1e17", "-62135596800001", "253402300800000"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DataUtil::ParseDateTime(std::optional<std::string>(text)), std::nullopt);
  }
  EXPECT_EQ(DataUtil::ParseDateTime(std::optional<std::string>()), std::nullopt);
}

TEST_F(TimestampTest, NumericFormRaisesOutsideTheDateRange) {
  // NaN compares false with everything, so a check for "below the minimum or above the maximum"
  // would let it through.
  for (double ms : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                    1e300, -62135596800001.0, 253402300800000.0}) {
    SCOPED_TRACE(ms);
    EXPECT_THROW(DataUtil::ParseDateTime(ms), std::out_of_range);
  }
  // The very first instant is still a date; its local time stays inside the range.
  EXPECT_EQ(DataUtil::ParseDateTime(-62135596800000.0).ticks, 8 * kHour);
}

// Halves go away from zero here, unlike the half-to-even rounding to ticks when parsing:
// 1700000000123.5 ms gives 1700000000124. A result of minus zero must lose its sign.
TEST_F(TimestampTest, TimestampStringRoundsToWholeMilliseconds) {
  struct Case {
    int64_t ticksFromEpoch;
    const char* text;
  };
  const Case cases[] = {
      {4000, "0"},  {6000, "1"},   {5000, "1"},   {15000, "2"},  // halves away from zero
      {-4000, "0"},                                              // never "-0"
      {-5000, "-1"}, {-6000, "-1"}, {17000000001235000, "1700000000124"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DateTime utc{DateTime::kUnixEpochTicks + c.ticksFromEpoch, DateTimeKind::Utc};
    EXPECT_EQ(DataUtil::ToTimestampString(utc), c.text);
    // The same instant as local time or unmarked gives the same text.
    EXPECT_EQ(DataUtil::ToTimestampString(LocalAt(c.ticksFromEpoch)), c.text);
    EXPECT_EQ(DataUtil::ToTimestampString(DateTime{LocalAt(c.ticksFromEpoch).ticks, DateTimeKind::Unspecified}),
              c.text);
  }
}

TEST_F(TimestampTest, TimestampIsMillisecondsFromTheEpochInUtc) {
  EXPECT_DOUBLE_EQ(DataUtil::ToTimestamp(DateTime{DateTime::kUnixEpochTicks + 4, DateTimeKind::Utc}), 0.0004);
  EXPECT_DOUBLE_EQ(DataUtil::ToTimestamp(LocalAt(0)), 0.0);
  // An unmarked date is read as local time, so midnight at +08:00 lies eight hours before the
  // epoch.
  EXPECT_DOUBLE_EQ(DataUtil::ToTimestamp(DateTime{DateTime::kUnixEpochTicks, DateTimeKind::Unspecified}),
                   -8 * 3600 * 1000.0);
  for (double ms : {0.0, 1700000000123.0, -86400000.5, 253373500799999.0}) {
    SCOPED_TRACE(ms);
    // The numeric form yields a local date and ToTimestamp takes it back to UTC, so a zone offset
    // applied once too often or too rarely would show up here.
    EXPECT_DOUBLE_EQ(DataUtil::ToTimestamp(DataUtil::ParseDateTime(ms)), ms);
  }
  DateTime stored = DataUtil::ParseDateTime(1700000000123.0);
  // The text holds whole milliseconds only, so the round trip is exact because the stored date has
  // no smaller part.
  EXPECT_EQ(DataUtil::ParseDateTime(std::optional<std::string>(DataUtil::ToTimestampString(stored))), stored);
}

// An unknown number gives the smallest member by value, not the nearest or the first listed: 0
// lies between -3 and 5 in TestSpread and gives Lowest.
TEST(ParseEnumTest, KnownValueOrTheSmallestMember) {
  EXPECT_EQ(DataUtil::ParseEnum<TestBoard>(2), TestBoard::Gold);
  EXPECT_EQ(DataUtil::ParseEnum<TestBoard>(3), TestBoard::Practive);
  EXPECT_EQ(DataUtil::ParseEnum<TestBoard>(0), TestBoard::Private);
  EXPECT_EQ(DataUtil::ParseEnum<TestBoard>(7), TestBoard::Private);
  EXPECT_EQ(DataUtil::ParseEnum<TestSpread>(10), TestSpread::Highest);
  EXPECT_EQ(DataUtil::ParseEnum<TestSpread>(0), TestSpread::Lowest);
}

// The JSON form decides by the kind of value held, so the text "1" is not a number. The template
// form decides by type at compile time, and a wrong answer there breaks the build.
TEST(IsNumericTest, NumbersOnly) {
  EXPECT_TRUE(DataUtil::IsNumeric(JsonValue(int32_t{1})));
  EXPECT_TRUE(DataUtil::IsNumeric(JsonValue(uint32_t{1})));
  EXPECT_TRUE(DataUtil::IsNumeric(JsonValue(int64_t{1})));
  EXPECT_TRUE(DataUtil::IsNumeric(JsonValue(1.5f)));
  EXPECT_TRUE(DataUtil::IsNumeric(JsonValue(1.5)));
  EXPECT_FALSE(DataUtil::IsNumeric(JsonValue(true)));
  EXPECT_FALSE(DataUtil::IsNumeric(JsonValue("1")));
  EXPECT_FALSE(DataUtil::IsNumeric(JsonValue()));
  EXPECT_FALSE(DataUtil::IsNumeric(JsonValue(MakeObject())));
  EXPECT_FALSE(DataUtil::IsNumeric(JsonValue(MakeArray({1}))));
  static_assert(DataUtil::IsNumeric<int8_t>() && DataUtil::IsNumeric<uint64_t>() && DataUtil::IsNumeric<float>() &&
                DataUtil::IsNumeric<const double>());
  // The language counts bool and the character types as arithmetic, so std::is_arithmetic alone
  // would accept them.
  static_assert(!DataUtil::IsNumeric<bool>() && !DataUtil::IsNumeric<char>() && !DataUtil::IsNumeric<char8_t>() &&
                !DataUtil::IsNumeric<char16_t>() && !DataUtil::IsNumeric<wchar_t>() &&
                !DataUtil::IsNumeric<std::string>());
}

// Arguments are latitude then longitude for each point, in degrees. One degree along the equator
// is 6371000 * pi / 180, about 111194.93 metres. Equal points must give exactly zero.
TEST(DistanceTest, HaversineInMetres) {
  EXPECT_NEAR(DataUtil::Distance(0, 0, 0, 1), 111194.926, 0.001);
  EXPECT_EQ(DataUtil::Distance(31.2, 121.5, 31.2, 121.5), 0.0);
  EXPECT_DOUBLE_EQ(DataUtil::Distance(31.2, 121.5, 39.9, 116.4), DataUtil::Distance(39.9, 116.4, 31.2, 121.5));
  EXPECT_NEAR(DataUtil::Distance(90, 0, -90, 0), std::numbers::pi * 6371000, 1.0);  // half the circumference
}

// The code packs two decimal digits each for the last two fields: 123456 splits into 12, 34 and
// 56. The first field is whatever remains above them.
TEST(VersionTest, ThreeFieldsFromTheCode) {
  struct Case {
    int32_t code;
    const char* text;
  };
  const Case cases[] = {{10800, "1.8.0"}, {10203, "1.2.3"}, {0, "0.0.0"}, {99, "0.0.99"}, {123456, "12.34.56"}};
  for (const Case& c : cases) EXPECT_EQ(DataUtil::ToVersionString(c.code), c.text) << c.code;
}

// Arguments are the number of steps, the zero-based step and the progress within it. Half of step
// 1 out of 4 gives (1 + 0.5) / 4 = 0.375.
TEST(ProgressTest, StepProgressMapsIntoTheWhole) {
  EXPECT_FLOAT_EQ(DataUtil::CalculateProgress(4, 1, 0.5f), 0.375f);
  EXPECT_FLOAT_EQ(DataUtil::CalculateProgress(1, 0, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(DataUtil::CalculateProgress(3, 2, 1.0f), 1.0f);
}

TEST(DeviceIdTest, StableDigestThatHidesTheSystemId) {
  const std::string id = DataUtil::GetDeviceId();
  ASSERT_EQ(id.size(), 32u);
  EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
  EXPECT_EQ(DataUtil::GetDeviceId(), id);
  std::ifstream file("/etc/machine-id");
  std::string raw;
  // A missing or empty file skips the comparison. The empty check matters because an empty string
  // is found in every text and would fail the test.
  if (file && std::getline(file, raw) && !raw.empty()) {
    // The id has 32 characters, so a longer raw text could never be found in it. Cutting to 32
    // keeps the check meaningful.
    EXPECT_EQ(id.find(raw.substr(0, 32)), std::string::npos);
  }
}

// Separators, dots, blanks and letters outside ASCII are refused, and so is the empty text. An
// accepted name therefore cannot lead to another folder when used in a path.
TEST(IsPlainIdentifierTest, LettersDigitsAndUnderscoreOnly) {
  const struct {
    const char* text;
    bool plain;
  } cases[] = {
      {"GameTable", true}, {"Mail_Window2", true}, {"_", true}, {"", false},       {"../Login", false},
      {"a/b", false},      {"a.b", false},         {"a b", false}, {"名字", false}, {"a\\b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DataUtil::IsPlainIdentifier(c.text), c.plain) << c.text;
}

// The scheme must be http or https in any letter case, followed by two slashes and a host that is
// not empty. User part, bracketed IPv6 host, query and fragment are allowed. A port must be a
// number that fits 16 bits, so 99999 fails.
TEST(IsUrlTest, OnlyAbsoluteWebAddresses) {
  struct Case {
    const char* text;
    bool url;
  };
  const Case cases[] = {
      {"http://example.com", true},
      {"https://example.com/gate/entry?x=1", true},
      {"HTTP://EXAMPLE.COM", true},
      {"HtTpS://a.b:8443/", true},
      {"http://user@127.0.0.1:80/x", true},
      {"http://[::1]:3000/", true},
      {"http://host#frag", true},
      {"ftp://example.com", false},
      {"/a/b", false},
      {"a/b", false},
      {"lobby.handler.login", false},
      {"", false},
      {"http:", false},
      {"http:/example.com", false},
      {"http://", false},
      {"http:///path", false},
      {"http://exa mple.com", false},
      {"http://host:port", false},
      {"http://host:99999", false},
      {"ws://example.com", false},
      {"mailto:someone@example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DataUtil::IsUrl(c.text), c.url) << c.text;
}

class DirectoryTest : public ::testing::Test {
 protected:
  // The parent folder must exist already, since the stream does not create it and reports no error
  // here.
  static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }
  // Must stay above root_, which refers into it: members are initialised in the order of
  // declaration.
  test::TempFolder folder_{"data_util"};
  const fs::path& root_ = folder_.path();
};

// The argument is the path of a file. Its missing parent folders are created at all levels, but
// the file itself is not.
TEST_F(DirectoryTest, ValidateDirectoryCreatesTheFolderOfAFile) {
  const fs::path file = root_ / "a" / "b" / "c" / "data.json";
  DataUtil::ValidateDirectory(file.string());
  EXPECT_TRUE(fs::is_directory(file.parent_path()));
  EXPECT_FALSE(fs::exists(file));
  Touch(file);
  DataUtil::ValidateDirectory(file.string());  // an existing folder is left as it is
  EXPECT_TRUE(fs::exists(file));
  // A bare file name has no folder part, so there is nothing to create and no reason to raise.
  EXPECT_NO_THROW(DataUtil::ValidateDirectory("relative-file-only.txt"));
}

TEST_F(DirectoryTest, ClearDirectoryEmptiesButKeepsTheFolder) {
  const fs::path cache = root_ / "cache";
  fs::create_directories(cache / "sub" / "deeper");
  Touch(cache / "one");
  Touch(cache / ".hidden");
  Touch(cache / "sub" / "two");
  Touch(cache / "sub" / "deeper" / "three");
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  Touch(outside / "kept");
  // Gives the call a way out of the cache folder: following the link would delete "kept".
  fs::create_directory_symlink(outside, cache / "link");

  DataUtil::ClearDirectory(cache.string());

  EXPECT_TRUE(fs::is_directory(cache));
  EXPECT_TRUE(fs::is_empty(cache));
  EXPECT_TRUE(fs::exists(outside / "kept"));  // a link is removed, not followed
}

// The folder is neither created nor treated as already empty.
TEST_F(DirectoryTest, ClearDirectoryOfAMissingFolderRaises) {
  EXPECT_THROW(DataUtil::ClearDirectory((root_ / "missing").string()), fs::filesystem_error);
}

}  // namespace
}  // namespace qemo
