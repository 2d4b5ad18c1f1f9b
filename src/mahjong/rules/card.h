// One mahjong tile: decoded from the server's decimal tile id, or made from a face. A tile
// is an object with identity: lists of tiles hold `const Card*` and find tiles by address;
// face equality is the separate operation Same. The interned faces every face-keyed map
// uses are RuleUtil's (rule_util.h). Pure logic, main thread.
//
// Errors raise std::invalid_argument with fixed texts: kUndefinedIdError (+ the id) from
// the id constructor; the other texts belong to RuleUtil.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qemo::mahjong {

// Tile kinds, as flags; Honors and Bonus serve only as masks.
enum class CardType : int32_t {
  Unknown = 0,
  Dots = 1,
  Bamboo = 2,
  Characters = 4,
  Winds = 8,
  Dragons = 16,
  Honors = 24,
  Flowers = 32,
  Seasons = 64,
  Bonus = 96,
};

// True when type has any bit of mask.
constexpr bool HasAny(CardType type, CardType mask) {
  return (static_cast<int32_t>(type) & static_cast<int32_t>(mask)) != 0;
}

enum class CardNumber : int32_t {
  Unknown = 0,
  One = 1,
  Two = 2,
  Three = 3,
  Four = 4,
  Five = 5,
  Six = 6,
  Seven = 7,
  Eight = 8,
  Nine = 9,
  East = 10,
  South = 11,
  West = 12,
  North = 13,
  Red = 14,
  Green = 15,
  White = 16,
  Plum = 17,
  Orchid = 18,
  Chrysanthemum = 19,
  Bamboo = 20,
  Spring = 21,
  Summer = 22,
  Autumn = 23,
  Winter = 24,
};

class Card;
// A list of tiles, held by identity; the tiles belong to whoever made them.
using CardList = std::vector<const Card*>;

class Card {
 public:
  static constexpr const char* kUndefinedIdError = "Undefine card id: ";

  // The back tile, as CreateBackCard makes it.
  constexpr Card() = default;
  // Hundreds digit the group, tens digit the face; the units digit and every digit above
  // the hundreds are ignored. 0 is the back tile. An id outside the table raises
  // "Undefine card id: {id}".
  explicit Card(int32_t id);
  // Exactly these two, unchecked: a pairing that is no face is allowed (it names itself
  // "Card"). Id 0, not a back tile.
  Card(CardType type, CardNumber number);
  Card(const Card&) = default;
  Card& operator=(const Card&) = default;

  // A new back tile: Unknown kind and face, IsBack, Id 0.
  static Card CreateBackCard();
  // Whether the id constructor takes id (0, the back tile, included) rather than raising.
  static bool IsDefined(int32_t id);

  // The same face: equal Type and Number; false for none. Id and IsBack play no part.
  bool Same(const Card* other) const;
  // The face name ("一筒", "幺鸡", "东", "菊", "背面"; "Card" for a pairing that is no face).
  std::string ToString() const;

  int32_t Id() const { return id_; }
  CardType Type() const { return type_; }
  CardNumber Number() const { return number_; }
  bool IsBack() const { return isBack_; }

  // Tiles have identity, not value equality: compare addresses, or faces with Same.
  bool operator==(const Card&) const = delete;

 private:
  friend class RuleUtil;
  friend class SortedCards;
  friend class FaceCounts;

  // What the win test's count table makes of a tile, besides a slot 10 to 49.
  static constexpr int8_t kNoWinSlot = -1;      // Unknown kind or a bonus bit: no win
  static constexpr int8_t kUndefinedSlot = -2;  // the slot indexes raise "undefine."
  // No interned face has this pairing (interning raises).
  static constexpr int8_t kNoFace = -1;

  struct InternTag {};
  // The interned faces, made at compile time (RuleUtil).
  constexpr Card(InternTag, CardType type, CardNumber number)
      : type_(type), number_(number), isBack_(type == CardType::Unknown), face_(FaceIndexOf(type, number)),
        slot_(SlotOf(type, number)), tally_(static_cast<uint8_t>(slot_ + 2)) {}

  // The position of the face among RuleUtil's interned faces: 0 the back card, 1 to 42
  // the faces in their listed order.
  static constexpr int8_t FaceIndexOf(CardType type, CardNumber number) {
    if (type == CardType::Unknown || number == CardNumber::Unknown) return 0;
    const int n = static_cast<int>(number);
    switch (type) {
      case CardType::Dots: return n <= 9 ? static_cast<int8_t>(n) : kNoFace;
      case CardType::Bamboo: return n <= 9 ? static_cast<int8_t>(9 + n) : kNoFace;
      case CardType::Characters: return n <= 9 ? static_cast<int8_t>(18 + n) : kNoFace;
      case CardType::Winds: return n >= 10 && n <= 13 ? static_cast<int8_t>(28 + n - 10) : kNoFace;
      case CardType::Dragons: return n >= 14 && n <= 16 ? static_cast<int8_t>(32 + n - 14) : kNoFace;
      case CardType::Flowers:
        // Listed as plum, orchid, chrysanthemum, bamboo (numbers 17, 18, 19, 20).
        return n >= 17 && n <= 20 ? static_cast<int8_t>(35 + n - 17) : kNoFace;
      case CardType::Seasons: return n >= 21 && n <= 24 ? static_cast<int8_t>(39 + n - 21) : kNoFace;
      default: return kNoFace;
    }
  }

  // The count-table slot: type index x 10 + number index (RuleUtil::GetCardTypeIndex and
  // GetCardnumberIndex), or one of the two markers above.
  static constexpr int8_t SlotOf(CardType type, CardNumber number) {
    if (type == CardType::Unknown || HasAny(type, CardType::Bonus)) return kNoWinSlot;
    int typeIndex;
    switch (type) {
      case CardType::Dots: typeIndex = 1; break;
      case CardType::Bamboo: typeIndex = 2; break;
      case CardType::Characters: typeIndex = 3; break;
      default:
        if (!HasAny(type, CardType::Honors)) return kUndefinedSlot;
        typeIndex = 4;
    }
    const int n = static_cast<int>(number);
    int numberIndex;
    if (n >= 0 && n <= 9) numberIndex = n;
    else if (n >= 10 && n <= 13) numberIndex = n - 9;     // East to North: 1 to 4
    else if (n >= 14 && n <= 16) numberIndex = n - 9;     // Red, Green, White: 5 to 7
    else if (n >= 17 && n <= 20) numberIndex = n - 16;    // Plum to Bamboo: 1 to 4
    else if (n >= 21 && n <= 24) numberIndex = n - 16;    // Spring to Winter: 5 to 8
    else return kUndefinedSlot;
    return static_cast<int8_t>(typeIndex * 10 + numberIndex);
  }

  int32_t id_ = 0;
  CardType type_ = CardType::Unknown;
  CardNumber number_ = CardNumber::Unknown;
  bool isBack_ = true;
  int8_t face_ = 0;
  int8_t slot_ = kNoWinSlot;
  uint8_t tally_ = kNoWinSlot + 2;  // slot_ + 2, the win test's row for the tile
};

// The tile a list entry points to; a null entry raises std::invalid_argument.
inline const Card& TileOf(const Card* card) {
  if (card == nullptr) throw std::invalid_argument("a tile list holds no tile (null)");
  return *card;
}

}  // namespace qemo::mahjong
