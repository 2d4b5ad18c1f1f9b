/*
 * Switches between two scene objects by voice type: enabling applies the stored type, then follows
 * the settings window's event until the component is disabled.
 */
#include "chat/sound_switch.h"

#include "chat/setting_controller.h"
#include "chat/ui_setting_window.h"
#include "core/patch_slot.h"

#define PATCH_CLASS SoundSwitch

namespace qemo {

namespace {

void SetActive(const engine::Handle<engine::GameObject>& set, bool active) {
  if (engine::GameObject* object = set.Get()) object->SetActive(active);
}

}  // namespace

// Covers destruction while still subscribed; the handler captures this.
SoundSwitch::~SoundSwitch() { UISettingWindow::OnSetVoiceType().Unsubscribe(_subscription); }

void SoundSwitch::Bind(engine::ClassBinder<SoundSwitch>& c) {
  c.Field("Official", &SoundSwitch::Official).Field("Localized", &SoundSwitch::Localized);
}

void SoundSwitch::SetVoiceType(VoiceType type) {
  PATCHABLE_VOID(SetVoiceType, type);
  switch (type) {
    case VoiceType::Localized:
      SetActive(Official, false);
      SetActive(Localized, true);
      break;
    case VoiceType::Official:
      SetActive(Localized, false);
      SetActive(Official, true);
      break;
  }
}

void SoundSwitch::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // The stored type first, since the event reports only changes made while subscribed.
  SetVoiceType(SettingController::VoiceType());
  _subscription = UISettingWindow::OnSetVoiceType().Subscribe([this](VoiceType type) { SetVoiceType(type); });
}

void SoundSwitch::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  UISettingWindow::OnSetVoiceType().Unsubscribe(_subscription);
  // Zeroed so that the destructor does not unsubscribe the old number a second time.
  _subscription = 0;
}

}  // namespace qemo
