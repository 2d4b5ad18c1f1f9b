/*
 * Makes the table windows' component classes known to the engine under "Qemo." names, the form in
 * which scene data refers to a component. The board, store binding and list binding types are
 * registered first, then the windows and the parts inside them.
 */
#include "table_windows/register_table_windows_types.h"

#include "board/register_board_types.h"
#include "engine/runtime/class_registry.h"
#include "table_windows/ui_bonus_window.h"
#include "table_windows/ui_config_panel.h"
#include "table_windows/ui_delete_room_window.h"
#include "table_windows/ui_game_round.h"
#include "table_windows/ui_kick_user_window.h"
#include "table_windows/ui_player_final_result_board.h"
#include "table_windows/ui_player_stream.h"
#include "table_windows/ui_player_vote.h"
#include "ui/binding/list/register_ui_binding_list_types.h"
#include "ui/binding/store/register_ui_binding_store_types.h"

namespace qemo {

void RegisterTableWindowsTypes() {
  RegisterBoardTypes();
  RegisterUIBindingStoreTypes();
  RegisterUIBindingListTypes();
  ENGINE_CLASS(UIBonusWindow, engine::Component, "Qemo.UIBonusWindow");
  ENGINE_CLASS(UIConfigPanel, engine::Component, "Qemo.UIConfigPanel");
  ENGINE_CLASS(UIDeleteRoomWindow, engine::Component, "Qemo.UIDeleteRoomWindow");
  // The second argument is the direct base: UIStoreComponent here, ScrollListChild for the row
  // below, and engine::Component for the others.
  ENGINE_CLASS(UIKickUserWindow, UIStoreComponent, "Qemo.UIKickUserWindow");
  // The registered name leaves out the mahjong namespace, so data must say "Qemo.UIGameRound".
  ENGINE_CLASS(mahjong::UIGameRound, ScrollListChild, "Qemo.UIGameRound");
  ENGINE_CLASS(mahjong::UIPlayerFinalResultBoard, engine::Component, "Qemo.UIPlayerFinalResultBoard");
  ENGINE_CLASS(mahjong::UIPlayerScore, engine::Component, "Qemo.UIPlayerScore");
  ENGINE_CLASS(mahjong::UIPlayerStream, engine::Component, "Qemo.UIPlayerStream");
  ENGINE_CLASS(UIPlayerVote, engine::Component, "Qemo.UIPlayerVote");
  ENGINE_CLASS(UIVoteButton, engine::Component, "Qemo.UIVoteButton");
}

}  // namespace qemo
