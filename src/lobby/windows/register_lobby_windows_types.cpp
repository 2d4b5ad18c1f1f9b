/*
 * Makes the lobby's window classes known by name. One function first runs the register functions
 * of the modules this one builds on, such as chat, lobby services, UI bindings and table windows,
 * and then adds its own classes in two forms. Engine components go through ENGINE_CLASS with their
 * C++ type, base class and a "Qemo." name. Logic classes, which are not components but LogicObject
 * types hosted by another behaviour, go into the separate LogicClasses list. The function holds no
 * state of its own, so everything it does ends up in those two registries.
 */
#include "lobby/windows/register_lobby_windows_types.h"

#include "chat/register_chat_types.h"
#include "engine/runtime/class_registry.h"
#include "lobby/services/register_lobby_services_types.h"
#include "lobby/windows/ui_alms_window.h"
#include "lobby/windows/ui_cargo_item.h"
#include "lobby/windows/ui_commodity.h"
#include "lobby/windows/ui_create_room_window.h"
#include "lobby/windows/ui_edit_feedback_window.h"
#include "lobby/windows/ui_exchange_record.h"
#include "lobby/windows/ui_game_record_item.h"
#include "lobby/windows/ui_game_records_window.h"
#include "lobby/windows/ui_get_items_window.h"
#include "lobby/windows/ui_golden_coin_room_info.h"
#include "lobby/windows/ui_join_room_window.h"
#include "lobby/windows/ui_login_scene.h"
#include "lobby/windows/ui_mail_gift.h"
#include "lobby/windows/ui_mail_item.h"
#include "lobby/windows/ui_mails_window.h"
#include "lobby/windows/ui_pay_button.h"
#include "lobby/windows/ui_payment_window.h"
#include "lobby/windows/ui_qr_code_window.h"
#include "lobby/windows/ui_read_mail_window.h"
#include "lobby/windows/ui_receive_record_item.h"
#include "lobby/windows/ui_rank.h"
#include "lobby/windows/ui_rank_item.h"
#include "lobby/windows/ui_rank_window.h"
#include "lobby/windows/ui_redemption_window.h"
#include "lobby/windows/ui_replay_game_item.h"
#include "lobby/windows/ui_room_card_lobby.h"
#include "lobby/windows/ui_share_gift_window.h"
#include "lobby/windows/ui_shelf.h"
#include "lobby/windows/ui_shelf_for_grid_container.h"
#include "lobby/windows/ui_shoot_screen_result.h"
#include "lobby/windows/ui_show_golden_rooms_window.h"
#include "lobby/windows/ui_show_room_info_window.h"
#include "lobby/windows/ui_store_records.h"
#include "lobby/windows/ui_store_window.h"
#include "lobby/windows/ui_submit_id_card_window.h"
#include "lobby/windows/ui_user_info_window.h"
#include "lobby/windows/ui_sign_in_window_logic.h"
#include "patch/logic_class.h"
#include "table_windows/register_table_windows_types.h"
#include "ui/binding/list/register_ui_binding_list_types.h"
#include "ui/binding/store/register_ui_binding_store_types.h"
#include "ui/binding/tree/register_ui_binding_tree_types.h"
#include "ui/windows/behaviours/register_ui_windows_behaviours_types.h"
#include "ui/windows/notices/register_ui_windows_notices_types.h"
// The egg game and the activities window.
#include "lobby/windows/ui_activities_window.h"
#include "lobby/windows/ui_activity_button.h"
#include "lobby/windows/ui_egg.h"
#include "lobby/windows/ui_get_item_record.h"
#include "lobby/windows/ui_player_rap_egg_info.h"
#include "lobby/windows/ui_smash_button.h"
#include "lobby/windows/ui_smash_egg_records.h"
#include "lobby/windows/ui_smash_egg_result_window.h"
#include "lobby/windows/ui_smash_egg_window.h"
#include "lobby/windows/ui_smash_statistics_board.h"

