// The animated 3D hands of the table: on every discard the seat's male or female hand
// reaches to the seat's next discard cell and places the tile, a gesture in step with
// the tile's own movement in the discard area (a tile placed straight or slid in). The
// setter shows or hides the hand models after the player's hands-model setting and
// follows the settings window. Decoration only: nothing here changes the board.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/render/clip_player.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/mahjong_table_view.h"
#include "table_windows/table_ref.h"

namespace qemo::mahjong {

class HandsOnOutCard : public engine::Component {
 public:
  static constexpr const char* kMalePrefix = "M_ChuPai0";
  static constexpr const char* kFemalePrefix = "F_ChuPai0";
  static constexpr float kLead = 0.1f;

  ~HandsOnOutCard() override;
  static void Bind(engine::ClassBinder<HandsOnOutCard>& c);

  // One entry per seat 0-3.
  std::vector<TableRef<engine::GameObject>> Containers;
  std::vector<TableRef<engine::GameObject>> Hands;
  std::vector<TableRef<engine::ClipPlayer>> AnimationsM;
  std::vector<TableRef<engine::ClipPlayer>> AnimationsF;
  engine::Handle<MahjongTableView> Table;
  float Speed = 2;

  engine::Routine OnOutCard(JsonObjectPtr context);
  engine::Routine ShowHand(int32_t index, Card card);
  // The clip a discard of that tile at that seat plays next; empty when the seat has no
  // discard area.
  std::string ClipFor(int32_t index, const Card& card) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
};

}  // namespace qemo::mahjong
