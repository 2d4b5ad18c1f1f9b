#include "mahjong/rules/rule_util.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

#include "core/patch_slot.h"

#define PATCH_CLASS RuleUtil

namespace qemo::mahjong {

namespace {

[[noreturn]] void UndefinedCard() { throw std::invalid_argument(RuleUtil::kUndefinedCardError); }

bool IsSuit(CardType type) {
  return type == CardType::Dots || type == CardType::Bamboo || type == CardType::Characters;
}

// A tile's place in its neighbour cycle: first face of the cycle, its length, the
// tile's position in it. Raises for tiles without a cycle.
struct Cycle {
  int first;  // index in RuleUtil::kFaces
  int length;
  int position;
};

Cycle CycleOf(const Card& card) {
  const int n = static_cast<int>(card.Number());
  const CardType type = card.Type();
  if (IsSuit(type) && n >= 1 && n <= 9) {
    const int first = type == CardType::Dots ? 1 : type == CardType::Bamboo ? 10 : 19;
    return {first, 9, n - 1};
  }
  if (type == CardType::Winds && card.Number() >= CardNumber::East && card.Number() <= CardNumber::North) {
    return {28, 4, n - static_cast<int>(CardNumber::East)};
  }
  if (type == CardType::Dragons && card.Number() >= CardNumber::Red && card.Number() <= CardNumber::White) {
    return {32, 3, n - static_cast<int>(CardNumber::Red)};
  }
  UndefinedCard();
}

}  // namespace

const Card* RuleUtil::GetStatic(const Card& card) {
  PATCHABLE_STATIC(GetStatic, card);
  if (card.face_ == Card::kNoFace) UndefinedCard();
  return kFaces[static_cast<size_t>(card.face_)];
}

const Card* RuleUtil::GetLatter(const Card& card, bool loop) {
  PATCHABLE_STATIC(GetLatter, card, loop);
  const Cycle c = CycleOf(card);
  if (c.position + 1 < c.length) return kFaces[static_cast<size_t>(c.first + c.position + 1)];
  return loop ? kFaces[static_cast<size_t>(c.first)] : nullptr;
}

const Card* RuleUtil::GetFormer(const Card& card, bool loop) {
  PATCHABLE_STATIC(GetFormer, card, loop);
  const Cycle c = CycleOf(card);
  if (c.position > 0) return kFaces[static_cast<size_t>(c.first + c.position - 1)];
  return loop ? kFaces[static_cast<size_t>(c.first + c.length - 1)] : nullptr;
}

SortedCards RuleUtil::SortBySame(const CardList& cards) {
  PATCHABLE_STATIC(SortBySame, cards);
  SortedCards sorted;
  for (const Card* card : cards) SortedCardsOfSortBySameAdd(sorted, card);
  return sorted;
}

void RuleUtil::SortedCardsOfSortBySameAdd(SortedCards& sortedCards, const Card* card) {
  PATCHABLE_STATIC_VOID(SortedCardsOfSortBySameAdd, sortedCards, card);
  sortedCards.Add(GetStatic(TileOf(card)), card);
}

bool RuleUtil::SortedCardsOfSortBySameRemove(SortedCards& sortedCards, const Card* card) {
  PATCHABLE_STATIC(SortedCardsOfSortBySameRemove, sortedCards, card);
  return sortedCards.Remove(GetStatic(TileOf(card)), card);
}

bool RuleUtil::AllSame(const CardList& cards) {
  PATCHABLE_STATIC(AllSame, cards);
  if (cards.empty()) return false;
  const Card& first = TileOf(cards.front());
  return std::all_of(cards.begin(), cards.end(), [&first](const Card* card) { return TileOf(card).Same(&first); });
}

bool RuleUtil::AllSameType(const CardList& cards) {
  PATCHABLE_STATIC(AllSameType, cards);
  if (cards.empty()) return false;
  const CardType type = TileOf(cards.front()).Type();
  return std::all_of(cards.begin(), cards.end(), [type](const Card* card) { return TileOf(card).Type() == type; });
}

bool RuleUtil::ContainsCard(const CardList& cards, const Card* card) {
  PATCHABLE_STATIC(ContainsCard, cards, card);
  return IndexOfCard(cards, card) >= 0;
}

int32_t RuleUtil::IndexOfCard(const CardList& cards, const Card* card) {
  PATCHABLE_STATIC(IndexOfCard, cards, card);
  for (size_t i = 0; i < cards.size(); ++i) {
    if (TileOf(cards[i]).Same(card)) return static_cast<int32_t>(i);
  }
  return -1;
}

bool RuleUtil::IsStraight(const CardList& cards) {
  PATCHABLE_STATIC(IsStraight, cards);
  if (cards.size() < 2 || !AllSameType(cards) || !IsSuit(cards.front()->Type())) return false;
  CardList sorted = cards;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Card* a, const Card* b) { return a->Number() < b->Number(); });
  for (size_t i = 1; i < sorted.size(); ++i) {
    // A tile of a suit with a number outside One to Nine has no neighbour and raises.
    if (!sorted[i]->Same(GetLatter(*sorted[i - 1], false))) return false;
  }
  return true;
}

