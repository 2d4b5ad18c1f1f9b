#include "mahjong/rules/rule.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "mahjong/rules/meld_code.h"
#include "mahjong/rules/rule_util.h"
#include "mahjong/rules/table_cards.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS Rule

namespace qemo::mahjong {

void Rule::Initialize() {
  PATCHABLE_VOID(Initialize);
  meldRules_ = InitMeldRules();
  deck_ = InitDeck();
}

FaceCounts Rule::InitDeck() const {
  PATCHABLE(InitDeck);
  return RuleUtil::GetDeck();
}

CardList Rule::OrderCards(const CardList& cards) const {
  PATCHABLE(OrderCards, cards);
  CardList ordered = cards;
  for (const Card* card : ordered) TileOf(card);
  std::stable_sort(ordered.begin(), ordered.end(), [](const Card* a, const Card* b) { return a->Id() < b->Id(); });
  return ordered;
}

MeldPtr Rule::ParseCards(const CardList& cards, MeldOrigin origin, const Card* key) const {
  PATCHABLE(ParseCards, cards, origin, key);
  for (const auto& [type, rule] : meldRules_) {
    if (MeldPtr meld = rule->ParseCards(cards, origin, key)) return meld;
  }
  return nullptr;
}

bool Rule::CanPlayCard(const Card* card) const {
  PATCHABLE(CanPlayCard, card);
  return true;
}

bool Rule::CanWin(const CardList& cards, const SortedCards& sortedCards) const {
  PATCHABLE(CanWin, cards, sortedCards);
  return IsSevenPairs(cards, sortedCards) || RuleUtil::CanWin(cards);
}

bool Rule::IsSevenPairs(const CardList& cards, const SortedCards& sortedCards) const {
  PATCHABLE(IsSevenPairs, cards, sortedCards);
  if (cards.size() != 14) return false;
  for (size_t i = 0; i < sortedCards.Count(); ++i) {
    if (sortedCards.CardsAt(i).size() % 2 != 0) return false;
  }
  return true;
}

// Seen tiles, unseen counts, waits and ready-hand prompts. A prompt runs when a table
// attaches, on every own draw and after every non-winning meld: one board decode and up
// to 14 x 34 win tests, so the waits search works on the caller's lists in place.
namespace {

std::string Where(size_t seat, const char* list = nullptr, size_t index = 0) {
  std::string where = std::string(StorePath::BOARD_PLAYERS) + "[" + std::to_string(seat) + "]";
  if (list) where += std::string(".") + list + "[" + std::to_string(index) + "]";
  return where;
}

// A meld's type code; a number beyond 32 bits reads as 0, as the board reads it.
int32_t TypeOf(const JsonObjectPtr& meld) {
  try {
    return JsonUtil::Get<int32_t>(meld, "type");
  } catch (const std::exception&) {
    return 0;
  }
}

std::string ListOf(size_t seat, const char* list) {
  return std::string(StorePath::BOARD_PLAYERS) + "[" + std::to_string(seat) + "]." + list;
}

// Takes the face appended for one wait test out again, also when the test raises. The
// face is interned, so it is its own group key: the map is changed directly rather than
// through RuleUtil's add and remove, which would intern it again (34 times a hand tile).
class TriedFace {
 public:
  TriedFace(CardList& hand, SortedCards& sortedHand, const Card* face)
      : hand_(hand), sortedHand_(sortedHand), face_(face) {
    sortedHand_.Add(face_, face_);
    hand_.push_back(face_);
  }
  ~TriedFace() {
    sortedHand_.Remove(face_, face_);
    auto first = std::find(hand_.begin(), hand_.end(), face_);
    if (first + 1 == hand_.end()) hand_.pop_back();
    else if (first != hand_.end()) hand_.erase(first);
  }
  TriedFace(const TriedFace&) = delete;
  TriedFace& operator=(const TriedFace&) = delete;

