// The settings window: music and sound switches with their "off" overlays, the two volume
// sliders, the voice type toggles and, where the template has one, the table's hands-model
// switch. It fills its controls from SettingController once before its first frame and
// stores nothing until then, so opening it rewrites no setting; from then on each change is
// stored at once. The voice and hands events tell the tables what the player chose.
// Main thread only.
#pragma once

#include "chat/static_event.h"
#include "chat/voice_type.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/toggle.h"

namespace qemo {

class UISettingWindow : public engine::Component {
 public:
  ~UISettingWindow() override;
  static void Bind(engine::ClassBinder<UISettingWindow>& c);

  static StaticEvent<bool>& OnSetHandsEnable();
  static StaticEvent<VoiceType>& OnSetVoiceType();
  // What the hands switch does.
  static void SetHandsEnable(bool enable);
  // What the voice toggles do.
  static void SetVoiceType(VoiceType type);

  // The controls' change targets.
  void OnClickSwicthBGM();
  void OnClickSwicthSFX();
  void SetBGM();
  void SetSFX();
  void SetLangurage();
  void SetHands();
  void OnClickQuit();

  // The controls from the stored settings; run before the first frame.
  void Init();
  bool HasInit() const { return _hasInit; }

  // Set in the template; HandsModel may be left out.
  engine::Handle<engine::Toggle> BGMSwitch;
  engine::Handle<engine::GameObject> BGM_BG;
  engine::Handle<engine::Slider> BGMSlider;
  engine::Handle<engine::Toggle> SFXSwitch;
  engine::Handle<engine::GameObject> SFX_BG;
  engine::Handle<engine::Slider> SFXSlider;
  engine::Handle<engine::Toggle> Putonghua;
  engine::Handle<engine::Toggle> Difanghua;
  engine::Handle<engine::Toggle> HandsModel;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  bool _hasInit = false;
};

}  // namespace qemo
