/*
 * Acts for the player when a countdown runs out in a Gold room. Callbacks on the root store record
 * in _flags the round in which an action was last seen. When the countdown passes from above zero
 * to zero or below, the playing state selects the action, which is sent unless it is already
 * recorded for the current round. The end of a game clears the records.
 */
#include "poker/shuiyu/ui_sy_default_action_sender.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "store/store.h"

#define PATCH_CLASS UISyDefaultActionSender

namespace qemo::poker {

void UISyDefaultActionSender::Bind(engine::ClassBinder<UISyDefaultActionSender>& c) {
  c.Field("TableController", &UISyDefaultActionSender::TableController);
}

void UISyDefaultActionSender::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Replaces whatever the bound field held, in any room type. Without a controller on this object
  // the choosing state sends nothing.
  TableController = gameObject()->GetComponent<SyTableController>();
  // In other rooms nothing is registered, so no countdown reaches OnTimeUpdated.
  if (BoardInfo::RoomType() != BoardType::Gold) return;
  Store* root = Store::Root();
  root->Register(this, BoardKeys::SCRAMBLE_BANKER, [this](Store*, ObserverCallbackEventArgs&) { OnScrambleBanker(); });
  root->Register(this, BoardKeys::BET, [this](Store*, ObserverCallbackEventArgs&) { OnBet(); });
  root->Register(this, BoardKeys::DECLARE, [this](Store*, ObserverCallbackEventArgs&) { OnDeclare(); });
  root->Register(this, BoardKeys::FINISHED, [this](Store*, ObserverCallbackEventArgs&) { OnGameFinished(); });
  root->Updated(this, BoardKeys::COUNTDOWN,
                [this](Store*, ObserverCallbackEventArgs& e) { OnTimeUpdated(e.Context.Json()); });
}

void UISyDefaultActionSender::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UISyDefaultActionSender::Flag(const char* key) {
  PATCHABLE_VOID(Flag, key);
  // Storing the round instead of a yes or no makes a record lapse by itself when the round
  // changes.
  _flags[key] = BoardInfo::RoomRound();
}

int32_t UISyDefaultActionSender::FlagOf(const std::string& key) const {
  PATCHABLE(FlagOf, key);
  auto found = _flags.find(key);
  return found == _flags.end() ? -1 : found->second;
}

// A bet recorded in round 2 gives false during round 2 and true from round 3 on; an action without
// a record is due.
bool UISyDefaultActionSender::Due(const char* key) const {
  PATCHABLE(Due, key);
  auto found = _flags.find(key);
  return found == _flags.end() || found->second != BoardInfo::RoomRound();
}

void UISyDefaultActionSender::OnScrambleBanker() {
  PATCHABLE_VOID(OnScrambleBanker);
  Flag(BoardKeys::SCRAMBLE_BANKER);
}

void UISyDefaultActionSender::OnBet() {
  PATCHABLE_VOID(OnBet);
  Flag(BoardKeys::BET);
}

void UISyDefaultActionSender::OnDeclare() {
  PATCHABLE_VOID(OnDeclare);
  Flag(BoardKeys::DECLARE);
}

void UISyDefaultActionSender::OnGameFinished() {
  PATCHABLE_VOID(OnGameFinished);
  // Without this, a record from round 1 would count as an answer if the next game numbers its
  // rounds from 1 again.
  _flags.clear();
}

// The list [5, 2, 10] gives 2. A missing or empty list gives DEFAULT_BET, and so does a list with
// one unreadable entry, since the readable ones are dropped with it.
int32_t UISyDefaultActionSender::SmallestBet() {
  PATCHABLE_STATIC(SmallestBet);
  std::optional<std::vector<int32_t>> bets;
  try {
    bets = JsonUtil::GetDicValues<int32_t>(BoardInfo::Config(), BETS_KEY);
  } catch (const std::exception&) {
    bets.reset();  // an entry of another kind counts as none
  }
  if (!bets || bets->empty()) return DEFAULT_BET;
  return *std::min_element(bets->begin(), bets->end());
}

void UISyDefaultActionSender::OnTimeUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnTimeUpdated, value);
  // A value that is not a number leaves _lastTimeRemain alone, so the series 1, null, 0 still
  // counts as running out.
  if (!value.IsNumber()) return;
  const double x = JsonUtil::ReadAs<double>(value);
  // Fires on the crossing, not on the value: 2, 1, 0, -1 acts once, at 0. A new countdown above
  // zero arms it again.
  if (x <= 0 && _lastTimeRemain > 0) {
    Store* root = Store::Root();
    const int32_t round = BoardInfo::RoomRound();
    switch (BoardInfo::PlayingState()) {
      case SyTableController::CHOOSING_STATE:
        if (Due(BoardKeys::DECLARE) && TableController) {
          // Outside the choice there is no current group, and then nothing is declared.
          if (const JsonObjectPtr group = TableController->CurrentDeclaration()) {
            root->Do(BoardKeys::DECLARE, MakeObject({{"id", BoardRead::Int(group, "id")},
                                                     {"turn", root->GetInt(BoardKeys::TURN)},
                                                     {"round", round}}));
          }
        }
        break;
      case SyTableController::BETTING_STATE:
        if (Due(BoardKeys::BET)) root->Do(BoardKeys::BET, MakeObject({{"bet", SmallestBet()}, {"round", round}}));
        break;
      case SyTableController::SCRAMBLE_STATE:
        if (Due(BoardKeys::SCRAMBLE_BANKER)) {
          root->Do(BoardKeys::SCRAMBLE_BANKER, MakeObject({{"status", NO_SCRAMBLE}, {"round", round}}));
        }
        break;
      default:
        break;
    }
  }
  // Stored even when no action was due, so one expiry is handled once and repeated zeros do
  // nothing.
  _lastTimeRemain = x;
}

}  // namespace qemo::poker
