/*
 * Keeps a login screen in step with the root store. OnEnable subscribes four handlers, and
 * OnDisable drops them again by owner. Clicks go out to the account service or the store, and
 * their effect comes back through the handlers, not through return values. Two handlers share the
 * label and the button grid: the connection handler and the login handler, tied together by
 * _isLogining, which the login handler writes and the connection handler reads. The two switch
 * handlers touch one button apiece.
 */
#include "lobby/windows/ui_login_scene.h"

#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "lobby/services/user_controller.h"
#include "net/session/network_controller.h"
#include "net/session/network_state.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS UILoginScene

namespace qemo {

ENGINE_CLASS(UILoginScene, engine::Component, "Qemo.UILoginScene");

UILoginScene::~UILoginScene() = default;

// The strings are the names by which scene data fills the fields and buttons reach their targets,
// so they must stay in step with the scene. The store handlers are not listed because the lambdas
// in OnEnable call them directly.
void UILoginScene::Bind(engine::ClassBinder<UILoginScene>& c) {
  c.Field("LoginButtons", &UILoginScene::LoginButtons)
      .Field("GuestLoginButton", &UILoginScene::GuestLoginButton)
      .Field("WechatLoginButton", &UILoginScene::WechatLoginButton)
      .Field("ConnectStateLabel", &UILoginScene::ConnectStateLabel)
      .Field("IsAgree", &UILoginScene::IsAgree)
      .Method("OnClickGuestLogin", &UILoginScene::OnClickGuestLogin)
      .Method("OnClickWechatLogin", &UILoginScene::OnClickWechatLogin)
      .Method("GetProtocol", &UILoginScene::GetProtocol)
      .Method("GuestAllowed", &UILoginScene::GuestAllowed);
}

void UILoginScene::Awake() {
  PATCHABLE_VOID(Awake);
  engine::Log::Info("UILoginScene: awake");
}

// The subscriptions name this as their owner, which is the key OnDisable removes them by. A new
// one added here needs the same owner to be covered by that call.
void UILoginScene::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store* root = Store::Root();
  root->Updated(
      this, NetworkController::STATE_PATH,
      [this](Store* sender, ObserverCallbackEventArgs& e) { OnNetworkStateUpdated(sender, e); }, 0);
  root->Updated(
      this, ResourceKeys::GUEST_LOGIN_PATH,
      [this](Store* sender, ObserverCallbackEventArgs& e) { OnGuestLoginUpdated(sender, e); }, 0);
  root->Updated(
      this, ResourceKeys::WECHAT_LOGIN_PATH,
      [this](Store* sender, ObserverCallbackEventArgs& e) { OnWechatLoginUpdated(sender, e); }, 0);
  root->Register(
      this, StorePath::USER_LOGINED, [this](Store* sender, ObserverCallbackEventArgs& e) { OnLogined(sender, e); }, 0);
}

void UILoginScene::Start() {
  PATCHABLE_VOID(Start);
  engine::Log::Info("UILoginScene: start");
}

// The lambdas hold a raw this pointer, so the subscriptions must not outlive the enabled scene.
void UILoginScene::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UILoginScene::OnClickGuestLogin() {
  PATCHABLE_VOID(OnClickGuestLogin);
  UserController::Instance()->Login(LoginType::Guest);
}

void UILoginScene::OnClickWechatLogin() {
  PATCHABLE_VOID(OnClickWechatLogin);
  UserController::Instance()->Login(LoginType::Wechat);
}

void UILoginScene::GetProtocol() {
  PATCHABLE_VOID(GetProtocol);
  Store::Root()->Do(UserController::SHOW_AGREEMENT);
}

// Reads the store at the time of the call, so the answer does not depend on whether the guest
// button is currently shown.
bool UILoginScene::GuestAllowed() {
  PATCHABLE(GuestAllowed);
  return Store::Root()->GetBool(ResourceKeys::GUEST_LOGIN_PATH);
}

