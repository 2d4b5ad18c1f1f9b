// Hands written as text for the rule tests: digits followed by their group letter, the
// letter naming the hundreds digit of the server's ids: c characters (1), d dots (2),
// b bamboo (3), z winds 1 to 4 and dragons 5 to 7 (4), f bonus tiles by their tens digit
// (0: 1 to 4 seasons, 5 to 8 plum, orchid, bamboo, chrysanthemum). "123d 55b 111z" is
// one, two and three of dots, two fives of bamboo and three Easts. Each copy of a face
// gets the next units digit, so every tile has an id of its own.
#pragma once

#include <cctype>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "mahjong/rules/card.h"

namespace qemo::mahjong::test {

// The ids of the text, in order.
inline std::vector<int32_t> IdsOf(std::string_view text) {
  std::vector<int32_t> ids;
  std::map<int32_t, int32_t> copies;
  std::string digits;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
      continue;
    }
    if (c == ' ') continue;
    const std::string groups = "fcdbz";
    const auto h = groups.find(c);
    if (h == std::string::npos || digits.empty()) throw std::invalid_argument(std::string("bad tile text: ") + c);
    for (char d : digits) {
      const int32_t face = static_cast<int32_t>(h) * 100 + (d - '0') * 10;
      ids.push_back(face + copies[face]++ % 10);
    }
    digits.clear();
  }
  if (!digits.empty()) throw std::invalid_argument("tile text ends in digits");
  return ids;
}

// Tiles owned by the test, with stable addresses, and their list.
class Tiles {
 public:
  explicit Tiles(std::string_view text) {
    for (int32_t id : IdsOf(text)) Add(Card(id));
  }
  Tiles() = default;
  Tiles(const Tiles&) = delete;
  Tiles& operator=(const Tiles&) = delete;

  const Card* Add(const Card& card) {
    owned_.push_back(card);
    list_.push_back(&owned_.back());
    return &owned_.back();
  }
  const CardList& List() const { return list_; }
  const Card* operator[](size_t i) const { return list_[i]; }

 private:
  std::deque<Card> owned_;
  CardList list_;
};

}  // namespace qemo::mahjong::test
