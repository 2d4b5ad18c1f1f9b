/*
 * Makes the lobby service classes known to the engine's class registry, after the board types, in
 * a single call. The rows pair a C++ class and its base, Store, with a quoted name that carries
 * the prefix "Qemo.". A new service needs its include above and its own row below.
 */
#include "lobby/services/register_lobby_services_types.h"

#include "board/register_board_types.h"
#include "engine/runtime/class_registry.h"
#include "lobby/services/captcha_controller.h"
#include "lobby/services/location_controller.h"
#include "lobby/services/log_controller.h"
#include "lobby/services/mail_controller.h"
#include "lobby/services/market_controller.h"
#include "lobby/services/ranks_controller.h"
#include "lobby/services/records_controller.h"
#include "lobby/services/redemption_controller.h"
#include "lobby/services/user_controller.h"
// The egg game, activities, adverts and badges.
#include "lobby/services/activities_controller.h"
#include "lobby/services/ads_controller.h"
#include "lobby/services/badge_controller.h"
#include "lobby/services/gizmo_controller.h"

namespace qemo {

void RegisterLobbyServicesTypes() {
  RegisterBoardTypes();
  ENGINE_CLASS(UserController, Store, "Qemo.UserController");
  ENGINE_CLASS(CaptchaController, Store, "Qemo.CaptchaController");
  ENGINE_CLASS(LocationController, Store, "Qemo.LocationController");
  ENGINE_CLASS(LogController, Store, "Qemo.LogController");
  ENGINE_CLASS(RedemptionController, Store, "Qemo.RedemptionController");
  ENGINE_CLASS(MailController, Store, "Qemo.MailController");
  ENGINE_CLASS(MarketController, Store, "Qemo.MarketController");
  ENGINE_CLASS(RanksController, Store, "Qemo.RanksController");
  ENGINE_CLASS(RecordsController, Store, "Qemo.RecordsController");
  // Not a service but a store that a records window can name as its scope. It has its own row
  // although it shares a header with RecordsController, because registration goes by class and not
  // by file.
  ENGINE_CLASS(RoomCardHistoryData, Store, "Qemo.RoomCardHistoryData");
  // The egg game, activities, adverts and badges.
  ENGINE_CLASS(ActivitiesController, Store, "Qemo.ActivitiesController");
  ENGINE_CLASS(GizmoController, Store, "Qemo.GizmoController");
  ENGINE_CLASS(AdsController, Store, "Qemo.AdsController");
  ENGINE_CLASS(BadgeController, Store, "Qemo.BadgeController");
}

}  // namespace qemo
