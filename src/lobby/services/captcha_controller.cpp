/*
 * Passes a captcha request from the store to the lobby server and raises an event with the
 * question when it comes. The asker's identity is held in the callback, not sent, and comes back
 * in the event, so that several askers can be told apart.
 */
#include "lobby/services/captcha_controller.h"

#include <optional>
#include <string>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"

#define PATCH_CLASS CaptchaController

namespace qemo {

namespace {

// The member's text, null when it is missing or no text.
JsonValue TextOrNull(const JsonObjectPtr& origin, std::string_view key) {
  // Keeps the member present with a null value, where leaving it out would change the message's
  // shape.
  return JsonUtil::ToJsonValue(JsonUtil::Get<std::optional<std::string>>(origin, key));
}

}  // namespace

CaptchaController::CaptchaController() {
  PATCHABLE_VOID(CaptchaController);
  Root()->Register(this, GENERATE, [this](Store* sender, ObserverCallbackEventArgs& e) { OnGenerate(sender, e); }, 0);
}

CaptchaController::~CaptchaController() { Root()->Unregister(this); }

void CaptchaController::OnGenerate(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGenerate, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  const int32_t identity = JsonUtil::GetIdentity(context);
  JsonObjectPtr message = MakeObject({{"type", TextOrNull(context, "type")}});
  NetworkController::Instance()->Request(
      GENERATE_ROUTE, message,
      [this, identity](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        // Any other code keeps the asker's old question.
        if (JsonUtil::Ok(answer)) {
          // Raised before the answer's commands run, so the asker has the new question by then.
          Do(GENERATED, MakeObject({{"identity", identity},
                                    {"id", TextOrNull(answer, "id")},
                                    {"question", TextOrNull(answer, "question")}}));
        }
        // Runs for every code, so a refusal can still bring commands.
        CommandController::Instance()->ProcessMessage(answer, "cmds");
      },
      true, true, true);
}

}  // namespace qemo
