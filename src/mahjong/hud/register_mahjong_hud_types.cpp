/*
 * Enters the mahjong HUD's components in the engine's class registry. A single function does this:
 * it first runs the registration of the table, table window, list and notice types, then adds the
 * HUD's own classes, each with its base and its registered name. A new HUD component needs both
 * its header above and an entry in this function.
 */
#include "mahjong/hud/register_mahjong_hud_types.h"

#include "engine/runtime/class_registry.h"
#include "mahjong/hud/ui_fixed_mahjong.h"
#include "mahjong/hud/ui_game_player.h"
#include "mahjong/hud/ui_game_table.h"
#include "mahjong/hud/ui_mahjong.h"
#include "mahjong/hud/ui_mahjong_action_board.h"
#include "mahjong/hud/ui_mahjong_declaration_effect.h"
#include "mahjong/hud/ui_mahjong_desition_button.h"
#include "mahjong/hud/ui_mahjong_desition_child_button.h"
#include "mahjong/hud/ui_player_info.h"
#include "mahjong/hud/ui_player_result_board.h"
#include "mahjong/hud/ui_prompt_board.h"
#include "mahjong/hud/ui_prompt_hu.h"
#include "mahjong/hud/ui_prompt_panel.h"
#include "mahjong/hud/ui_replay_panel.h"
#include "mahjong/hud/ui_result_detail_info.h"
#include "mahjong/hud/ui_result_stream_window.h"
#include "mahjong/hud/ui_replay_panel.h"
#include "mahjong/hud/ui_result_window.h"
#include "mahjong/hud/ui_room_final_result_window.h"
#include "mahjong/hud/ui_waiting_panel.h"
#include "mahjong/hud/ui_waiting_player.h"
#include "mahjong/table/register_mahjong_table_types.h"
#include "table_windows/register_table_windows_types.h"
#include "ui/binding/list/register_ui_binding_list_types.h"
#include "ui/windows/notices/register_ui_windows_notices_types.h"

namespace qemo::mahjong {

void RegisterMahjongHudTypes() {
  // These four run ahead of the entries below. Keep them first: UIStoreComponent and
  // ScrollListParent are named as bases below but get no entry of their own in this function.
  RegisterMahjongTableTypes();
  RegisterTableWindowsTypes();
  RegisterUIBindingListTypes();
  RegisterUIWindowsNoticesTypes();
  // Each entry gives the C++ class, its base and the registered name. The name starts with "Qemo."
  // and leaves out the mahjong namespace, so it must be unique among the other "Qemo." names.
  ENGINE_CLASS(UIFixedMahjong, engine::Component, "Qemo.UIFixedMahjong");
  ENGINE_CLASS(UIGamePlayer, engine::Component, "Qemo.UIGamePlayer");
  // The base given here has to agree with the one in the class's header. The table, the action
  // board and the result window are the entries built on UIStoreComponent.
  ENGINE_CLASS(UIGameTable, UIStoreComponent, "Qemo.UIGameTable");
  ENGINE_CLASS(UIMahjong, engine::Component, "Qemo.UIMahjong");
  ENGINE_CLASS(UIMahjongActionBoard, UIStoreComponent, "Qemo.UIMahjongActionBoard");
  ENGINE_CLASS(UIMahjongDeclarationEffect, engine::Component, "Qemo.UIMahjongDeclarationEffect");
  // The spelling "Desition" is part of the registered name here and in the next entry; correcting
  // it would change the name the class is found by.
  ENGINE_CLASS(UIMahjongDesitionButton, engine::Component, "Qemo.UIMahjongDesitionButton");
  ENGINE_CLASS(UIMahjongDesitionChildButton, engine::Component, "Qemo.UIMahjongDesitionChildButton");
  ENGINE_CLASS(UIPlayerInfo, engine::Component, "Qemo.UIPlayerInfo");
  ENGINE_CLASS(UIPlayerResultBoard, engine::Component, "Qemo.UIPlayerResultBoard");
  ENGINE_CLASS(UIPromptBoard, engine::Component, "Qemo.UIPromptBoard");
  ENGINE_CLASS(UIPromptHu, engine::Component, "Qemo.UIPromptHu");
  ENGINE_CLASS(UIPromptPanel, engine::Component, "Qemo.UIPromptPanel");
  ENGINE_CLASS(UIResultDetailInfo, engine::Component, "Qemo.UIResultDetailInfo");
  // The one entry based on ScrollListParent, where its neighbours use engine::Component or
  // UIStoreComponent; copying a neighbouring line would register the wrong base.
  ENGINE_CLASS(UIResultStreamWindow, ScrollListParent, "Qemo.UIResultStreamWindow");
  ENGINE_CLASS(UIReplayPanel, engine::Component, "Qemo.UIReplayPanel");
  ENGINE_CLASS(UIResultWindow, UIStoreComponent, "Qemo.UIResultWindow");
  ENGINE_CLASS(UIRoomFinalResultWindow, engine::Component, "Qemo.UIRoomFinalResultWindow");
  ENGINE_CLASS(UIWaitingPanel, engine::Component, "Qemo.UIWaitingPanel");
  ENGINE_CLASS(UIWaitingPlayer, engine::Component, "Qemo.UIWaitingPlayer");
}

}  // namespace qemo::mahjong
