/*
 * Turns the table buttons' named callbacks into board requests. The constructor ties each callback
 * name to a handler, and the handlers defined here pass the request to the root store. Both
 * scramble answers share one sender and differ only in the status number.
 */
#include "poker/shuiyu/sy_table_data.h"

#include "board/board_keys.h"
#include "core/json.h"
#include "core/patch_slot.h"

#define PATCH_CLASS SyTableData

namespace qemo::poker {

SyTableData::SyTableData() {
  PATCHABLE_VOID(SyTableData);
  // The handlers for ready, leave, invite and start are inherited; rematch and the two scramble
  // answers are this class's own.
  RegisterCallBack(this, ON_CLICK_READY, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickReady(s, e); });
  RegisterCallBack(this, ON_CLICK_REMATCH, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickRematch(s, e); });
  RegisterCallBack(this, ON_CLICK_LEAVE, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickLeave(s, e); });
  RegisterCallBack(this, ON_CLICK_INVITE, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickInvite(s, e); });
  RegisterCallBack(this, ON_CLICK_START, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickStart(s, e); });
  RegisterCallBack(this, SCRAMBLE_BANKER, [this](Store* s, ObserverCallbackEventArgs& e) { ScrambleBanker(s, e); });
  RegisterCallBack(this, DONT_SCRAMBLE_BANKER,
                   [this](Store* s, ObserverCallbackEventArgs& e) { DontScrambleBanker(s, e); });
}

SyTableData::~SyTableData() = default;

void SyTableData::OnClickRematch(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnClickRematch, sender, args.Context);
  Root()->Do(BoardKeys::REMATCH);
}

void SyTableData::ScrambleBanker(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(ScrambleBanker, sender, args.Context);
  SendScramble(SCRAMBLE);
}

void SyTableData::DontScrambleBanker(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(DontScrambleBanker, sender, args.Context);
  SendScramble(DONT_SCRAMBLE);
}

// The round is read at the moment of the click, so the answer names the round the board holds
// then. Declining in round 3 sends {"status": 2, "round": 3}.
void SyTableData::SendScramble(int32_t status) {
  PATCHABLE_VOID(SendScramble, status);
  Root()->Do(BoardKeys::SCRAMBLE_BANKER, MakeObject({{"status", status}, {"round", Root()->GetInt(BoardKeys::ROUND)}}));
}

}  // namespace qemo::poker
