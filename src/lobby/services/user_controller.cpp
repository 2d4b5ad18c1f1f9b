#include "lobby/services/user_controller.h"

#include <memory>
#include <string>

#include "content/navigation.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "net/session/network_state.h"
#include "services/bridge.h"
#include "store/store_path.h"

#define PATCH_CLASS UserController

namespace qemo {

ENGINE_CLASS(UserController, Store, "Qemo.UserController");

namespace {

const char* TypeName(LoginType type) {
  for (const auto& [member, name] : EnumNames<LoginType>::names) {
    if (member == type) return name;
  }
  return "Guest";
}

}  // namespace

UserController::UserController() {
  PATCHABLE_VOID(UserController);
  Root()->Updated(
      this, NetworkController::STATE_PATH,
      [this](Store* sender, ObserverCallbackEventArgs& e) { OnNetworkStateUpdated(sender, e); }, 0);
  RegisterKeys();
  CommandController::Instance()->ProcessCurrency = [this](const JsonObjectPtr& message, bool isDelta) {
    ProcessCurrency(message, isDelta);
  };
}

UserController::~UserController() {
  // The command interpreter was made first and goes after this service.
  Root()->Unregister(this);
  CommandController::Instance()->ProcessCurrency = nullptr;
}

// ---- Login.

void UserController::Login(LoginType type) {
  PATCHABLE_VOID(Login, type);
  if (std::optional<std::string> token = GetToken(type); token && !token->empty()) {
    RequestLogin(type, *token);
  } else {
    GetAuthorizationAndLogin(type);
  }
}

bool UserController::AutoLogin() {
  PATCHABLE(AutoLogin);
  const LoginType type = AutoLoginType();
  std::optional<std::string> token = GetToken(type);
  if (!token || token->empty()) return false;
  RequestLogin(type, *token);
  return true;
}

void UserController::Logout() {
  PATCHABLE_VOID(Logout);
  Navigation::Instance()->NavigateToLogin(true);
  RemoveToken(AutoLoginType());
  SetUser(nullptr);
  OnLogouted();
}

bool UserController::Logined() const {
  PATCHABLE(Logined);
  return User() != nullptr;
}

JsonObjectPtr UserController::User() const {
  PATCHABLE(User);
  return GetObject(USER_PATH);
}

void UserController::SetUser(const JsonObjectPtr& user) {
  PATCHABLE_VOID(SetUser, user);
  Set(USER_PATH, user ? JsonValue(user) : JsonValue());
}

LoginType UserController::AutoLoginType() const {
  PATCHABLE(AutoLoginType);
  return Cache::GetEnum(AUTO_LOGIN_TYPE_KEY, LoginType::Guest);
}

void UserController::SetAutoLoginType(LoginType type) {
  PATCHABLE_VOID(SetAutoLoginType, type);
  Cache::SetEnum(AUTO_LOGIN_TYPE_KEY, type);
}

// ---- Stored credentials.

std::optional<std::string> UserController::GetToken(LoginType type) const {
  PATCHABLE(GetToken, type);
  return JsonUtil::Get<std::optional<std::string>>(GetTokens(), TypeName(type));
}

void UserController::SetToken(LoginType type, const std::string& token) {
  PATCHABLE_VOID(SetToken, type, token);
  JsonObjectPtr tokens = GetTokens();
  tokens->Set(TypeName(type), JsonValue(token));
  SetTokens(tokens);
}

void UserController::RemoveToken(LoginType type) {
  PATCHABLE_VOID(RemoveToken, type);
  JsonObjectPtr tokens = GetTokens();
  if (tokens->Remove(TypeName(type))) SetTokens(tokens);
}

JsonObjectPtr UserController::GetTokens() const {
  PATCHABLE(GetTokens);
  JsonObjectPtr tokens = Cache::GetJsonObject(TOKENS_KEY);
  return tokens ? tokens : MakeObject();
}

void UserController::SetTokens(const JsonObjectPtr& tokens) {
  PATCHABLE_VOID(SetTokens, tokens);
  // Protected storage only; the cache logs a failure and writes nothing else.
  Cache::SetJsonObject(TOKENS_KEY, tokens);
}

// ---- The login road.

void UserController::GetAuthorizationAndLogin(LoginType type) {
  PATCHABLE_VOID(GetAuthorizationAndLogin, type);
  switch (type) {
    case LoginType::Guest:
      GetAuthorizationFromGuestAndLogin();
      break;
    case LoginType::Wechat:
      GetAuthorizationFromWechatAndLogin();
      break;
  }
}

void UserController::GetAuthorizationFromGuestAndLogin() {
  PATCHABLE_VOID(GetAuthorizationFromGuestAndLogin);
  RequestLogin(LoginType::Guest, GUEST_CREDENTIAL_PREFIX + DataUtil::GetDeviceId());
}

void UserController::GetAuthorizationFromWechatAndLogin() {
  PATCHABLE_VOID(GetAuthorizationFromWechatAndLogin);
  Bridge::Instance()->AuthorizeWechat([this](const OperationPtr& operation) {
    if (operation && operation->State() == OperationState::Successful) {
      RequestLogin(LoginType::Wechat, WECHAT_CREDENTIAL_PREFIX + operation->ResultText());
    } else {
      OnLogined(operation ? operation->State() : OperationState::Errored);
    }
  });
}

void UserController::RequestLogin(LoginType type, const std::string& authorizationOrToken) {
  PATCHABLE_VOID(RequestLogin, type, authorizationOrToken);
  OnLogined(OperationState::Processing);
  JsonObjectPtr message = MakeObject();
  JsonUtil::Append(message, "token", authorizationOrToken);
  JsonUtil::Append(message, "client", NetworkController::GetClientInfo());
  JsonUtil::Append(message, "deviceId", DataUtil::GetDeviceId());
  JsonUtil::Append(message, "scene", Navigation::Instance()->CurrentSceneName());
  NetworkController::Instance()->Request(
      LOGIN_ROUTE, message,
      [this, type](const NetworkRequestPtr&, const JsonObjectPtr& answer) { OnLoginResponded(type, answer); }, false,
      true, true);
}

void UserController::OnLoginResponded(LoginType type, const JsonObjectPtr& answer) {
  PATCHABLE_VOID(OnLoginResponded, type, answer);
  if (JsonUtil::Ok(answer)) {
    ProcessToken(type, answer);
    ProcessPlayerInfo(answer);
    OnLogined(OperationState::Successful);
    Do(StorePath::USER_ENTER_LOBBY, MakeObject({{"sceneId", ""}}));
  } else {
    if (JsonUtil::IsCode(answer, 400)) RemoveToken(type);
    OnLogined(OperationState::Errored);
  }
  RunCommands(answer);
}

void UserController::ProcessToken(LoginType type, const JsonObjectPtr& answer) {
  PATCHABLE_VOID(ProcessToken, type, answer);
  std::optional<std::string> token = JsonUtil::Get<std::optional<std::string>>(answer, "token");
  if (!token) return;
  const std::string credential = TOKEN_CREDENTIAL_PREFIX + *token;
  SetToken(type, credential);
  SetAutoLoginType(type);
  if (GetToken(type) != credential) {
    engine::Log::Warning(std::string("UserController: the server token of ") + TypeName(type) +
                         " could not be kept; the next start asks for a login again");
  }
}

void UserController::OnLogined(OperationState state) {
  PATCHABLE_VOID(OnLogined, state);
  auto operation = std::make_shared<Operation>();
  operation->SetState(state);
  operation->Result = User();
  Do(StorePath::USER_LOGINED, Context(operation));
  if (state == OperationState::Errored) Navigation::Instance()->NavigateToLogin(true);
}

void UserController::OnLogouted() {
  PATCHABLE_VOID(OnLogouted);
  Do(StorePath::USER_LOGOUTED);
}

void UserController::OnNetworkStateUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnNetworkStateUpdated, sender, e.Context);
  const JsonValue& value = e.Context.Json();
  if (!DataUtil::IsNumeric(value)) return;
  if (JsonUtil::ReadAs<int32_t>(value) != static_cast<int32_t>(NetworkState::Connected)) return;
  if (!AutoLogin()) Navigation::Instance()->NavigateToLogin(true);
}

}  // namespace qemo
