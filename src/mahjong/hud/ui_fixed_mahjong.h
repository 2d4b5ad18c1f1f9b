// One meld of a result board as a row of up to four flat tiles: the server's meld code
// picks the kind, the tile claimed from another seat lies face down in the slot that
// points at that seat, and a shown pung can become an added kong afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "mahjong/hud/ui_mahjong.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/mahjong_action_area.h"
#include "table_windows/table_ref.h"

namespace qemo::mahjong {

class UIFixedMahjong : public engine::Component {
 public:
  using ActionType = MahjongActionContainer::ActionType;
  static constexpr int32_t SLOT_COUNT = 4;
  static constexpr const char* FACE_PREFIX = "card_";
  static constexpr const char* FACE_BACKGROUND = "Mahjong";
  static constexpr const char* BACK_BACKGROUND = "MahjongBack";

  static void Bind(engine::ClassBinder<UIFixedMahjong>& c);

  // For a row freshly cloned from its template; seatIndex is the owner's board seat.
  void SetData(const JsonObjectPtr& meld, int32_t seatIndex);
  // A pung becomes an added kong showing that tile id on its fourth slot; other kinds
  // stay as they are.
  void SetPengGang(int32_t code);
  // 1-based slot of the claimed tile, 0 for none.
  static int32_t ComputerVic(int32_t index, int32_t originIndex);
  static ActionType KindOf(int32_t type);

  ActionType GetType() const { return Type; }
  void SetType(ActionType type) { Type = type; }
  const std::vector<Card>& GetCards() const { return Cards; }
  void SetCards(std::vector<Card> cards) { Cards = std::move(cards); }

  // A tile showing the id face up on its face background, or face down.
  static void ShowFace(UIMahjong* tile, int32_t id);
  static void ShowBack(UIMahjong* tile);

  // Set in the row template.
  std::vector<TableRef<UIMahjong>> Mahjong;

 private:
  UIMahjong* Slot(int32_t i) const;

  ActionType Type = ActionType::Chi;
  std::vector<Card> Cards;
  // The ids as the meld gave them: a tile shows its id even when it is no known face.
  std::vector<int32_t> _ids;
};

}  // namespace qemo::mahjong

#undef PATCH_CLASS
