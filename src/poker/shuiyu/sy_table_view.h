// The card layer of the poker table scene: one seat hand (SyPlayer) and one target point
// per seat, and the deck point where dealt cards appear. Seat s is index s of `Players`,
// of `PokerTargetPoints` and of "board.players"; a seat is playing when its board entry
// has "uid" > 0 and "status"."role" 0, and it has a hand and a target point here. Only
// playing seats are dealt to, rebuilt or opened. It sends nothing; it reads the board and
// raises "SyDealCardFinished" in a 3D deal. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/reference_entry.h"
#include "engine/runtime/routine.h"
#include "poker/shuiyu/poker_view.h"
#include "poker/shuiyu/sy_player.h"

namespace qemo::poker {

class SyTableView : public engine::Component {
 public:
  static constexpr const char* SEND_CARD_SOUND = "sendCard";
  static constexpr const char* FLIP_CARD_SOUND = "filpcard";
  // The 2D seat deals start this far apart; cards leave a seat's deck this far apart.
  static constexpr double SEAT_DEAL_SECONDS = 0.25;
  static constexpr double CARD_DEAL_SECONDS = 0.1;
  static constexpr float FLIGHT_SECONDS = 0.5f;
  // What the deal waits beyond the last card of the last seat started.
  static constexpr double DEAL_CLOSING_SECONDS = 1.0;
  // The hand a rebuilt seat holds.
  static constexpr int32_t REBUILT_CARDS = 4;
  // The calls state, in which (as in "dhsy") a rebuilt seat shows its first meld.
  static constexpr int32_t CALLS_STATE = 31;

  static void Bind(engine::ClassBinder<SyTableView>& c);

  // Deals eachCount face-down cards to every playing seat, from seat startIndex (below 0:
  // 0) round the table. 2D: the k-th seat started begins after k × 0.25 s (cleared, the
  // sound "sendCard" once, a card every 0.1 s flying 0.5 s to the seat's point, the hand
  // spread when the last one lands); the routine ends (k − 1) × 0.25 + eachCount × 0.1 +
  // 1.0 s after it began. 3D: seat after seat, each raising "SyDealCardFinished", then
  // eachCount × 0.1 + 0.75 s. The caller runs it and waits for its end.
  engine::Routine SendPoker(int32_t eachCount, int32_t startIndex);
  // Shows the declaration's "cards" face up (the sound "filpcard" once when some card of
  // the seat is face down), its "info" as the group label and the badge of type. Returns
  // at once; nothing for a seat that is not playing.
  void OpenCard(int32_t seat, const JsonObjectPtr& declaration, SyPlayer::SyResultType type);
  // Shows those ids on a playing seat; no label, badge or sound.
  void OpenCard(int32_t seat, const JsonArrayPtr& ids);
  // Four face-down cards on every playing seat of board ("board.inited"'s context), at
  // once; in state 31 or "dhsy" each seat's first meld face up. Nothing with Use3D.
  void UpdateTableView(const JsonObjectPtr& board);
  void UpdateCards(int32_t seat, int32_t count);
  // Clears every seat hand.
  void ResetTable();

  engine::Handle<engine::GameObject> CreatePoints;
  std::vector<engine::ReferenceEntry<engine::GameObject>> PokerTargetPoints;
  std::vector<engine::ReferenceEntry<SyPlayer>> Players;
  engine::Handle<PokerView> PokerTemplate2D;
  bool Use3D = false;

 protected:
  // Stops the 2D seat deals it started.
  void OnDisable() override;

 private:
  bool IsPlaying(const JsonArrayPtr& players, int32_t seat) const;
  SyPlayer* HandOf(int32_t seat) const;
  engine::GameObject* TargetOf(int32_t seat) const;
  // A face-down copy of the 2D template under the hand at the deck point, appended to it.
  PokerView* AddCard2D(SyPlayer* hand);
  engine::Routine SendPoker2D(int32_t seat, int32_t eachCount, double delay);
  engine::Routine SendPoker3D(int32_t seat, int32_t eachCount);

  std::vector<engine::RoutineHandle> _deals;
};

}  // namespace qemo::poker
