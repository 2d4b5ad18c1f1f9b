/*
 * Checks how a numeric meld code sorts into a kind by its range of hundreds, with values at both
 * ends of the ranges. MeldCode::IsKong takes the decoded kind, not the code, so the second test
 * chains the two calls.
 */
#include "mahjong/rules/meld_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace qemo::mahjong {
namespace {

using Kind = MeldCode::Kind;

TEST(MeldCodeTest, DecodesEachGroupToItsBoundaries) {
  struct Case {
    int32_t code;
    Kind kind;
  };
  // C++ division rounds toward zero, so -1 / 100 gives 0 just as 99 / 100 does; both must end as
  // Other.
  const Case cases[] = {
      {std::numeric_limits<int32_t>::min(), Kind::Other},
      {-150, Kind::Other},
      {-1, Kind::Other},
      {0, Kind::Other},  // a round result's revealed hand
      {99, Kind::Other},
      {100, Kind::Chow},
      {101, Kind::Chow},
      {199, Kind::Chow},
      {200, Kind::Pung},
      {299, Kind::Pung},
      {300, Kind::OtherKong},
      {301, Kind::ConcealedKong},
      {302, Kind::ExposedKong},
      {303, Kind::AddedKong},
      {304, Kind::OtherKong},
      {399, Kind::OtherKong},
      {400, Kind::Win},
      {499, Kind::Win},
      {500, Kind::Other},
      {799, Kind::Other},
      {800, Kind::RobbedKong},
      {801, Kind::RobbedKong},
      {899, Kind::RobbedKong},
      {900, Kind::Other},
      {1101, Kind::Other},  // a higher digit is no group of its own
      {std::numeric_limits<int32_t>::max(), Kind::Other},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeldCode::Decode(c.code), c.kind) << c.code;
  }
}

TEST(MeldCodeTest, EveryThreeHundredCodeIsAKong) {
  for (int32_t code = 300; code <= 399; ++code) EXPECT_TRUE(MeldCode::IsKong(MeldCode::Decode(code))) << code;
  // 801 is the tempting one: a robbed kong is a kind of its own, and IsKong answers false for it.
  for (const int32_t code : {299, 400, 801, 0}) EXPECT_FALSE(MeldCode::IsKong(MeldCode::Decode(code))) << code;
}

}  // namespace
}  // namespace qemo::mahjong