namespace qemo {

// A new lobby window needs two things here: its header among the includes above, since the macros
// name the C++ type itself, and one entry in the body of the form that fits its base.
void RegisterLobbyWindowsTypes() {
  // The other modules come first because the entries below lean on them. ScrollListParent and
  // ScrollListChild, for instance, are used as bases further down and are declared in
  // ui/binding/list, whose register function is among these calls. Keep new calls of this kind
  // above the first ENGINE_CLASS.
  RegisterChatTypes();
  RegisterLobbyServicesTypes();
  RegisterUIBindingListTypes();
  RegisterUIBindingStoreTypes();
  RegisterUIBindingListTypes();
  RegisterUIBindingTreeTypes();
  RegisterUIWindowsBehavioursTypes();
  RegisterUIWindowsNoticesTypes();
  RegisterTableWindowsTypes();
  // In each entry the second argument is the direct C++ base of the first, so it has to change
  // together with the class declaration. UICommodity, for example, is declared as a
  // ScrollListChild and is listed with that base, not with engine::Component. The string is the
  // class's name under the "Qemo." prefix; renaming the C++ class does not change it, so both are
  // edited by hand.
  ENGINE_CLASS(UICreateRoomWindow, UIStoreComponent, "Qemo.UICreateRoomWindow");
  ENGINE_CLASS(UIEditFeedbackWindow, engine::Component, "Qemo.UIEditFeedbackWindow");
  ENGINE_CLASS(UIGoldenCoinRoomInfo, engine::Component, "Qemo.UIGoldenCoinRoomInfo");
  ENGINE_CLASS(UIJoinRoomWindow, UIStoreComponent, "Qemo.UIJoinRoomWindow");
  ENGINE_CLASS(UILoginScene, engine::Component, "Qemo.UILoginScene");
  ENGINE_CLASS(UIQRCodeWindow, engine::Component, "Qemo.UIQRCodeWindow");
  ENGINE_CLASS(UIRoomCardLobby, engine::Component, "Qemo.UIRoomCardLobby");
  ENGINE_CLASS(UIShareGiftWindow, engine::Component, "Qemo.UIShareGiftWindow");
  ENGINE_CLASS(UIShowGoldenRoomsWindow, engine::Component, "Qemo.UIShowGoldenRoomsWindow");
  ENGINE_CLASS(UIShowRoomInfoWindow, UIStoreComponent, "Qemo.UIShowRoomInfoWindow");
  ENGINE_CLASS(UISubmitIDCardWindow, engine::Component, "Qemo.UISubmitIDCardWindow");
  ENGINE_CLASS(UIUserInfoWindow, engine::Component, "Qemo.UIUserInfoWindow");
  // The mail windows.
  ENGINE_CLASS(UIMailsWindow, ScrollListParent, "Qemo.UIMailsWindow");
  ENGINE_CLASS(UIMailItem, ScrollListChild, "Qemo.UIMailItem");
  ENGINE_CLASS(UIReceiveRecordItem, engine::Component, "Qemo.UIReceiveRecordItem");
  ENGINE_CLASS(UIReadMailWindow, engine::Component, "Qemo.UIReadMailWindow");
  ENGINE_CLASS(UIMailGift, engine::Component, "Qemo.UIMailGift");
  // The store, its payment and records, the rewards window.
  ENGINE_CLASS(UICommodity, ScrollListChild, "Qemo.UICommodity");
  ENGINE_CLASS(UICargoItem, engine::Component, "Qemo.UICargoItem");
  // The list that UICommodity cells look for: a cell casts the parent it is given to UIShelf to
  // learn its market type, and any other parent leaves that type empty.
  ENGINE_CLASS(UIShelf, ScrollListParent, "Qemo.UIShelf");
  ENGINE_CLASS(UIShelfForGridContainer, engine::Component, "Qemo.UIShelfForGridContainer");
  ENGINE_CLASS(UIStoreWindow, engine::Component, "Qemo.UIStoreWindow");
  ENGINE_CLASS(UIPayButton, engine::Component, "Qemo.UIPayButton");
  ENGINE_CLASS(UIPaymentWindow, engine::Component, "Qemo.UIPaymentWindow");
  ENGINE_CLASS(UIExchangeRecord, ScrollListChild, "Qemo.UIExchangeRecord");
  ENGINE_CLASS(UIStoreRecords, ScrollListParent, "Qemo.UIStoreRecords");
  ENGINE_CLASS(UIGetItemsWindow, engine::Component, "Qemo.UIGetItemsWindow");
  ENGINE_CLASS(UIRankItem, ScrollListChild, "Qemo.UIRankItem");
  ENGINE_CLASS(UIRank, ScrollListParent, "Qemo.UIRank");
  ENGINE_CLASS(UIRankWindow, engine::Component, "Qemo.UIRankWindow");
  ENGINE_CLASS(UIGameRecordsWindow, UIStoreComponent, "Qemo.UIGameRecordsWindow");
  // Despite its name this is a list parent, not a list child, so the base here must not be aligned
  // with the other item classes.
  ENGINE_CLASS(UIGameRecordItem, ScrollListParent, "Qemo.UIGameRecordItem");
  ENGINE_CLASS(UIShootScreenResult, engine::Component, "Qemo.UIShootScreenResult");
  ENGINE_CLASS(UIReplayGameItem, engine::Component, "Qemo.UIReplayGameItem");
  // The egg game and the activities window.
  ENGINE_CLASS(UIEgg, engine::Component, "Qemo.UIEgg");
  ENGINE_CLASS(UISmashButton, engine::Component, "Qemo.UISmashButton");
  ENGINE_CLASS(UISmashEggWindow, engine::Component, "Qemo.UISmashEggWindow");
  // Derives from another lobby class instead of an engine or list base. UIRankItem has its own
  // entry above, so the base is listed before the class built on it; keep that order when moving
  // entries.
  ENGINE_CLASS(UIPlayerRapEggInfo, UIRankItem, "Qemo.UIPlayerRapEggInfo");
  ENGINE_CLASS(UISmashEggResultWindow, engine::Component, "Qemo.UISmashEggResultWindow");
  ENGINE_CLASS(UISmashEggRecords, ScrollListParent, "Qemo.UISmashEggRecords");
  ENGINE_CLASS(UIGetItemRecord, ScrollListChild, "Qemo.UIGetItemRecord");
  ENGINE_CLASS(UISmashStatisticsBoard, engine::Component, "Qemo.UISmashStatisticsBoard");
  // This window and the button below work together by name: the button sends the message
  // "SetActivity" to the window's object, and the window binds a method under exactly that name.
  ENGINE_CLASS(UIActivitiesWindow, engine::Component, "Qemo.UIActivitiesWindow");
  ENGINE_CLASS(UIActivityButton, engine::Component, "Qemo.UIActivityButton");
  // Logic classes are found by name; the list may be called again.
  if (!LogicClasses::Find(UISignInWindowLogic::CLASS_NAME)) {
    // The lookup above and this call use the same CLASS_NAME constant, so the guard tests the very
    // key that is written. On a first run Find yields nothing and the class is added; on a second
    // run it is found and the call is skipped.
    LogicClasses::Register<UISignInWindowLogic>(UISignInWindowLogic::CLASS_NAME);
  }
  // Logic classes take no base argument, unlike the components above. What UIAlmsWindow offers to
  // its host is the set of methods its Bind lists.
  LOGIC_CLASS(UIAlmsWindow, "Qemo.UIAlmsWindow");
  LOGIC_CLASS(UIRedemptionWindow, "Qemo.UIRedemptionWindow");
}

}  // namespace qemo