int32_t RuleUtil::GetCardTypeIndex(CardType type) {
  PATCHABLE_STATIC(GetCardTypeIndex, type);
  switch (type) {
    case CardType::Unknown: return 0;
    case CardType::Dots: return 1;
    case CardType::Bamboo: return 2;
    case CardType::Characters: return 3;
    default: break;
  }
  if (HasAny(type, CardType::Honors)) return 4;
  if (HasAny(type, CardType::Bonus)) return 5;
  throw std::invalid_argument(kUndefinedError);
}

int32_t RuleUtil::GetCardnumberIndex(CardNumber number) {
  PATCHABLE_STATIC(GetCardnumberIndex, number);
  const int32_t n = static_cast<int32_t>(number);
  if (n >= 0 && n <= 9) return n;
  if (n >= 10 && n <= 16) return n - 9;   // East to North 1 to 4, Red to White 5 to 7
  if (n >= 17 && n <= 24) return n - 16;  // Plum to Bamboo 1 to 4, Spring to Winter 5 to 8
  throw std::invalid_argument(kUndefinedError);
}

FaceCounts RuleUtil::GetDeck() {
  PATCHABLE_STATIC(GetDeck);
  FaceCounts deck;
  for (size_t i = 1; i < kFaces.size(); ++i) deck.Add(kFaces[i], 4);
  return deck;
}

FaceCounts RuleUtil::GetDeckWithoutFlowers() {
  PATCHABLE_STATIC(GetDeckWithoutFlowers);
  FaceCounts deck = GetDeck();
  for (const Card* bonus : {&Plum, &Orchid, &Chrysanthemum, &Bamboo, &Spring, &Summer, &Autumn, &Winter}) {
    deck.Remove(bonus);
  }
  return deck;
}

// The standard win test, the hot path of every prompt (up to 14 x 34 tests a prompt).
//
// Instead of searching from the lowest filled slot, the count table is judged group by
// group: slots 0 to 39 are four decades in which sequences may start at offsets 0 to 7,
// slots 40 to 49 hold winds and dragons, which form triplets and pairs only. No sequence
// crosses a decade, so the groups are independent: the tiles win when every group splits
// into triplets and sequences and exactly one of them, the one whose total is 2 mod 3,
// also holds the pair. The results are those of the search.
//
// A decade is read offset by offset by a small automaton built at compile time. At the
// lowest filled offset with count c, some c mod 3 sequences must start there (three equal
// sequences are three triplets), so one pass decides a decade once the place of the pair
// is known; the automaton follows every place of the pair at once. Its states are the
// sets of (sequences started one offset back, two offsets back, pair taken): 70 sets are
// reachable. Counts from 6 up act like 6, 7 or 8 by their rest mod 3 (every choice is then
// open), so a count of any size has a column.
//
// Hands (up to 15 tiles of the 34 faces) take the short road: the counts of each suit are
// summed as 4-bit fields of one register, the automaton reads them two offsets a step,
// and nothing branches on the tiles. Everything else (longer lists, back and bonus tiles,
// tiles whose pairing is no face) is counted into the table and read the same way.
namespace {

constexpr int kDecade = 10;
constexpr int kHonours = 40;
constexpr int kGroups = 5;
constexpr int kColumns = 16;  // counts 0 to 15 directly
constexpr int kMaxStates = 80;
// Lists up to this length hold no count past the columns.
constexpr size_t kShortList = kColumns - 1;

// ---- The automaton.

// One state of the offset-by-offset reading: bit a * 6 + b * 2 + p.
constexpr uint32_t Bit(int a, int b, int p) { return uint32_t{1} << (a * 6 + b * 2 + p); }

// The states after reading count c at an offset; no new sequence may start at the last
// two offsets of a decade (tail).
constexpr uint32_t Step(uint32_t states, int c, bool tail) {
  uint32_t next = 0;
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      for (int p = 0; p < 2; ++p) {
        if ((states & Bit(a, b, p)) == 0) continue;
        const int left = c - a - b;  // what the sequences begun before leave
        if (left < 0) continue;
        for (int pair = 0; pair <= (p == 0 && left >= 2 ? 1 : 0); ++pair) {
          const int started = (left - 2 * pair) % 3;  // the rest are triplets
          if (tail && started > 0) continue;
          next |= Bit(started, a, p | pair);
        }
      }
    }
  }
  return next;
}

