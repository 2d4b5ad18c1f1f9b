// Scene "Login": the guest and WeChat buttons, as the server's switches allow them, and a
// label with the connection and login state. It sends nothing itself: the buttons ask the
// account service, and the screen follows "network.state", the switches and "user.logined".
// The last of those to arrive decides what shows: connecting or a failed connection hides
// the buttons; a connection shows them unless a login is in progress; a login in progress
// hides them; a failed or cancelled login shows them again.
#pragma once

#include <string>

#include "core/operation.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/button.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "engine/widgets/toggle.h"
#include "store/observer.h"

namespace qemo {

class Store;

class UILoginScene : public engine::Component {
 public:
  static constexpr const char* ERRORED_TEXT = "网络错误...";
  static constexpr const char* CONNECTING_TEXT = "正在连接网络...";
  static constexpr const char* LOGINING_TEXT = "登录中...";
  // Followed by the name of the login's end state.
  static constexpr const char* LOGIN_STATE_PREFIX = "login ";

  // Defined with the registration, so that any use of the class links it in.
  ~UILoginScene() override;
  static void Bind(engine::ClassBinder<UILoginScene>& c);

  // Button targets.
  void OnClickGuestLogin();
  void OnClickWechatLogin();
  // The user agreement in the browser.
  void GetProtocol();
  // "resource.enables.guestLogin"; false when missing.
  bool GuestAllowed();

  void OnNetworkStateUpdated(Store* sender, ObserverCallbackEventArgs& e);
  void OnGuestLoginUpdated(Store* sender, ObserverCallbackEventArgs& e);
  void OnWechatLoginUpdated(Store* sender, ObserverCallbackEventArgs& e);
  void OnLogined(Store* sender, ObserverCallbackEventArgs& e);

  // "Pending", "Processing", "Successful", "Errored" or "Canceled".
  static std::string StateName(OperationState state);

  // Set in the scene.
  engine::Handle<engine::Grid> LoginButtons;
  engine::Handle<engine::Button> GuestLoginButton;
  engine::Handle<engine::Button> WechatLoginButton;
  engine::Handle<engine::Label> ConnectStateLabel;
  engine::Handle<engine::Toggle> IsAgree;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void ShowLabel(bool shown);
  void SetLabelText(const std::string& text);
  void ShowButtons(bool shown);
  void ShowButton(engine::Button* button, bool shown);

  bool _isLogining = false;
};

}  // namespace qemo
