#include "chat/ui_setting_window.h"

#include "chat/setting_controller.h"
#include "core/patch_slot.h"

namespace qemo {

#define PATCH_CLASS UISettingWindow

StaticEvent<bool>& UISettingWindow::OnSetHandsEnable() {
  static StaticEvent<bool> event;
  return event;
}

StaticEvent<VoiceType>& UISettingWindow::OnSetVoiceType() {
  static StaticEvent<VoiceType> event;
  return event;
}

void UISettingWindow::SetHandsEnable(bool enable) {
  PATCHABLE_STATIC_VOID(SetHandsEnable, enable);
  SettingController::SetHandsModelEnable(enable);
  OnSetHandsEnable().Raise(SettingController::HandsModelEnable());
}

void UISettingWindow::SetVoiceType(VoiceType type) {
  PATCHABLE_STATIC_VOID(SetVoiceType, type);
  SettingController::SetVoiceType(type);
  OnSetVoiceType().Raise(SettingController::VoiceType());
}

}  // namespace qemo