struct Automaton {
  // one[tail][state][count]: one offset; state 0 is the start, a state without members
  // is dead.
  uint8_t one[2][kMaxStates][kColumns] = {};
  // Two offsets in one step, column first + 16 * second: both open to sequences (two), or
  // the second one of the last two (twoTail).
  uint8_t two[kMaxStates][kColumns * kColumns] = {};
  uint8_t twoTail[kMaxStates][kColumns * kColumns] = {};
  bool withoutPair[kMaxStates] = {};  // a whole decade read: sets only
  bool withPair[kMaxStates] = {};     // sets and one pair
};

constexpr Automaton Build() {
  Automaton automaton;
  uint32_t sets[kMaxStates] = {Bit(0, 0, 0)};
  int count = 1;
  for (int done = 0; done < count; ++done) {
    for (int tail = 0; tail < 2; ++tail) {
      for (int c = 0; c < kColumns; ++c) {
        const uint32_t next = Step(sets[done], c, tail == 1);
        int id = 0;
        while (id < count && sets[id] != next) ++id;
        if (id == count) {
          if (count == kMaxStates) throw "more states than room";
          sets[count++] = next;
        }
        automaton.one[tail][done][c] = static_cast<uint8_t>(id);
      }
    }
  }
  for (int id = 0; id < count; ++id) {
    for (int first = 0; first < kColumns; ++first) {
      for (int second = 0; second < kColumns; ++second) {
        const uint8_t half = automaton.one[0][id][first];
        automaton.two[id][first + kColumns * second] = automaton.one[0][half][second];
        automaton.twoTail[id][first + kColumns * second] = automaton.one[1][half][second];
      }
    }
    automaton.withoutPair[id] = (sets[id] & Bit(0, 0, 0)) != 0;
    automaton.withPair[id] = (sets[id] & Bit(0, 0, 1)) != 0;
  }
  return automaton;
}

constexpr Automaton kAutomaton = Build();

constexpr uint8_t kRest[kColumns] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
constexpr uint8_t kNoPair = kGroups;     // every group 0 mod 3
constexpr uint8_t kNoWin = kGroups + 1;  // some group 1 mod 3, or two of 2 mod 3

// By the groups' totals mod 3, two bits a group: the group that must hold the pair,
// kNoPair when none does, kNoWin when no split can exist.
constexpr std::array<uint8_t, 1 << (2 * kGroups)> BuildPairGroups() {
  std::array<uint8_t, 1 << (2 * kGroups)> table{};
  for (int code = 0; code < static_cast<int>(table.size()); ++code) {
    uint8_t group = kNoPair;
    for (int g = 0; g < kGroups; ++g) {
      const int rest = (code >> (2 * g)) & 3;
      if (rest == 1 || rest == 3 || (rest == 2 && group != kNoPair)) {
        group = kNoWin;
        break;
      }
      if (rest == 2) group = static_cast<uint8_t>(g);
    }
    table[static_cast<size_t>(code)] = group;
  }
  return table;
}

constexpr std::array<uint8_t, 1 << (2 * kGroups)> kPairGroups = BuildPairGroups();

// Two honour counts (4-bit fields of a byte): 0x80 when one is 1 mod 3, else how many
// are 2 mod 3.
constexpr std::array<uint8_t, 256> BuildHonourPairs() {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const int low = kRest[b & 15], high = kRest[b >> 4];
    table[static_cast<size_t>(b)] =
        static_cast<uint8_t>(low == 1 || high == 1 ? 0x80 : (low == 2 ? 1 : 0) + (high == 2 ? 1 : 0));
  }
  return table;
}

