// The lobby scene of each game (mahjong "qemo", poker "sy"): the signed-in player and the
// currencies, the marquee, the connection mask, the lobby's windows by name, the gold-room
// quick start, the switch to the other lobby, the switch-account / quit box, and the
// lobby's half of the daily sign-in (the state query, the marked reward list, the red dot
// and the one-time activities pop-up). It sends nothing to the server itself but the share
// and sign-in queries; the rest goes through the root store's keys and the window
// controller.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/texture_widget.h"
#include "engine/widgets/toggle.h"
#include "lobby/services/records_controller.h"
#include "net/session/network_request.h"
#include "store/observer.h"

namespace qemo {

class Store;

class UIRoomCardLobby : public engine::Component {
 public:
  static constexpr const char* POKER_SCENE_ID = "sy";

  // Keys the lobby answers: open the records window {"identity", "code"}, and the
  // activities window (ActivitiesController::SHOW_ACTIVITIES).
  static constexpr const char* SHOW_RECORDS = RecordsController::SHOW_RECORDS;
  static constexpr const char* SHARE_INFO_ROUTE = "lobby.shareRewards.getInfo";
  // The sign-in state, context a bool (today signed): only an enabled lobby handles it.
  static constexpr const char* SIGN_IN_STATE = "SignIn.State";
  static constexpr const char* SIGN_INFO_ROUTE = "lobby.sign.getInfo";
  static constexpr const char* SIGN_IN_ROUTE = "lobby.sign.signIn";
  static constexpr const char* SIGN_IN_WINDOW = "SignInWindow";

  static constexpr const char* SUBMIT_ID_WINDOW = "SubmitIDWindow";
  static constexpr const char* MAILS_WINDOW = "MailsWindow";
  static constexpr const char* QUICK_START_TOAST = "攻城狮正在努力开发中";
  static constexpr const char* RETURN_TEXT = "请选择您的操作：";
  static constexpr const char* SWITCH_ACCOUNT_TEXT = "切换账号";
  static constexpr const char* QUIT_GAME_TEXT = "退出游戏";
  static constexpr const char* QUIT_CONFIRM_TEXT = "退出当前游戏？";
  static constexpr const char* MORE_ON_SPRITE = "Lobby_Icon_More_2";
  static constexpr const char* MORE_OFF_SPRITE = "Lobby_Icon_More";

  static void Bind(engine::ClassBinder<UIRoomCardLobby>& c);

  // The scene id of the current scene context, read at each use.
  std::string Game() const;
  // Window names that depend on the lobby's game.
  static std::string RecordsWindowOf(const std::string& game);
  static std::string ActivitiesWindowOf(const std::string& game);
  static std::string ShareGiftWindowOf(const std::string& game);
  static std::string ShareCodeWindowOf(const std::string& game);
  // The shortest text of the number: 12, 12.5.
  static std::string NumberText(double value);

  // Button targets.
  void OnClickReturn();
  void OnClickCustomerService();
  void OnClickIDCard();
  void OnClickMail();
  void OnClickRecords();
  void OnClickQuicStart();
  void OnClickGotoLobby();
  void OnClickShare();
  // The state query whatever the switch says; its answer opens the sign-in window whenever
  // it carries "conf".
  void OnClickSignIn();
  // The "more" toggle's change: the toggle that changed, else the toggle of this call.
  void SetButtonView();
  void SetButtonView(engine::Toggle* toggle);

  void OnBroadCastShow(Store* sender, ObserverCallbackEventArgs& e);
  void OnShowRecords(Store* sender, ObserverCallbackEventArgs& e);
  void OnShowActivities(Store* sender, ObserverCallbackEventArgs& e);
  void OnEntered(Store* sender, ObserverCallbackEventArgs& e);
  void LucksUpdated(Store* sender, ObserverCallbackEventArgs& e);
  void PkCardsUpdated(Store* sender, ObserverCallbackEventArgs& e);
  void GoldCoinsUpdated(Store* sender, ObserverCallbackEventArgs& e);
  void PracticeScoreUpdated(Store* sender, ObserverCallbackEventArgs& e);
  void OnNetworkStateUpdated(Store* sender, ObserverCallbackEventArgs& e);
  // The share query's answer, for the scene id that asked.
  void OnShareInfo(const std::string& game, const JsonObjectPtr& answer);
  // The red dot, context a bool: shown exactly when it is false, with an icon and the
  // switch on; otherwise nothing changes.
  void OnShowSignInState(Store* sender, ObserverCallbackEventArgs& e);
  // The start query's answer: a day already signed pops the activities window and opens
  // nothing; otherwise an answer with "conf" opens the sign-in window, marked.
  void SignCallBack(const NetworkRequestPtr& request, const JsonObjectPtr& answer);
  // The sign-in button's answer: the sign-in window whenever the answer has "conf".
  void ClickSignCallBack(const NetworkRequestPtr& request, const JsonObjectPtr& answer);

  // The answer's "signInfo", when it is an object, sets IsSigned and invokes SIGN_IN_STATE;
  // false (nothing changed) without one. Also for the window's sign-in answer.
  static bool UpdateSignState(const JsonObjectPtr& answer);
  // Each object of "conf"."signConfig": "__text" (name x amount) when missing, "mark" true
  // only at index "signInfo"."signCount" while not signed. Without "signInfo" nothing is
  // marked; a "signConfig" that is no array, or an entry that is no object, is logged.
  static void MarkSignList(const JsonObjectPtr& answer);
  // The one-time activities pop-up: while PopActivities, clears it and opens the activities
  // window of the current lobby's game.
  static void PopActivitiesWindow();
  // Whether the configuration's sign-in switch is on.
  static bool SignInEnabled();

  // One value per process, across lobby visits and sign-in windows: today's sign-in is
  // done as the server last said; the one-time pop-up has not happened yet.
  static inline bool IsSigned = false;
  static inline bool PopActivities = true;

  // The identity the switch button sent last; 0 before.
  int32_t Identity() const { return _identity; }

  // Set in the scene.
  engine::Handle<engine::Label> UserNickname;
  engine::Handle<engine::TextureWidget> Portrait;
  engine::Handle<engine::Label> UserLevel;
  engine::Handle<engine::Label> Position;
  engine::Handle<engine::Label> CardNum;
  engine::Handle<engine::Label> CoinNum;
  engine::Handle<engine::Label> DiamondNum;
  engine::Handle<engine::Label> LuckNum;
  engine::Handle<engine::Label> PracticeScore;
  engine::Handle<engine::Sprite> SignInStateIcon;
  engine::Handle<engine::GameObject> IDCard;
  engine::Handle<engine::Sprite> ButtonMore;
  engine::Handle<engine::GameObject> NetworkMask;
  bool Test = false;
  std::string GoToLobbyName = POKER_SCENE_ID;

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  // The value's number text on the label, "0" without a value; nothing without a label.
  void ShowCurrency(engine::Label* label, const JsonValue& value);
  static void OpenWindow(const std::string& name, const JsonObjectPtr& data = nullptr);
  // The state query; the answer goes to the member (nothing but the state when the lobby
  // is gone by then).
  void RequestSignInfo(void (UIRoomCardLobby::*answered)(const NetworkRequestPtr&, const JsonObjectPtr&));

  int32_t _identity = 0;
};

}  // namespace qemo
