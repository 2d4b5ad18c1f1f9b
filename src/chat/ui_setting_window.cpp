/*
 * Keeps the settings controls and SettingController in step in both directions. Start runs Init,
 * which fills the controls while _hasInit is still false; the handlers check that flag, so until
 * it is set they refresh the display or raise an event but store nothing. After that a handler
 * stores its control's value, and LateUpdate brings the sliders back to the stored levels each
 * frame.
 */
#include "chat/ui_setting_window.h"

#include "chat/setting_controller.h"
#include "core/patch_slot.h"

namespace qemo {

#define PATCH_CLASS UISettingWindow

UISettingWindow::~UISettingWindow() = default;

void UISettingWindow::Bind(engine::ClassBinder<UISettingWindow>& c) {
  c.Field("BGMSwitch", &UISettingWindow::BGMSwitch)
      .Field("BGM_BG", &UISettingWindow::BGM_BG)
      .Field("BGMSlider", &UISettingWindow::BGMSlider)
      .Field("SFXSwitch", &UISettingWindow::SFXSwitch)
      .Field("SFX_BG", &UISettingWindow::SFX_BG)
      .Field("SFXSlider", &UISettingWindow::SFXSlider)
      .Field("Putonghua", &UISettingWindow::Putonghua)
      .Field("Difanghua", &UISettingWindow::Difanghua)
      .Field("HandsModel", &UISettingWindow::HandsModel)
      .Method("OnClickSwicthBGM", &UISettingWindow::OnClickSwicthBGM)
      .Method("OnClickSwicthSFX", &UISettingWindow::OnClickSwicthSFX)
      .Method("SetBGM", &UISettingWindow::SetBGM)
      .Method("SetSFX", &UISettingWindow::SetSFX)
      .Method("SetLangurage", &UISettingWindow::SetLangurage)
      .Method("SetHands", &UISettingWindow::SetHands)
      .Method("OnClickQuit", &UISettingWindow::OnClickQuit);
}

StaticEvent<bool>& UISettingWindow::OnSetHandsEnable() {
  // Made at the first call and shared by all windows, so listeners can subscribe before any window
  // exists.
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
  // Raised with the value read back from SettingController, so listeners hear what is stored and
  // not merely what was asked for.
  OnSetHandsEnable().Raise(SettingController::HandsModelEnable());
}

void UISettingWindow::SetVoiceType(VoiceType type) {
  PATCHABLE_STATIC_VOID(SetVoiceType, type);
  SettingController::SetVoiceType(type);
  OnSetVoiceType().Raise(SettingController::VoiceType());
}

void UISettingWindow::Start() {
  PATCHABLE_VOID(Start);
  Init();
}

void UISettingWindow::Init() {
  PATCHABLE_VOID(Init);
  // Set without their own notice, then each handler once: a toggle that already shows the
  // stored value would tell nothing, yet its overlay must follow it.
  if (engine::Toggle* toggle = BGMSwitch.Get()) toggle->Set(SettingController::MusicEnable(), false);
  if (engine::Toggle* toggle = SFXSwitch.Get()) toggle->Set(SettingController::SoundEnable(), false);
  // With _hasInit still false these two only set the overlays from the toggles just filled in.
  OnClickSwicthBGM();
  OnClickSwicthSFX();
  // If setting a slider calls its change handler, SetBGM and SetSFX ignore it for the same reason.
  if (engine::Slider* slider = BGMSlider.Get()) slider->SetValue(SettingController::MusicLevel());
  if (engine::Slider* slider = SFXSlider.Get()) slider->SetValue(SettingController::SoundLevel());
  const VoiceType type = SettingController::VoiceType();
  if (engine::Toggle* toggle = Putonghua.Get()) toggle->Set(type == VoiceType::Official, false);
  if (engine::Toggle* toggle = Difanghua.Get()) toggle->Set(type == VoiceType::Localized, false);
  // Stores nothing yet, but raises the voice event once with the stored type, so listeners start
  // from it.
  SetLangurage();
  if (engine::Toggle* toggle = HandsModel.Get()) toggle->Set(SettingController::HandsModelEnable(), false);
  // Must stay last: set earlier, the handlers run above would write settings while the window is
  // only being filled.
  _hasInit = true;
}

void UISettingWindow::LateUpdate() {
  PATCHABLE_VOID(LateUpdate);
  // Follows level changes made elsewhere. A dragged value has to be stored by SetBGM or SetSFX
  // before this runs, or the slider jumps back to the old level.
  if (engine::Slider* slider = BGMSlider.Get()) slider->SetValue(SettingController::MusicLevel());
  if (engine::Slider* slider = SFXSlider.Get()) slider->SetValue(SettingController::SoundLevel());
}

void UISettingWindow::OnClickSwicthBGM() {
  PATCHABLE_VOID(OnClickSwicthBGM);
  engine::Toggle* toggle = BGMSwitch.Get();
  if (!toggle) return;
  if (engine::GameObject* overlay = BGM_BG.Get()) overlay->SetActive(!toggle->Value());
  if (_hasInit) SettingController::SetMusicEnable(toggle->Value());
}

void UISettingWindow::OnClickSwicthSFX() {
  PATCHABLE_VOID(OnClickSwicthSFX);
  engine::Toggle* toggle = SFXSwitch.Get();
  if (!toggle) return;
  if (engine::GameObject* overlay = SFX_BG.Get()) overlay->SetActive(!toggle->Value());
  if (_hasInit) SettingController::SetSoundEnable(toggle->Value());
}

void UISettingWindow::SetBGM() {
  PATCHABLE_VOID(SetBGM);
  engine::Slider* slider = BGMSlider.Get();
  if (_hasInit && slider) SettingController::SetMusicLevel(slider->Value());
}

void UISettingWindow::SetSFX() {
  PATCHABLE_VOID(SetSFX);
  engine::Slider* slider = SFXSlider.Get();
  if (_hasInit && slider) SettingController::SetSoundLevel(slider->Value());
}

void UISettingWindow::SetLangurage() {
  PATCHABLE_VOID(SetLangurage);
  if (_hasInit) {
    const engine::Toggle* official = Putonghua.Get();
    const engine::Toggle* localized = Difanghua.Get();
    // Official wins if both toggles are on; with neither on, the stored type stays. The event
    // below is raised in each case.
    if (official && official->Value()) {
      SettingController::SetVoiceType(VoiceType::Official);
    } else if (localized && localized->Value()) {
      SettingController::SetVoiceType(VoiceType::Localized);
    }
  }
  OnSetVoiceType().Raise(SettingController::VoiceType());
}

void UISettingWindow::SetHands() {
  PATCHABLE_VOID(SetHands);
  // Unlike SetLangurage, this raises no event before Init is done.
  if (!_hasInit) return;
  // Without the toggle nothing is stored, yet the event still repeats the stored value.
  if (const engine::Toggle* toggle = HandsModel.Get()) SettingController::SetHandsModelEnable(toggle->Value());
  OnSetHandsEnable().Raise(SettingController::HandsModelEnable());
}

void UISettingWindow::OnClickQuit() { PATCHABLE_VOID(OnClickQuit); }

}  // namespace qemo
