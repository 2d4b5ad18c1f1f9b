// The standard win test, the hot path of every prompt (up to 14 x 34 tests a prompt).
//
// Instead of searching from the lowest filled slot, the table is judged group by group:
// slots 10 to 39 are three decades in which sequences may start at offsets 0 to 7, slots
// 40 to 49 hold winds and dragons, which form triplets and pairs only. Groups are
// independent, since no sequence crosses a decade. The results are those of the search:
// the tiles split into triplets and sequences plus exactly one pair.
//
// Within a decade a greedy pass is exact: at the lowest filled offset with count c, some
// c mod 3 sequences must start there (three equal sequences are three triplets), so the
// pass takes them and moves on. The pair lies in the one group whose total is 2 mod 3,
// and at an offset k with 2k = the sum of offset x count (mod 3), as every set adds 0
// (mod 3) to that sum; so at most four offsets are tried.
#include <stdexcept>

#include "core/patch_slot.h"
#include "mahjong/rules/rule_util.h"

#define PATCH_CLASS RuleUtil

namespace qemo::mahjong {

namespace {

constexpr int kDecade = 10;
constexpr int kHonours = 40;

// Whether the ten counts split into triplets and sequences starting at offsets 0 to 7.
bool DecadeSplits(const int32_t* c) {
  int32_t x = c[0];
  int32_t y = c[1];
  for (int k = 0; k < kDecade - 2; ++k) {
    const int32_t r = x % 3;
    const int32_t z = c[k + 2];
    if (y < r || z < r) return false;
    x = y - r;
    y = z - r;
  }
  return x % 3 == 0 && y % 3 == 0;
}

// The same with exactly one pair among them; the decade's total is 2 mod 3.
bool DecadeSplitsWithPair(const int32_t* c) {
  int32_t weighted = 0;
  for (int k = 1; k < kDecade; ++k) weighted += k * (c[k] % 3);
  int32_t counts[kDecade];
  for (int k = 0; k < kDecade; ++k) counts[k] = c[k];
  for (int k = (2 * weighted) % 3; k < kDecade; k += 3) {
    if (counts[k] < 2) continue;
    counts[k] -= 2;
    const bool splits = DecadeSplits(counts);
    counts[k] += 2;
    if (splits) return true;
  }
  return false;
}

// Winds and dragons: triplets, and with a pair exactly one count of 2 mod 3.
bool HonoursSplit(const int32_t* c, bool withPair) {
  int pairs = 0;
  for (int k = 0; k < kDecade; ++k) {
    const int32_t r = c[k] % 3;
    if (r == 1) return false;
    if (r == 2) ++pairs;
  }
  return pairs == (withPair ? 1 : 0);
}

int32_t Total(const int32_t* c) {
  int32_t total = 0;
  for (int k = 0; k < kDecade; ++k) total += c[k];
  return total;
}

// Counts are not negative. Decade 0 (slots 0 to 9) is only reached through a table given
// by the caller; tiles never fill it.
bool Wins(const RuleUtil::CountTable& map, bool hadEyes) {
  const int32_t* groups[] = {&map[0], &map[10], &map[20], &map[30], &map[kHonours]};
  int pairGroup = -1;
  for (int g = 0; g < 5; ++g) {
    const int32_t rest = Total(groups[g]) % 3;
    if (rest == 1) return false;
    if (rest == 2) {
      if (hadEyes || pairGroup >= 0) return false;
      pairGroup = g;
    }
  }
  if (!hadEyes && pairGroup < 0) return false;
  for (int g = 0; g < 4; ++g) {
    if (!(g == pairGroup ? DecadeSplitsWithPair(groups[g]) : DecadeSplits(groups[g]))) return false;
  }
  return HonoursSplit(groups[4], pairGroup == 4);
}

}  // namespace

bool RuleUtil::CanWin(const CardList& cards) {
  PATCHABLE_STATIC(CanWin, cards);
  CountTable counts{};
  for (const Card* card : cards) {
    const int8_t slot = TileOf(card).slot_;
    if (slot < 0) {
      if (slot == Card::kNoWinSlot) return false;
      throw std::invalid_argument(kUndefinedError);
    }
    ++counts[static_cast<size_t>(slot)];
  }
  return Wins(counts, false);
}

bool RuleUtil::CanWin(const CountTable& map, bool hadEyes) {
  PATCHABLE_STATIC(CanWin/2, map, hadEyes);
  for (int32_t count : map) {
    if (count < 0) return false;
  }
  return Wins(map, hadEyes);
}

}  // namespace qemo::mahjong
