// The account keys on the root store: pages in the browser, the identity form, feedback,
// entering and going back to the lobby, alms and share rewards.
#include <string>

#include "content/navigation.h"
#include "content/resource_controller.h"
#include "content/resource_keys.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "lobby/services/user_controller.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "services/configuration.h"
#include "store/store_path.h"

// Turns keys raised on the root store into browser pages or lobby requests. RegisterKeys ties each
// key to a handler; a request handler builds its message, mostly from the event's context, passes
// it to Send, and leaves the rest to the answer callback. There the identity, feedback and lobby
// entry handlers act on a successful answer first and then run its commands whatever the outcome.
// No member holds state between request and answer: what the callback needs travels in its
// captures.
#define PATCH_CLASS UserController

namespace qemo {

namespace {

constexpr const char* SCENE_VERSION_KEY = "sceneVersion";

// Every account call waits for the login and the connection and is resent after errors.
void Send(const std::string& route, JsonObjectPtr message, NetworkRequest::RespondedCallback responded) {
  NetworkController::Instance()->Request(route, std::move(message), std::move(responded), true, true, true);
}

}  // namespace

void UserController::RegisterKeys() {
  PATCHABLE_VOID(RegisterKeys);
  struct Key {
    const char* key;
    void (UserController::*handler)(Store*, ObserverCallbackEventArgs&);
  };
  // The table sits inside the method because the handlers are private members, which a table at
  // namespace scope could not name. A new account key needs one row here and a handler of the same
  // signature.
  static constexpr Key kKeys[] = {
      {SHOW_AGREEMENT, &UserController::OnShowAgreement},
      {SHOW_LIVE800, &UserController::OnShowLive800},
      {SUBMIT_IDENTITY, &UserController::OnSubmitIdentity},
      {SUBMIT_FEEDBACK, &UserController::OnSubmitFeedback},
      {StorePath::USER_ENTER_LOBBY, &UserController::OnEnterLobby},
      {StorePath::USER_GO_BACK_LOBBY, &UserController::OnGoBackLobby},
      {GET_ALMS, &UserController::OnGetAlms},
      {GET_SHARE_REWARDS, &UserController::OnGetShareRewards},
  };
  for (const Key& k : kKeys) {
    Root()->Register(
        this, k.key, [this, handler = k.handler](Store* sender, ObserverCallbackEventArgs& e) { (this->*handler)(sender, e); },
        0);
  }
}

// Hands the whole answer over and names "cmds" as the key to process. Callers run it after their
// own work on the answer, so the profile or event is already updated when the commands start.
void UserController::RunCommands(const JsonObjectPtr& answer) {
  PATCHABLE_VOID(RunCommands, answer);
  CommandController::Instance()->ProcessMessage(answer, "cmds");
}

void UserController::OnShowAgreement(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnShowAgreement, sender, e.Context);
  // OpenBrowser is a replaceable hook that may be unset; the key then does nothing.
  if (auto& open = CommandController::Instance()->OpenBrowser) open(Configuration::USER_AGREEMENT_URL);
}

void UserController::OnShowLive800(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnShowLive800, sender, e.Context);
  // The address is read from the root store at each tap, so a value that arrives or changes later
  // is picked up without registering again.
  const std::string url = Root()->GetString(ResourceKeys::LIVE800_PATH);
  if (url.empty()) return;
  if (auto& open = CommandController::Instance()->OpenBrowser) open(url);
}

void UserController::OnSubmitIdentity(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnSubmitIdentity, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  // Taken out of the caller's form, so that the texts do not linger there.
  JsonObjectPtr message = MakeObject();
  JsonUtil::Append(message, "realName", JsonUtil::Extract<JsonValue>(context, "name"));
  JsonUtil::Append(message, "idCard", JsonUtil::Extract<JsonValue>(context, "id"));
  // A successful answer goes through ProcessPlayerInfo, which stores the card number and the
  // submitted flag that Adult() reads. The form's own values are not written to the profile here.
  Send(IDENTITY_ROUTE, message, [this](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
    if (JsonUtil::Ok(answer)) ProcessPlayerInfo(answer);
    RunCommands(answer);
  });
}

void UserController::OnSubmitFeedback(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnSubmitFeedback, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  // The text is copied rather than extracted, unlike the identity form, because the same context
  // is handed on with SUBMITTED_FEEDBACK and its listeners can still read the content.
  JsonObjectPtr message = MakeObject({{"content", JsonUtil::Get<JsonValue>(context, "content")}});
  Send(FEEDBACK_ROUTE, message, [this, context](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
    if (JsonUtil::Ok(answer)) Do(SUBMITTED_FEEDBACK, context);
    RunCommands(answer);
  });
}

void UserController::OnEnterLobby(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnEnterLobby, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  // Kept as an optional so that a missing scene id is passed on as null and not as an empty text;
  // only the version lookup below falls back to "".
  const std::optional<std::string> sceneId = JsonUtil::Get<std::optional<std::string>>(context, "sceneId");
  JsonObjectPtr message = MakeObject();
  JsonUtil::Append(message, "sceneId", sceneId ? JsonValue(*sceneId) : JsonValue());
  JsonUtil::Append(message, "scene", Navigation::Instance()->CurrentSceneName());
  JsonUtil::Append(message, "commonVersion", 0);
  JsonUtil::Append(message, "sceneVersion",
                   ResourceController::Instance()->GetEnvironmentVariable<int32_t>(sceneId.value_or(""),
                                                                                   SCENE_VERSION_KEY));
  const std::string lobbyContext = JsonUtil::Get<std::string>(context, "context");
  // The key is left out altogether when the caller gave no context text, instead of being sent
  // empty.
  if (!lobbyContext.empty()) JsonUtil::Append(message, "context", lobbyContext);
  Send(ENTRY_ROUTE, message, [this, context](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
    // Listeners get the caller's own context object, not the server's answer, so extra fields the
    // caller put there reach them. A failed answer raises no event, but its commands still run.
    if (JsonUtil::Ok(answer)) Do(StorePath::USER_ENTERED_LOBBY, context);
    RunCommands(answer);
  });
}

// Sends no request itself: it fills in the current scene context's scene id and raises
// USER_ENTER_LOBBY, so that OnEnterLobby does the work. A "sceneId" already in the context is
// overwritten, and the change is made in the caller's object.
void UserController::OnGoBackLobby(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGoBackLobby, sender, e.Context);
  JsonObjectPtr context = e.Context.Object();
  // The context may be absent, and the scene id needs an object to be set on.
  if (!context) context = JsonUtil::CreateIdentity();
  context->Set("sceneId", JsonValue(Navigation::Instance()->CurrentSceneContextSceneId()));
  Do(StorePath::USER_ENTER_LOBBY, context);
}

void UserController::OnGetAlms(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetAlms, sender, e.Context);
  JsonObjectPtr message = MakeObject({{"tag", JsonUtil::Get<int32_t>(e.Context.Object(), "tag")}});
  // The server's gift shows through its own pushes; the answer itself carries nothing.
  Send(ALMS_ROUTE, message, [](const NetworkRequestPtr&, const JsonObjectPtr&) {});
}

void UserController::OnGetShareRewards(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGetShareRewards, sender, e.Context);
  // The request carries no message. The event is raised without checking the answer's outcome, so
  // listeners have to read success or failure from the answer they receive.
  Send(SHARE_REWARDS_ROUTE, nullptr,
       [this](const NetworkRequestPtr&, const JsonObjectPtr& answer) { Do(GOT_SHARE_REWARDS, answer); });
}

}  // namespace qemo
