/*
 * Brings the client up in a fixed order and then watches for Escape. Start sets the frame rate,
 * makes the bridge, begins the gate connection and creates the service singletons, linking some of
 * them by callbacks; the audio settings and the console come last. After that Update only runs the
 * quit confirmation, whose single state is the remembered message box.
 */
#include "launch/app.h"

#include <optional>
#include <vector>

#include "board/board_controller.h"
#include "chat/setting_controller.h"
#include "chat/speech_controller.h"
#include "content/resource_controller.h"
#include "core/patch_slot.h"
#include "engine/input/input.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"
#include "launch/console_controller.h"
#include "launch/hotfix_loader.h"
#include "lobby/services/activities_controller.h"
#include "lobby/services/ads_controller.h"
#include "lobby/services/badge_controller.h"
#include "lobby/services/captcha_controller.h"
#include "lobby/services/gizmo_controller.h"
#include "lobby/services/location_controller.h"
#include "lobby/services/log_controller.h"
#include "lobby/services/mail_controller.h"
#include "lobby/services/market_controller.h"
#include "lobby/services/ranks_controller.h"
#include "lobby/services/records_controller.h"
#include "lobby/services/redemption_controller.h"
#include "lobby/services/user_controller.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "services/bridge.h"
#include "services/message_box_controller.h"
#include "ui/windows/limit/overdose_preventor.h"

#define PATCH_CLASS App

namespace qemo {

void App::Start() {
  PATCHABLE_VOID(Start);
  engine::Runtime& runtime = gameObject()->runtime();
  runtime.SetTargetFrameRate(TARGET_FRAME_RATE);
  runtime.SetNeverSleep(true);
  UndeadBehaviour<Bridge>::Instantiate();
  // No url is passed here, unlike in the console's GateSwitchWithUrl.
  NetworkController::Instance()->ConnectWithGate(std::nullopt);
  // Each constructor registers its keys, observers and server events; later services
  // rely on the earlier ones.
  SingletonStore<ResourceController>::Instantiate()->RunHotfixLoader = [](engine::AssetPtr loaderTemplate,
                                                                          OperationPtr operation) {
    // The resource service starts the loader through this hook; the template and the operation are
    // moved on to it.
    return HotfixLoader::Instantiate(std::move(loaderTemplate), true, std::move(operation));
  };
  SingletonStore<CommandController>::Instantiate();
  SingletonStore<UserController>::Instantiate();
  SingletonStore<MarketController>::Instantiate();
  SingletonStore<MailController>::Instantiate();
  SingletonStore<RanksController>::Instantiate();
  SingletonStore<BoardController>::Instantiate();
  SingletonStore<RecordsController>::Instantiate();
  // The activities and egg services, after the records service.
  SingletonStore<ActivitiesController>::Instantiate();
  SingletonStore<GizmoController>::Instantiate();
  // Asks the user service at each call instead of storing an answer now, so a later change of
  // Adult is seen. The user service is already made above.
  SingletonStore<OverdosePreventor>::Instantiate()->ReadAdult = [] { return UserController::Instance()->Adult(); };
  SingletonStore<SpeechController>::Instantiate();
  MakeReportServices();
  SingletonStore<CaptchaController>::Instantiate();
  SingletonStore<RedemptionController>::Instantiate();
  SingletonStore<MessageBoxController>::Instantiate();
  // The badge service is made by the server's first "badge" command.
  CommandController::Instance()->ProcessBadge = [](const JsonObjectPtr& dic) {
    BadgeController::Instance()->ProcessCommand(dic);
  };
  // The player's audio settings reach the mixer once the services are there.
  SettingController::Init();
  // Last: the console's commands reach every service above.
  ConsoleController::Init();
}

// Start calls this between the speech and captcha services, so the user, market and records
// services exist by then.
void App::MakeReportServices() {
  PATCHABLE_VOID(MakeReportServices);
  SingletonStore<LocationController>::Instantiate();
  SingletonStore<LogController>::Instantiate();
  SingletonStore<AdsController>::Instantiate();
}

void App::Update() {
  PATCHABLE_VOID(Update);
  ConfirmQuit();
}

void App::ConfirmQuit() {
  PATCHABLE_VOID(ConfirmQuit);
  if (!engine::Input::GetKeyDown("Escape")) return;
  // The pointer, not the box's state on screen, decides what Escape does. Cancel has no action and
  // leaves the pointer set, so after a cancel the first Escape only clears it and the second shows
  // a new box.
  if (!_quitConfirmation) {
    std::vector<std::shared_ptr<ButtonData>> buttons{
        ButtonData::Create(QUIT_BUTTON_TEXT, [] { Bridge::Instance()->ForceQuit(); }),
        ButtonData::Create(CANCEL_BUTTON_TEXT, nullptr),
    };
    // Kept as well as shown, because Close needs the same box again.
    _quitConfirmation = MessageBox::Create(QUIT_TEXT, false, std::move(buttons));
    MessageBoxController::Instance()->Show(_quitConfirmation);
  } else {
    // Forgotten only here: after "取消" closed the box this Escape closes nothing.
    MessageBoxController::Instance()->Close(_quitConfirmation);
    // Cleared so that the next Escape builds a new box.
    _quitConfirmation = nullptr;
  }
}

}  // namespace qemo
