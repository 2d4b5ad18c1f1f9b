/*
 * Copies the account service's current values into the card's widgets and offers two confirmed
 * actions. Start calls UpDateMyInfo once, and the same method is bound by name, so a message can
 * fill the card again. The two click methods only open a message box; the logout or quit happens
 * in the callback of its confirming button.
 */
#include "lobby/windows/ui_user_info_window.h"

#include <cstdio>

#include "core/patch_slot.h"
#include "lobby/services/user_controller.h"
#include "services/bridge.h"
#include "services/message_box.h"
#include "ui/windows/controller/ui_message_box.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIUserInfoWindow

namespace qemo {

UIUserInfoWindow::~UIUserInfoWindow() = default;

void UIUserInfoWindow::Bind(engine::ClassBinder<UIUserInfoWindow>& c) {
  c.Field("ID", &UIUserInfoWindow::ID)
      .Field("UserNickname", &UIUserInfoWindow::UserNickname)
      .Field("Portrait", &UIUserInfoWindow::Portrait)
      .Field("UserLevel", &UIUserInfoWindow::UserLevel)
      .Field("LuckNum", &UIUserInfoWindow::LuckNum)
      .Field("CoinNum", &UIUserInfoWindow::CoinNum)
      .Field("IDCard", &UIUserInfoWindow::IDCard)
      .Field("PhoneNum", &UIUserInfoWindow::PhoneNum)
      .Field("Bar", &UIUserInfoWindow::Bar)
      .Field("Count", &UIUserInfoWindow::Count)
      .Field("MaxTimes", &UIUserInfoWindow::MaxTimes)
      .Field("WinPercent", &UIUserInfoWindow::WinPercent)
      .Field("ButtonContainer", &UIUserInfoWindow::ButtonContainer)
      .Field("QuitButton", &UIUserInfoWindow::QuitButton)
      .Method("OnClickSwitchAccount", &UIUserInfoWindow::OnClickSwitchAccount)
      .Method("OnClickQuit", &UIUserInfoWindow::OnClickQuit)
      .Method("UpDateMyInfo", &UIUserInfoWindow::UpDateMyInfo);
}

void UIUserInfoWindow::Start() {
  PATCHABLE_VOID(Start);
  UpDateMyInfo();
}

std::string UIUserInfoWindow::AmountText(double value) {
  PATCHABLE_STATIC(AmountText, value);
  char buffer[40];
  // 1500 prints as "1500" and 12.5 as "12.5"; the sum of 0.1 and 0.2 prints as "0.3", since 15
  // digits hide the rounding error. From 1e15 on the format changes to an exponent, "1E+15". The
  // longest result is well below the 40 bytes.
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  return buffer;
}

void UIUserInfoWindow::UpDateMyInfo() {
  PATCHABLE_VOID(UpDateMyInfo);
  UserController* user = UserController::Instance();
  auto show = [](const engine::Handle<engine::Label>& label, const std::string& text) {
    if (engine::Label* l = label.Get()) l->SetText(text);
  };
  show(ID, std::to_string(user->Id()));
  show(UserNickname, user->Nickname());
  if (engine::TextureWidget* portrait = Portrait.Get()) GameHelper::SetTexture(portrait, user->Portrait());
  show(UserLevel, std::to_string(user->Level()));
  show(LuckNum, AmountText(user->Lucks()));
  show(CoinNum, AmountText(user->GoldCoins()));
  // The identity depends on the submitted flag, not on whether its text is empty; the phone below
  // has no such flag and is judged by its text.
  show(IDCard, user->IdentitySubmitted() ? user->Identity() : NOT_VERIFIED);
  const std::string phone = user->Phone();
  show(PhoneNum, phone.empty() ? NOT_VERIFIED : phone);
  if (engine::ProgressBar* bar = Bar.Get()) {
    // Without a next level the bar stays empty rather than dividing by nothing.
    const int32_t next = user->NextExperience();
    // The casts keep the fraction: 30 of 120 gives 0.25. The ratio is not clamped here, so
    // experience beyond the next level's figure passes a value above 1.
    bar->SetValue(next == 0 ? 0.0f : static_cast<float>(user->Experience()) / static_cast<float>(next));
  }
  // These three labels get no figures from the account service; blanking them keeps the template's
  // own text off the card.
  show(Count, "");
  show(MaxTimes, "");
  show(WinPercent, "");
  if (engine::Grid* grid = ButtonContainer.Get()) grid->Reposition();
}

void UIUserInfoWindow::OnClickSwitchAccount() {
  PATCHABLE_VOID(OnClickSwitchAccount);
  // The callback captures nothing and looks the controller up when pressed, so it does not depend
  // on the card still being open. The cancel button has an empty callback and changes nothing in
  // the account.
  auto yes = ButtonData::Create("确定", [] { UserController::Instance()->Logout(); });
  auto no = ButtonData::Create("取消", {});
  UIMessageBox::ShowMessageBox(MessageBox::Create(SWITCH_ACCOUNT_CONFIRM_TEXT, {yes, no}));
}

void UIUserInfoWindow::OnClickQuit() {
  PATCHABLE_VOID(OnClickQuit);
  // Quitting goes through the bridge, and again only from the confirming button; the order in the
  // list below is confirm first, then cancel.
  auto yes = ButtonData::Create("确定", [] { Bridge::Instance()->ForceQuit(); });
  auto no = ButtonData::Create("取消", {});
  UIMessageBox::ShowMessageBox(MessageBox::Create(QUIT_CONFIRM_TEXT, {yes, no}));
}

}  // namespace qemo
