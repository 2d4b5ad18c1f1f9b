/*
 * Connects the table's four click events, at construction, to handlers inherited from the table
 * base.
 */
#include "poker/niuniu/nn_game_table_data.h"

#include "core/patch_slot.h"

#define PATCH_CLASS NnGameTableData

namespace qemo::poker {

NnGameTableData::NnGameTableData() {
  PATCHABLE_VOID(NnGameTableData);
  // The callbacks capture a bare pointer to this store, so they must not run after it is
  // destroyed.
  RegisterCallBack(this, ON_CLICK_READY, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickReady(s, e); });
  RegisterCallBack(this, ON_CLICK_LEAVE, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickLeave(s, e); });
  RegisterCallBack(this, ON_CLICK_INVITE, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickInvite(s, e); });
  RegisterCallBack(this, ON_CLICK_START, [this](Store* s, ObserverCallbackEventArgs& e) { OnClickStart(s, e); });
}

NnGameTableData::~NnGameTableData() = default;

}  // namespace qemo::poker
