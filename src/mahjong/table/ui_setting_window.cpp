/*
 * Passes the hands-model switch to SettingController and then raises one shared event for its
 * listeners.
 */
#include "mahjong/table/ui_setting_window.h"

#include "core/patch_slot.h"
#include "mahjong/table/setting_controller.h"

namespace qemo {

#define PATCH_CLASS UISettingWindow

mahjong::StaticEvent<bool>& UISettingWindow::OnSetHandsEnable() {
  static mahjong::StaticEvent<bool> event;
  return event;
}

void UISettingWindow::SetHandsEnable(bool enable) {
  PATCHABLE_STATIC_VOID(SetHandsEnable, enable);
  SettingController::SetHandsModelEnable(enable);
  // The value is read back after the write, so listeners get what the controller now holds rather
  // than the argument.
  OnSetHandsEnable().Raise(SettingController::HandsModelEnable());
}

}  // namespace qemo
