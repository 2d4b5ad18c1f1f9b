/*
 * Turns a decimal tile id into a kind and a number, and gives tiles their names. The id
 * constructor passes the id through Decode and derives face_, slot_ and tally_ from the resulting
 * pair. IsDefined runs the same Decode, so it accepts exactly the ids that the constructor does.
 * ToString goes from the stored pair to a table of names, indexed by the number's offset within
 * its group.
 */
#include "mahjong/rules/card.h"

#include <stdexcept>

#include "core/patch_slot.h"

#define PATCH_CLASS Card

namespace qemo::mahjong {

namespace {

struct Face {
  CardType type;
  CardNumber number;
};

// By hundreds digit h and tens digit t; nothing for an id outside the table.
bool Decode(int32_t id, Face& face) {
  // The remainders drop the units and all digits above the hundreds: 1234 gives h 2 and t 3, the
  // same face as 230. A negative id gives remainders of zero or less, which no range below
  // accepts.
  const int32_t h = (id / 100) % 10;
  const int32_t t = (id / 10) % 10;
  if (h >= 1 && h <= 3) {
    if (t < 1) return false;  // t is at most 9 by construction
    // Ordered by the id's hundreds digit, which is not the order of CardType: 130 is three of
    // Characters, 230 of Dots, 330 of Bamboo.
    static constexpr CardType kSuits[] = {CardType::Characters, CardType::Dots, CardType::Bamboo};
    face = {kSuits[h - 1], static_cast<CardNumber>(t)};
    return true;
  }
  if (h == 4) {
    // The offsets rely on CardNumber listing winds and dragons without gaps: 430 gives East + 2,
    // West, and 460 gives Red + 1, Green.
    if (t >= 1 && t <= 4) face = {CardType::Winds, static_cast<CardNumber>(static_cast<int32_t>(CardNumber::East) + t - 1)};
    else if (t >= 5 && t <= 7) face = {CardType::Dragons, static_cast<CardNumber>(static_cast<int32_t>(CardNumber::Red) + t - 5)};
    else return false;
    return true;
  }
  if (h == 0) {
    // The flower digits run plum, orchid, bamboo, chrysanthemum.
    static constexpr CardNumber kFlowers[] = {CardNumber::Plum, CardNumber::Orchid, CardNumber::Bamboo,
                                              CardNumber::Chrysanthemum};
    if (t >= 1 && t <= 4) face = {CardType::Seasons, static_cast<CardNumber>(static_cast<int32_t>(CardNumber::Spring) + t - 1)};
    else if (t >= 5 && t <= 8) face = {CardType::Flowers, kFlowers[t - 5]};
    else return false;
    return true;
  }
  return false;  // negative digits, or h 5 to 9
}

// Each table follows the order of CardNumber, since NameIn indexes it by the distance from the
// group's first number.
const char* const kDots[] = {"一筒", "二筒", "三筒", "四筒", "五筒", "六筒", "七筒", "八筒", "九筒"};
const char* const kBamboos[] = {"幺鸡", "二索", "三索", "四索", "五索", "六索", "七索", "八索", "九索"};
const char* const kCharacters[] = {"一万", "二万", "三万", "四万", "五万", "六万", "七万", "八万", "九万"};
const char* const kWinds[] = {"东", "南", "西", "北"};
const char* const kDragons[] = {"中", "發", "白"};
const char* const kFlowerNames[] = {"梅", "兰", "菊", "竹"};  // Plum, Orchid, Chrysanthemum, Bamboo
const char* const kSeasons[] = {"春", "夏", "秋", "冬"};

// The name at number - first in names, when number lies in [first, first + count).
const char* NameIn(CardNumber number, CardNumber first, int count, const char* const* names) {
  const int i = static_cast<int>(number) - static_cast<int>(first);
  return i >= 0 && i < count ? names[i] : nullptr;
}

}  // namespace

Card::Card(int32_t id) : id_(id) {
  PATCHABLE_VOID(Card, id);
  isBack_ = id == 0;
  if (id == 0) return;  // the back tile: Unknown, Unknown
  Face face{};
  // Ids 1 to 9 also end here, as both h and t are 0.
  if (!Decode(id, face)) throw std::invalid_argument(kUndefinedIdError + std::to_string(id));
  type_ = face.type;
  number_ = face.number;
  face_ = FaceIndexOf(type_, number_);
  slot_ = SlotOf(type_, number_);
  // The shift fits the negative markers into an unsigned byte: -2 becomes 0 and -1 becomes 1. Id
  // 330 has slot 23 and tally 25.
  tally_ = static_cast<uint8_t>(slot_ + 2);
}

// tally_ reads slot_, so slot_ must stay declared before it in the class.
Card::Card(CardType type, CardNumber number)
    : type_(type),
      number_(number),
      isBack_(false),
      face_(FaceIndexOf(type, number)),
      slot_(SlotOf(type, number)),
      tally_(static_cast<uint8_t>(slot_ + 2)) {
  PATCHABLE_VOID(Card/2, type, number);
}

bool Card::IsDefined(int32_t id) {
  PATCHABLE_STATIC(IsDefined, id);
  Face face{};
  // 0 needs its own test because Decode refuses it: its t is 0.
  return id == 0 || Decode(id, face);
}

Card Card::CreateBackCard() {
  PATCHABLE_STATIC(CreateBackCard);
  return Card();
}

bool Card::Same(const Card* other) const {
  PATCHABLE(Same, other);
  return other != nullptr && number_ == other->number_ && type_ == other->type_;
}

std::string Card::ToString() const {
  PATCHABLE(ToString);
  // One Unknown half is enough: Dots with Unknown is named as the back even though IsBack is
  // false.
  if (number_ == CardNumber::Unknown || type_ == CardType::Unknown) return "背面";
  const char* name = nullptr;
  switch (type_) {
    case CardType::Dots: name = NameIn(number_, CardNumber::One, 9, kDots); break;
    case CardType::Bamboo: name = NameIn(number_, CardNumber::One, 9, kBamboos); break;
    case CardType::Characters: name = NameIn(number_, CardNumber::One, 9, kCharacters); break;
    case CardType::Winds: name = NameIn(number_, CardNumber::East, 4, kWinds); break;
    case CardType::Dragons: name = NameIn(number_, CardNumber::Red, 3, kDragons); break;
    case CardType::Flowers: name = NameIn(number_, CardNumber::Plum, 4, kFlowerNames); break;
    case CardType::Seasons: name = NameIn(number_, CardNumber::Spring, 4, kSeasons); break;
    default: break;
  }
  return name ? name : "Card";
}

}  // namespace qemo::mahjong