 private:
  CardList& hand_;
  SortedCards& sortedHand_;
  const Card* face_;
};

}  // namespace

void Rule::UserdCardsAdd(UsedCardIds& list, int32_t item) const {
  PATCHABLE_VOID(UserdCardsAdd, list, item);
  if (item == 0) return;
  if (!list.Add(item)) {
    engine::Log::Error("Card is already in used cards: " + std::to_string(item) + " " + Card(item).ToString());
  }
}

std::vector<Card> Rule::GetUsedCards() const {
  PATCHABLE(GetUsedCards);
  UsedCardIds ids;
  const JsonArrayPtr players = Store::Root()->GetArray(StorePath::BOARD_PLAYERS);
  if (!players) return {};
  // Ids that name no tile are skipped, as at the rest of the table; the list is named in
  // TableCards' warning only then, since a prompt reads the board on every draw.
  auto addAll = [this, &ids](const JsonArrayPtr& array, auto&& where) {
    if (!array) return;
    bool skipped = false;
    for (const JsonValue& id : *array) {
      if (const std::optional<int32_t> value = TableCards::IdOf(id)) {
        UserdCardsAdd(ids, *value);
      } else {
        skipped = true;
      }
    }
    if (skipped) TableCards::Ids(array, where());
  };
  for (size_t seat = 0; seat < players->size(); ++seat) {
    const JsonObjectPtr player = (*players)[seat].Object();
    if (!player) {
      engine::Log::Error(Where(seat) + " is not a seat object; its tiles are not counted");
      continue;
    }
    addAll(JsonUtil::GetArray(player, "cards"), [seat] { return ListOf(seat, "cards"); });
    addAll(JsonUtil::GetArray(player, "discards"), [seat] { return ListOf(seat, "discards"); });
    const JsonArrayPtr melds = JsonUtil::GetArray(player, "melds");
    if (!melds) continue;
    for (size_t m = 0; m < melds->size(); ++m) {
      const JsonObjectPtr meld = (*melds)[m].Object();
      if (!meld) {
        engine::Log::Error(Where(seat, "melds", m) + " is not a meld object; its tiles are not counted");
        continue;
      }
      const int32_t type = TypeOf(meld);
      if (MeldCode::Decode(type) == MeldCode::Kind::Win) {
        const auto id = TableCards::Id(meld->Get("card"), Where(seat, "melds", m) + ".card");
        if (id) UserdCardsAdd(ids, *id);
        continue;
      }
      const JsonArrayPtr cards = JsonUtil::GetArray(meld, "cards");
      if (!cards) {
        engine::Log::Warning(Where(seat, "melds", m) + " of type " + std::to_string(type) + " has no cards");
      }
      addAll(cards, [seat, m] { return Where(seat, "melds", m) + ".cards"; });
    }
  }
  std::vector<Card> used;
  used.reserve(ids.Ids().size());
  for (int32_t id : ids.Ids()) used.emplace_back(id);
  return used;
}

FaceCounts Rule::GetRemain() const {
  PATCHABLE(GetRemain);
  FaceCounts deck = InitDeck();
  std::string outside;
  for (const Card& tile : GetUsedCards()) {
    const Card* face = RuleUtil::GetStatic(tile);
    if (deck.Find(face) == nullptr) {
      outside += (outside.empty() ? "" : ", ") + std::to_string(tile.Id()) + " " + tile.ToString();
      continue;
    }
    deck.Add(face, -1);
  }
  if (!outside.empty()) engine::Log::Warning("Seen tiles outside the deck are not counted: " + outside);
  return deck;
}

ReadHandList Rule::GetReadHands(CardList& hand, SortedCards& sortedHand, const FaceCounts& remain) const {
  PATCHABLE(GetReadHands, hand, sortedHand, remain);
  ReadHandList result;
  for (size_t i = 0; i < remain.Count(); ++i) {
    const Card* face = remain.FaceAt(i);
    bool win;
    {
      TriedFace tried(hand, sortedHand, face);
      win = CanWin(hand, sortedHand);
    }
    if (win) result.push_back({face, remain.CountAt(i)});
  }
  return result;
}

ReadyHandPrompt Rule::GetReadyHandPrompt(const CardList& hand) const {
  PATCHABLE(GetReadyHandPrompt, hand);
  ReadyHandPrompt result;
  result.reserve(hand.size());
  CardList copy = hand;
  SortedCards grouped = RuleUtil::SortBySame(copy);
  const FaceCounts remain = GetRemain();
  // A hand of any length is prompted in time linear in it (n log n for the check of
  // tiles held twice): the waits are looked up among its faces, of which there are few.
  CardList byAddress = copy;
  std::sort(byAddress.begin(), byAddress.end(), std::less<const Card*>());
  if (auto twice = std::adjacent_find(byAddress.begin(), byAddress.end()); twice != byAddress.end()) {
    throw std::invalid_argument("the hand holds the tile " + TileOf(*twice).ToString() + " twice");
  }
  std::vector<std::pair<const Card*, std::shared_ptr<const ReadHandList>>> byFace;
  for (size_t i = 0; i < copy.size(); ++i) {
    const Card* tile = copy[i];
    auto face =
        std::find_if(byFace.begin(), byFace.end(), [tile](const auto& entry) { return entry.first->Same(tile); });
    if (face == byFace.end()) face = byFace.insert(byFace.end(), {tile, nullptr});
    std::shared_ptr<const ReadHandList>& list = face->second;
    if (!list) {
      copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(i));
      RuleUtil::SortedCardsOfSortBySameRemove(grouped, tile);
      list = std::make_shared<const ReadHandList>(GetReadHands(copy, grouped, remain));
      RuleUtil::SortedCardsOfSortBySameAdd(grouped, tile);
      copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(i), tile);
    }
    result.emplace_back(tile, list);
  }
  return result;
}

}  // namespace qemo::mahjong