void UILoginScene::OnNetworkStateUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnNetworkStateUpdated, sender, e.Context);
  const JsonValue& value = e.Context.Json();
  // A value that is not a number leaves the screen as it was, and the integer read below runs on
  // numbers alone.
  if (!DataUtil::IsNumeric(value)) return;
  switch (DataUtil::ParseEnum<NetworkState>(JsonUtil::ReadAs<int32_t>(value))) {
    case NetworkState::Errored:
      ShowLabel(true);
      SetLabelText(ERRORED_TEXT);
      ShowButtons(false);
      break;
    case NetworkState::Connecting:
      ShowLabel(true);
      SetLabelText(CONNECTING_TEXT);
      ShowButtons(false);
      break;
    case NetworkState::Connected:
      // During a login the label and buttons stay as they are, so a reconnect does not offer the
      // buttons for a second login. OnLogined brings them back if the login fails or is cancelled.
      if (_isLogining) break;
      ShowLabel(false);
      ShowButtons(true);
      break;
    case NetworkState::Closed:
      break;
  }
}

void UILoginScene::OnGuestLoginUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGuestLoginUpdated, sender, e.Context);
  // The pointer is null when the value is not a boolean, so the button shows for an explicit true
  // and is hidden for false or any other kind of value.
  const bool* allowed = e.Context.Json().If<bool>();
  ShowButton(GuestLoginButton.Get(), allowed && *allowed);
}

void UILoginScene::OnWechatLoginUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnWechatLoginUpdated, sender, e.Context);
  const bool* allowed = e.Context.Json().If<bool>();
  ShowButton(WechatLoginButton.Get(), allowed && *allowed);
}

void UILoginScene::OnLogined(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnLogined, sender, e.Context);
  const OperationPtr operation = e.Context.Operation();
  // Without an operation there is no state to read, and _isLogining keeps its last value.
  if (!operation) return;
  const OperationState state = operation->State();
  // Set ahead of the switch so that every end state clears it, including those whose case changes
  // nothing on screen. Left true, it would make the next Connected keep the buttons hidden.
  _isLogining = state == OperationState::Processing;
  switch (state) {
    case OperationState::Successful:
      // The server's commands take the player on to the lobby.
      break;
    case OperationState::Processing:
      ShowLabel(true);
      SetLabelText(LOGINING_TEXT);
      ShowButtons(false);
      break;
    // Takes Pending, Errored and Canceled. A failed login reads "login Errored". The text changes
    // but not the label's visibility, which stays as an earlier notification set it.
    default:
      SetLabelText(LOGIN_STATE_PREFIX + StateName(state));
      ShowButtons(true);
      break;
  }
}

std::string UILoginScene::StateName(OperationState state) {
  PATCHABLE_STATIC(StateName, state);
  switch (state) {
    case OperationState::Pending:
      return "Pending";
    case OperationState::Processing:
      return "Processing";
    case OperationState::Successful:
      return "Successful";
    case OperationState::Errored:
      return "Errored";
    case OperationState::Canceled:
      return "Canceled";
  }
  // Reached only by a value outside the five cases above.
  return "Pending";
}

void UILoginScene::ShowLabel(bool shown) {
  PATCHABLE_VOID(ShowLabel, shown);
  if (engine::Label* label = ConnectStateLabel.Get()) label->gameObject()->SetActive(shown);
}

void UILoginScene::SetLabelText(const std::string& text) {
  PATCHABLE_VOID(SetLabelText, text);
  if (engine::Label* label = ConnectStateLabel.Get()) label->SetText(text);
}

// Switches the grid's object as a whole and leaves the buttons' own flags alone, so what
// ShowButton set from the server's switches still holds when the grid comes back.
void UILoginScene::ShowButtons(bool shown) {
  PATCHABLE_VOID(ShowButtons, shown);
  if (engine::Grid* grid = LoginButtons.Get()) grid->gameObject()->SetActive(shown);
}

// The button may be null. The grid is laid out after the flag changes, so that the layout works
// from the new set of shown buttons.
void UILoginScene::ShowButton(engine::Button* button, bool shown) {
  PATCHABLE_VOID(ShowButton, button, shown);
  if (button) button->gameObject()->SetActive(shown);
  if (engine::Grid* grid = LoginButtons.Get()) grid->Reposition();
}

}  // namespace qemo
