// The player's card: id, nickname, portrait, level, lucks and coins, identity number and
// phone (each "未认证" when there is none) and the experience bar, filled once when the
// window starts (a snapshot: later profile changes do not reach an open card). Its buttons
// switch the account or quit the game, each after a confirmation box.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "engine/widgets/progress_bar.h"
#include "engine/widgets/texture_widget.h"

namespace qemo {

class UIUserInfoWindow : public engine::Component {
 public:
  static constexpr const char* NOT_VERIFIED = "未认证";
  static constexpr const char* SWITCH_ACCOUNT_CONFIRM_TEXT = "退出当前账号？";
  static constexpr const char* QUIT_CONFIRM_TEXT = "退出当前游戏？";

  ~UIUserInfoWindow() override;
  static void Bind(engine::ClassBinder<UIUserInfoWindow>& c);

  // Button targets.
  void OnClickSwitchAccount();
  void OnClickQuit();
  // The widgets from the account service.
  void UpDateMyInfo();

  // A currency as the card prints it: up to 15 significant digits, a whole value without
  // a fraction.
  static std::string AmountText(double value);

  // Set in the template.
  engine::Handle<engine::Label> ID;
  engine::Handle<engine::Label> UserNickname;
  engine::Handle<engine::TextureWidget> Portrait;
  engine::Handle<engine::Label> UserLevel;
  engine::Handle<engine::Label> LuckNum;
  engine::Handle<engine::Label> CoinNum;
  engine::Handle<engine::Label> IDCard;
  engine::Handle<engine::Label> PhoneNum;
  engine::Handle<engine::ProgressBar> Bar;
  engine::Handle<engine::Label> Count;
  engine::Handle<engine::Label> MaxTimes;
  engine::Handle<engine::Label> WinPercent;
  engine::Handle<engine::Grid> ButtonContainer;
  engine::Handle<engine::GameObject> QuitButton;

 protected:
  void Start() override;
};

}  // namespace qemo
