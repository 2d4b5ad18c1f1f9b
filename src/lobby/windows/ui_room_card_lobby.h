// The lobby scene of each game (mahjong "qemo", poker "sy"): the signed-in player and the
// currencies, the marquee, the connection mask, the lobby's windows by name, the gold-room
// quick start, the switch to the other lobby, and the switch-account / quit box. It sends
// nothing to the server itself but the share query; the rest goes through the root
// store's keys and the window controller.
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
#include "store/observer.h"

namespace qemo {

class Store;

class UIRoomCardLobby : public engine::Component {
 public:
  static constexpr const char* POKER_SCENE_ID = "sy";

  // Keys the lobby answers: open the records window {"identity", "code"}, and the
  // activities window.
  static constexpr const char* SHOW_RECORDS = "record.show.records";
  static constexpr const char* SHOW_ACTIVITIES = "activity.show.activities";
  static constexpr const char* SHARE_INFO_ROUTE = "lobby.shareRewards.getInfo";

  static constexpr const char* SUBMIT_ID_WINDOW = "SubmitIDWindow";
  static constexpr const char* MAILS_WINDOW = "MailsWindow";
  static constexpr const char* QUICK_START_TOAST = "攻城狮正在努力开发中";
  static constexpr const char* RETURN_TEXT = "请选择您的操作：";
  static constexpr const char* SWITCH_ACCOUNT_TEXT = "切换账号";
  static constexpr const char* QUIT_GAME_TEXT = "退出游戏";
  static constexpr const char* QUIT_CONFIRM_TEXT = "退出当前游戏？";
  static constexpr const char* MORE_ON_SPRITE = "Lobby_Icon_More_2";
  static constexpr const char* MORE_OFF_SPRITE = "Lobby_Icon_More";

  // Defined with the registration, so that any use of the class links it in.
  ~UIRoomCardLobby() override;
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
  void OpenWindow(const std::string& name, const JsonObjectPtr& data = nullptr);

  int32_t _identity = 0;
};

}  // namespace qemo
