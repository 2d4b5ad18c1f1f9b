// The static tile class: the interned faces (one Card per face and the back card, made at
// compile time and never changed), interning, neighbours, grouping by face, the face
// predicates, the count-table indexes, the standard win test and the decks. Pure logic
// without state; main thread, though nothing here is shared or changed.
//
// Errors raise std::invalid_argument with the fixed texts below; a null tile in a list
// raises std::invalid_argument too. Faces returned are the interned objects.
#pragma once

#include <array>
#include <cstdint>

#include "mahjong/rules/card.h"
#include "mahjong/rules/face_counts.h"
#include "mahjong/rules/sorted_cards.h"

namespace qemo::mahjong {

class RuleUtil {
  using T = CardType;
  using N = CardNumber;
  static constexpr Card::InternTag I{};

 public:
  static constexpr const char* kUndefinedCardError = "undefine card.\r\n";
  static constexpr const char* kUndefinedError = "undefine.";

  static constexpr Card BackCard{I, T::Unknown, N::Unknown};
  static constexpr Card OneDot{I, T::Dots, N::One}, TwoDot{I, T::Dots, N::Two}, ThreeDot{I, T::Dots, N::Three},
      FourDot{I, T::Dots, N::Four}, FiveDot{I, T::Dots, N::Five}, SixDot{I, T::Dots, N::Six},
      SevenDot{I, T::Dots, N::Seven}, EightDot{I, T::Dots, N::Eight}, NineDot{I, T::Dots, N::Nine};
  static constexpr Card OneBamboo{I, T::Bamboo, N::One}, TwoBamboo{I, T::Bamboo, N::Two},
      ThreeBamboo{I, T::Bamboo, N::Three}, FourBamboo{I, T::Bamboo, N::Four}, FiveBamboo{I, T::Bamboo, N::Five},
      SixBamboo{I, T::Bamboo, N::Six}, SevenBamboo{I, T::Bamboo, N::Seven}, EightBamboo{I, T::Bamboo, N::Eight},
      NineBamboo{I, T::Bamboo, N::Nine};
  static constexpr Card OneCharacter{I, T::Characters, N::One}, TwoCharacter{I, T::Characters, N::Two},
      ThreeCharacter{I, T::Characters, N::Three}, FourCharacter{I, T::Characters, N::Four},
      FiveCharacter{I, T::Characters, N::Five}, SixCharacter{I, T::Characters, N::Six},
      SevenCharacter{I, T::Characters, N::Seven}, EightCharacter{I, T::Characters, N::Eight},
      NineCharacter{I, T::Characters, N::Nine};
  static constexpr Card East{I, T::Winds, N::East}, South{I, T::Winds, N::South}, West{I, T::Winds, N::West},
      North{I, T::Winds, N::North};
  static constexpr Card Red{I, T::Dragons, N::Red}, Green{I, T::Dragons, N::Green}, White{I, T::Dragons, N::White};
  static constexpr Card Plum{I, T::Flowers, N::Plum}, Orchid{I, T::Flowers, N::Orchid},
      Chrysanthemum{I, T::Flowers, N::Chrysanthemum}, Bamboo{I, T::Flowers, N::Bamboo};
  static constexpr Card Spring{I, T::Seasons, N::Spring}, Summer{I, T::Seasons, N::Summer},
      Autumn{I, T::Seasons, N::Autumn}, Winter{I, T::Seasons, N::Winter};

  // Every interned object in the order above, the back card first; the position of a face
  // is the index SortedCards and FaceCounts keep it under.
  static constexpr std::array<const Card*, 43> kFaces = {
      &BackCard,     &OneDot,        &TwoDot,         &ThreeDot,      &FourDot,        &FiveDot,
      &SixDot,       &SevenDot,      &EightDot,       &NineDot,       &OneBamboo,      &TwoBamboo,
      &ThreeBamboo,  &FourBamboo,    &FiveBamboo,     &SixBamboo,     &SevenBamboo,    &EightBamboo,
      &NineBamboo,   &OneCharacter,  &TwoCharacter,   &ThreeCharacter, &FourCharacter, &FiveCharacter,
      &SixCharacter, &SevenCharacter, &EightCharacter, &NineCharacter, &East,          &South,
      &West,         &North,         &Red,            &Green,         &White,          &Plum,
      &Orchid,       &Chrysanthemum, &Bamboo,         &Spring,        &Summer,         &Autumn,
      &Winter};

