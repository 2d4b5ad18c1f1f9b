/*
 * Switches the hand models on or off by the player's setting: enabling applies the stored value
 * and then subscribes to the settings window, whose later changes take the same path through
 * SetVoiceType until the component is disabled.
 */
#include "mahjong/table/hands_model_setter.h"

#include "chat/setting_controller.h"
#include "chat/ui_setting_window.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"

#define PATCH_CLASS HandsModelSetter

namespace qemo::mahjong {

HandsModelSetter::~HandsModelSetter() = default;

void HandsModelSetter::Bind(engine::ClassBinder<HandsModelSetter>& c) { c.Field("Model", &HandsModelSetter::Model); }

void HandsModelSetter::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  SetVoiceType(SettingController::HandsModelEnable());
  _subscription = UISettingWindow::OnSetHandsEnable().Subscribe([this](bool enable) { SetVoiceType(enable); });
}

void HandsModelSetter::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // The callback captures this, so it must be removed before the component goes away.
  UISettingWindow::OnSetHandsEnable().Unsubscribe(_subscription);
  _subscription = 0;
}

void HandsModelSetter::SetVoiceType(bool isEnable) {
  PATCHABLE_VOID(SetVoiceType, isEnable);
  if (Model) Model->SetActive(isEnable);
}

}  // namespace qemo::mahjong
