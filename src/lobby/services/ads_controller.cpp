/*
 * Links three parties: a show request from the store, the advert SDK and the lobby server. Whether
 * the SDK plays an advert or has none ready, the request ends in OnShowed, which tells the store
 * and then the server.
 */
#include "lobby/services/ads_controller.h"

#include <optional>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/application.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "services/configuration.h"
#include "services/local_ads_sdk.h"

#define PATCH_CLASS AdsController

namespace qemo {

AdsController::AdsController() {
  PATCHABLE_VOID(AdsController);
  // The factory is read only here, so it must be set before the service is first made. A factory
  // that returns null also leads to the local SDK.
  _sdk = MakeSdk ? MakeSdk() : nullptr;
  if (!_sdk) _sdk = std::make_shared<LocalAdsSdk>();
  _sdk->Initialize(GameId(), false);
  Root()->Register(
      this, CommandController::ADS_SHOW, [this](Store* sender, ObserverCallbackEventArgs& e) { OnShow(sender, e); }, 0);
}

AdsController::~AdsController() { Root()->Unregister(this); }

IAdsSdk* AdsController::Sdk() const {
  PATCHABLE(Sdk);
  return _sdk.get();
}

std::string AdsController::GameId() {
  PATCHABLE_STATIC(GameId);
  return engine::Application::Platform() == engine::RuntimePlatform::IPhonePlayer ? Configuration::ADS_IOS_GAME_ID
                                                                                   : Configuration::ADS_ANDROID_GAME_ID;
}

void AdsController::OnShow(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnShow, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  const auto placement = JsonUtil::Get<std::optional<std::string>>(context, "placementId");
  // Answered at once with result 3, without asking the SDK to show anything, so the asker is not
  // left waiting.
  if (!_sdk->IsReady()) {
    OnShowed(identity, NOT_READY);
    return;
  }
  // The service lives for the whole run, so the answer may keep it.
  _sdk->Show(placement.value_or(DEFAULT_PLACEMENT),
             [this, identity](IAdsSdk::Outcome outcome) { OnShowed(identity, static_cast<int32_t>(outcome)); });
}

void AdsController::OnShowed(int32_t identity, int32_t result) {
  PATCHABLE_VOID(OnShowed, identity, result);
  // Listeners hear the result without waiting for the server. The identity stays on the client;
  // the request carries the result alone.
  Do(SHOWED, MakeObject({{"identity", identity}, {"result", result}}));
  NetworkController::Instance()->Request(
      SHOWED_ROUTE, MakeObject({{"result", result}}),
      [](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        CommandController::Instance()->ProcessMessage(answer, "cmds");
      },
      true, true, true);
}

}  // namespace qemo
