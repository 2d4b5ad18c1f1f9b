// One seat's hand at the poker table: the seat's cards (children of the hand) in deal
// order, spread in a row along the hand's local x axis, the group label (two labels: [1]
// for a loss, [0] otherwise) and the result badge. The card layout (SyTableView) deals
// into it, spreads it and opens it. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/reference_entry.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "poker/shuiyu/poker_view.h"

namespace qemo::poker {

class SyPlayer : public engine::Component {
 public:
  // A seat's "result"."winResult".
  enum class SyResultType : int32_t { GiveUp = 0, Lose = 1, Draw = 2, Win = 3 };

  static constexpr const char* WIN_SPRITE = "SyTextWin";
  static constexpr const char* DRAW_SPRITE = "SyTextPing";
  static constexpr const char* LOSE_SPRITE = "SyTextLose";
  // A two-text group label: "{0}    {1}".
  static constexpr const char* LABEL_GAP = "    ";
  static constexpr float REVEAL_MOVE_SECONDS = 0.15f;
  // The badge pops from twice its size.
  static constexpr float BADGE_POP_SCALE = 2;
  static constexpr float BADGE_POP_SECONDS = 0.5f;

  static void Bind(engine::ClassBinder<SyPlayer>& c);

  // SpreadOut(worldPosition, SpreadOutDuration).
  void SpreadOut(engine::Vector3 worldPosition);
  // The origin becomes worldPosition in the hand's local space (its full inverse
  // transform); each card i is put at worldPosition and its local x moves to the origin's
  // + i × Offset_X over duration (0: in the next frame). Movements still running on the
  // cards go on; the spread's is applied after them in each frame.
  void SpreadOut(engine::Vector3 worldPosition, float duration);
  // Starts the reveal and returns at once: once the hand holds as many cards as ids
  // (looked at once per frame), card i turns face down in place for id 0, else takes the
  // id's face, turns face up and moves in 0.15 s to 0, 0.8, 2.2 or i × Offset_X from the
  // origin (cards 0 and 1, then 2 and 3, as two pairs). Nothing once the hand is gone. An
  // id that is no number is logged and turns its card face down.
  void ShowPokers(const JsonArrayPtr& ids);
  // The group label (info's texts: "{0}    {1}" for two, else the first; none for a
  // missing or empty info) and, outside state 30 and for a seat that is not the banker,
  // the badge of type, popping from 2 to 1 in 0.5 s. Nothing for a hand without cards.
  void SetGroupPoint(const JsonArrayPtr& info, SyResultType type, bool isBanker);
  void HideGroupPoint();
  // Destroys every card, empties Pokers and hides labels and badge.
  void Clear();

  float Offset_X = 0;
  float SpreadOutDuration = 0.5f;
  std::vector<engine::ReferenceEntry<engine::Label>> CardType;
  engine::Handle<engine::Sprite> Result;
  std::vector<engine::Handle<PokerView>> Pokers;
  // The viewing player's hand; nothing in the table sets it, the scene marks seat 0's.
  bool IsMe = false;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Reveal(std::vector<int32_t> ids);
  // Card i's place in a revealed hand, in units of Offset_X from the origin.
  static float RevealSlot(size_t index);

  engine::Vector3 _originPoint;
  std::vector<engine::RoutineHandle> _reveals;
};

}  // namespace qemo::poker