constexpr std::array<uint8_t, 256> kHonourPairs = BuildHonourPairs();

// ---- The counted road: any list, any table.

// The state after reading a decade's ten counts (each below kColumns): offsets 0 to 7
// two at a time, then the last two, where no sequence may start.
uint8_t ReadDecade(const uint8_t* c) {
  uint8_t state = 0;
  for (int k = 0; k < kDecade - 2; k += 2) state = kAutomaton.two[state][c[k] + kColumns * c[k + 1]];
  state = kAutomaton.one[1][state][c[kDecade - 2]];
  return kAutomaton.one[1][state][c[kDecade - 1]];
}

// Whether the groups split, with the pair in the group whose total is 2 mod 3 (or with
// no pair at all for hadEyes). 64 counts, each below kColumns; rests: the groups' totals
// mod 3.
bool CountedWins(const uint8_t* counts, const uint8_t* rests, bool hadEyes) {
  int code = 0;
  for (int g = 0; g < kGroups; ++g) code |= rests[g] << (2 * g);
  const uint8_t pairGroup = kPairGroups[static_cast<size_t>(code)];
  if (pairGroup == kNoWin || (pairGroup == kNoPair) != hadEyes) return false;
  int ones = 0, twos = 0;
  for (int k = kHonours; k < kHonours + kDecade; ++k) {
    const uint8_t rest = kRest[counts[k]];
    ones |= rest & 1;
    twos += rest >> 1;
  }
  bool wins = ones == 0 && twos == (pairGroup == 4 ? 1 : 0);
  for (int g = 0; g < 4; ++g) {
    const uint8_t state = ReadDecade(counts + g * kDecade);
    wins &= g == pairGroup ? kAutomaton.withPair[state] : kAutomaton.withoutPair[state];
  }
  return wins;
}

bool CountedWins(const RuleUtil::CountTable& map, bool hadEyes) {
  std::array<uint8_t, 64> columns{};
  int64_t totals[kGroups] = {};
  for (size_t slot = 0; slot < map.size(); ++slot) {
    const int32_t c = map[slot];
    // From 6 up only the rest mod 3 matters; honours keep theirs too.
    columns[slot] = static_cast<uint8_t>(c < kColumns ? c : 6 + (c - 6) % 3);
    totals[slot / kDecade] += c;
  }
  uint8_t rests[kGroups];
  for (int g = 0; g < kGroups; ++g) rests[g] = static_cast<uint8_t>(totals[g] % 3);
  return CountedWins(columns.data(), rests, hadEyes);
}

// ---- The short road: up to 15 tiles, 4-bit counts in three registers.

// What one tile adds: dots (offsets 1 to 9 in fields 0 to 8, East to White in fields 9
// to 15), bamboo (fields 0 to 8; field 9 counts tiles the short road leaves to the
// counted one) and characters (fields 0 to 8).
struct alignas(32) Tally {
  uint64_t dots = 0;
  uint64_t bamboo = 0;
  uint64_t characters = 0;
};

constexpr int kField = 4;
constexpr int kLeftShift = 9 * kField;  // the bamboo field of tiles left to the counted road

// By slot + 2: the undefined marker, the no-win marker, then slots 0 to 49.
constexpr std::array<Tally, RuleUtil::kSlotCount + 2> BuildTallies() {
  std::array<Tally, RuleUtil::kSlotCount + 2> tallies{};
  for (int slot = -2; slot < RuleUtil::kSlotCount; ++slot) {
    Tally& t = tallies[static_cast<size_t>(slot + 2)];
    const int offset = slot % kDecade;
    const int group = slot / kDecade;
    if (slot >= 11 && slot <= 39 && offset != 0) {
      const uint64_t one = uint64_t{1} << (kField * (offset - 1));
      if (group == 1) t.dots = one;
      if (group == 2) t.bamboo = one;
      if (group == 3) t.characters = one;
    } else if (slot >= 41 && slot <= 47) {
      t.dots = uint64_t{1} << (kField * (9 + slot - 41));
    } else {
      t.bamboo = uint64_t{1} << kLeftShift;
    }
  }
  return tallies;
}

