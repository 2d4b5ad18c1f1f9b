/*
 * Enters the board's four store classes in the engine's class registry under fixed names, by which
 * Store::Create can make them, after running the registration functions of the limit windows and
 * the net commands.
 */
#include "board/register_board_types.h"

#include "board/board_controller.h"
#include "board/create_room_data.h"
#include "board/player_info_data.h"
#include "board/table_data.h"
#include "engine/runtime/class_registry.h"
#include "net/commands/register_net_commands_types.h"
#include "ui/windows/limit/register_ui_windows_limit_types.h"

namespace qemo {

void RegisterBoardTypes() {
  RegisterUIWindowsLimitTypes();
  RegisterNetCommandsTypes();
  ENGINE_CLASS(BoardController, Store, "Qemo.BoardController");
  ENGINE_CLASS(CreateRoomData, Store, "Qemo.CreateRoomData");
  ENGINE_CLASS(PlayerInfoData, Store, "Qemo.PlayerInfoData");
  ENGINE_CLASS(TableData, Store, "Qemo.TableData");
}

}  // namespace qemo