  // The win test's count table: the slot of a face is type index x 10 + number index.
  // Slots 48 and 49 exist for the honour-typed tiles made with Eight or Nine, which a
  // 48-slot table could not hold; like the other honour slots they form no sequences.
  static constexpr int kSlotCount = 50;
  using CountTable = std::array<int32_t, kSlotCount>;

  // The interned face of the tile's face; BackCard for an Unknown kind or face. A pairing
  // that is no face raises kUndefinedCardError.
  static const Card* GetStatic(const Card& card);
  // The face's position in kFaces, or -1 when `face` is not one of the interned faces
  // (the face-keyed maps index by it).
  static int InternedIndex(const Card* face) {
    if (face == nullptr || face->face_ < 0) return -1;
    return kFaces[static_cast<size_t>(face->face_)] == face ? face->face_ : -1;
  }
  // The next and previous face of the tile's cycle (a suit One to Nine, the winds East to
  // North, the dragons Red to White); past either end none, or with loop the other end.
  // Bonus tiles, the back tile and any other pairing raise kUndefinedCardError.
  static const Card* GetLatter(const Card& card, bool loop);
  static const Card* GetFormer(const Card& card, bool loop);

  // Groups in order of first appearance, each list in list order.
  static SortedCards SortBySame(const CardList& cards);
  static void SortedCardsOfSortBySameAdd(SortedCards& sortedCards, const Card* card);
  // Takes that very tile out; false when its face or the tile is not in the map.
  static bool SortedCardsOfSortBySameRemove(SortedCards& sortedCards, const Card* card);

  // Face comparisons (Card::Same). AllSame, AllSameType and ContainsCard are false for an
  // empty list; IndexOfCard is -1 when no tile has the face.
  static bool AllSame(const CardList& cards);
  static bool AllSameType(const CardList& cards);
  static bool ContainsCard(const CardList& cards, const Card* card);
  static int32_t IndexOfCard(const CardList& cards, const Card* card);
  // Two or more tiles of one suit whose faces, sorted, follow each other without repeats
  // or gaps (Nine is not followed by One).
  static bool IsStraight(const CardList& cards);

  // Unknown 0, Dots 1, Bamboo 2, Characters 3; 4 for any winds or dragons bit, else 5 for
  // any bonus bit; anything else raises kUndefinedError.
  static int32_t GetCardTypeIndex(CardType type);
  // Suits 1 to 9, winds 1 to 4, dragons 5 to 7, flowers 1 to 4, seasons 5 to 8, Unknown
  // 0; a value outside 0 to 24 raises kUndefinedError.
  static int32_t GetCardnumberIndex(CardNumber number);

  // The standard test: the tiles split into triplets and sequences plus exactly one pair.
  // False at the first tile of Unknown kind or with a bonus bit; a tile whose slot
  // indexes raise makes it raise kUndefinedError. Allocation-free.
  static bool CanWin(const CardList& cards);
  // The same question for a count table: with hadEyes, whether it splits into triplets and
  // sequences alone; without, whether it does with exactly one pair. Winds and dragons
  // (slots 40 and up) form no sequences, nor does a sequence cross a multiple of ten. A
  // negative count is no win. The table is not changed.
  static bool CanWin(const CountTable& map, bool hadEyes);

  // Every interned face with 4, in the order above: 168 tiles over 42 faces. A new map on
  // every call.
  static FaceCounts GetDeck();
  // GetDeck without the eight bonus faces: 136 tiles over 34 faces.
  static FaceCounts GetDeckWithoutFlowers();

 private:
  // The win test for any list through the count table, in list order.
  static bool CanWinCounted(const CardList& cards);
};

}  // namespace qemo::mahjong
