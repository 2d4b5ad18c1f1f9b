#include "chat/ui_setting_window.h"

#include "core/patch_slot.h"
#include "chat/setting_controller.h"

namespace qemo {

#define PATCH_CLASS UISettingWindow

StaticEvent<bool>& UISettingWindow::OnSetHandsEnable() {
  static StaticEvent<bool> event;
  return event;
}

void UISettingWindow::SetHandsEnable(bool enable) {
  PATCHABLE_STATIC_VOID(SetHandsEnable, enable);
  SettingController::SetHandsModelEnable(enable);
  OnSetHandsEnable().Raise(SettingController::HandsModelEnable());
}

}  // namespace qemo