constexpr std::array<Tally, RuleUtil::kSlotCount + 2> kTallies = BuildTallies();

// The sum of the nine 4-bit fields 0 to 8 (no partial sum passes 15).
inline uint64_t SuitTotal(uint64_t fields) {
  return (((fields & 0xFFFFFFFFFu) * 0x111111111u) >> (8 * kField)) & 0xF;
}

// The state after reading the nine counts of a suit, offsets 1 to 9.
inline uint8_t ReadSuit(uint64_t fields) {
  uint8_t state = kAutomaton.two[0][fields & 0xFF];
  state = kAutomaton.two[state][(fields >> 8) & 0xFF];
  state = kAutomaton.two[state][(fields >> 16) & 0xFF];
  state = kAutomaton.twoTail[state][(fields >> 24) & 0xFF];  // offsets 7 and 8
  return kAutomaton.one[1][state][(fields >> 32) & 0xF];
}

inline bool ShortWins(uint64_t dots, uint64_t bamboo, uint64_t characters) {
  const uint64_t honours = dots >> kLeftShift;
  const uint64_t honourTotal = ((honours * 0x1111111u) >> (6 * kField)) & 0xF;
  const int code = kRest[SuitTotal(dots)] << 2 | kRest[SuitTotal(bamboo)] << 4 | kRest[SuitTotal(characters)] << 6 |
                   kRest[honourTotal] << 8;
  const uint8_t pairGroup = kPairGroups[static_cast<size_t>(code)];
  if (pairGroup >= kNoPair) return false;
  // Winds and dragons: no count of 1 mod 3, one of 2 mod 3 in the pair group.
  const int a = kHonourPairs[honours & 0xFF], b = kHonourPairs[(honours >> 8) & 0xFF],
            c = kHonourPairs[(honours >> 16) & 0xFF], d = kHonourPairs[(honours >> 24) & 0xFF];
  const int bad = (a | b | c | d) & 0x80;
  const int twos = a + b + c + d;
  bool wins = bad == 0 && twos == (pairGroup == 4 ? 1 : 0);
  const uint8_t inDots = ReadSuit(dots), inBamboo = ReadSuit(bamboo), inCharacters = ReadSuit(characters);
  wins &= pairGroup == 1 ? kAutomaton.withPair[inDots] : kAutomaton.withoutPair[inDots];
  wins &= pairGroup == 2 ? kAutomaton.withPair[inBamboo] : kAutomaton.withoutPair[inBamboo];
  wins &= pairGroup == 3 ? kAutomaton.withPair[inCharacters] : kAutomaton.withoutPair[inCharacters];
  return wins;
}

}  // namespace

// Any list, in list order: false at the first back or bonus tile, a raise at the first
// tile whose slot is undefined. Out of line, so that the short road keeps a small frame.
[[gnu::noinline]] bool RuleUtil::CanWinCounted(const CardList& cards) {
  CountTable counts{};
  for (const Card* card : cards) {
    const int8_t slot = TileOf(card).slot_;
    if (slot < 0) {
      if (slot == Card::kNoWinSlot) return false;
      throw std::invalid_argument(kUndefinedError);
    }
    ++counts[static_cast<size_t>(slot)];
  }
  return CountedWins(counts, false);
}

bool RuleUtil::CanWin(const CardList& cards) {
  PATCHABLE_STATIC(CanWin, cards);
  if (cards.size() > kShortList) return CanWinCounted(cards);
  uint64_t dots = 0, bamboo = 0, characters = 0;
  const Card* const* tile = cards.data();
  for (const Card* const* end = tile + cards.size(); tile != end; ++tile) {
    const Tally* t = &kTallies[TileOf(*tile).tally_];
    dots += t->dots;
    bamboo += t->bamboo;
    characters += t->characters;
  }
  if ((bamboo >> kLeftShift) != 0) return CanWinCounted(cards);
  return ShortWins(dots, bamboo, characters);
}

bool RuleUtil::CanWin(const CountTable& map, bool hadEyes) {
  PATCHABLE_STATIC(CanWin/2, map, hadEyes);
  for (int32_t count : map) {
    if (count < 0) return false;
  }
  return CountedWins(map, hadEyes);
}

}  // namespace qemo::mahjong
