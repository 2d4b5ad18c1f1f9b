/*
 * Carries one redemption from a root store key to the server and back. The constructor hooks
 * OnRedeem to REDEEM; the handler copies three texts into a request, and the answer is raised as
 * REDEEMED before its commands run. The caller's identity stays in the closure, so the event can
 * be matched to its request.
 */
#include "lobby/services/redemption_controller.h"

#include <optional>
#include <string>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"

#define PATCH_CLASS RedemptionController

namespace qemo {

namespace {

// The member's text, null when it is missing or no text.
JsonValue TextOrNull(const JsonObjectPtr& origin, std::string_view key) {
  return JsonUtil::ToJsonValue(JsonUtil::Get<std::optional<std::string>>(origin, key));
}

}  // namespace

RedemptionController::RedemptionController() {
  PATCHABLE_VOID(RedemptionController);
  Root()->Register(this, REDEEM, [this](Store* sender, ObserverCallbackEventArgs& e) { OnRedeem(sender, e); }, 0);
}

// The registered callback captures this object, so it has to leave the root store before the
// object is gone.
RedemptionController::~RedemptionController() { Root()->Unregister(this); }

void RedemptionController::OnRedeem(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnRedeem, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  JsonObjectPtr message = MakeObject({{"redemptionCode", TextOrNull(context, "redemptionCode")},
                                      {"captchaId", TextOrNull(context, "captchaId")},
                                      {"captchaAnswer", TextOrNull(context, "captchaAnswer")}});
  NetworkController::Instance()->Request(
      REDEEM_ROUTE, message,
      [this, identity](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        // Raised for a failed answer too, so a waiting window can end its wait.
        Do(REDEEMED, MakeObject({{"identity", identity}, {"successful", JsonUtil::Ok(answer)}}));
        CommandController::Instance()->ProcessMessage(answer, "cmds");
      },
      true, true, true);
}

}  // namespace qemo
