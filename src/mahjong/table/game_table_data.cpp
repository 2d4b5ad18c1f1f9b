/*
 * Hooks the ready, leave and invite button keys to their click handlers when the store is built;
 * this class declares neither keys nor handlers, so both come from its base.
 */
#include "mahjong/table/game_table_data.h"

#include "core/patch_slot.h"

#define PATCH_CLASS GameTableData

namespace qemo::mahjong {

GameTableData::GameTableData() {
  PATCHABLE_VOID(GameTableData);
  RegisterCallBack(this, ON_CLICK_READY, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickReady(s, e); });
  RegisterCallBack(this, ON_CLICK_LEAVE, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickLeave(s, e); });
  RegisterCallBack(this, ON_CLICK_INVITE, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickInvite(s, e); });
}

GameTableData::~GameTableData() = default;

}  // namespace qemo::mahjong
