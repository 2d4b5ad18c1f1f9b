#include "lobby/windows/register_lobby_windows_types.h"

#include "engine/runtime/class_registry.h"
#include "lobby/services/register_lobby_services_types.h"
#include "lobby/windows/ui_bonus_window.h"
#include "lobby/windows/ui_config_panel.h"
#include "lobby/windows/ui_create_room_window.h"
#include "lobby/windows/ui_delete_room_window.h"
#include "lobby/windows/ui_golden_rooms.h"
#include "lobby/windows/ui_join_room_window.h"
#include "lobby/windows/ui_kick_user_window.h"
#include "lobby/windows/ui_login_scene.h"
#include "lobby/windows/ui_player_vote.h"
#include "lobby/windows/ui_room_card_lobby.h"
#include "ui/binding/register_ui_binding_types.h"

namespace qemo {

void RegisterLobbyWindowsTypes() {
  RegisterLobbyServicesTypes();
  RegisterUIBindingTypes();
  ENGINE_CLASS(UIBonusWindow, engine::Component, "Qemo.UIBonusWindow");
  ENGINE_CLASS(UIConfigPanel, engine::Component, "Qemo.UIConfigPanel");
  ENGINE_CLASS(UICreateRoomWindow, UIStoreComponent, "Qemo.UICreateRoomWindow");
  ENGINE_CLASS(UIDeleteRoomWindow, engine::Component, "Qemo.UIDeleteRoomWindow");
  ENGINE_CLASS(UIGoldenCoinRoomInfo, engine::Component, "Qemo.UIGoldenCoinRoomInfo");
  ENGINE_CLASS(UIJoinRoomWindow, UIStoreComponent, "Qemo.UIJoinRoomWindow");
  ENGINE_CLASS(UIKickUserWindow, UIStoreComponent, "Qemo.UIKickUserWindow");
  ENGINE_CLASS(UILoginScene, engine::Component, "Qemo.UILoginScene");
  ENGINE_CLASS(UIPlayerVote, engine::Component, "Qemo.UIPlayerVote");
  ENGINE_CLASS(UIRoomCardLobby, engine::Component, "Qemo.UIRoomCardLobby");
  ENGINE_CLASS(UIShowGoldenRoomsWindow, engine::Component, "Qemo.UIShowGoldenRoomsWindow");
  ENGINE_CLASS(UIShowRoomInfoWindow, UIStoreComponent, "Qemo.UIShowRoomInfoWindow");
  ENGINE_CLASS(UIVoteButton, engine::Component, "Qemo.UIVoteButton");
}

}  // namespace qemo
