#include "chat/ui_speak_button.h"

#include <string>

#include "chat/speech_controller.h"
#include "core/data_util.h"
#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "store/store.h"

#define PATCH_CLASS UISpeakButton

namespace qemo {

void UISpeakButton::Bind(engine::ClassBinder<UISpeakButton>& c) {
  c.Field("Minvalue", &UISpeakButton::Minvalue)
      .Method("OnPress", &UISpeakButton::OnPress)
      .Method("OnDrag", &UISpeakButton::OnDrag)
      .Method("OnDragEnd", &UISpeakButton::OnDragEnd);
}

StaticEvent<bool>& UISpeakButton::OnShowCancelState() {
  static StaticEvent<bool> event;
  return event;
}

void UISpeakButton::SetDeltaY(float value) {
  PATCHABLE_VOID(SetDeltaY, value);
  _deltaY = value;
  if (OnShowCancelState().Count() > 0) OnShowCancelState().Raise(_deltaY >= static_cast<float>(Minvalue));
}

void UISpeakButton::SpeechStart() {
  PATCHABLE_VOID(SpeechStart);
  engine::Log::Info("SpeechStart");
  Store::Root()->Do(SpeechController::START_SPEECH);
}

void UISpeakButton::SpeechStop(bool cancel) {
  PATCHABLE_VOID(SpeechStop, cancel);
  engine::Log::Info(std::string("Cancel:") + (cancel ? "True" : "False"));
  Store::Root()->Do(SpeechController::STOP_SPEECH, MakeObject({{"cancel", cancel}}));
}

void UISpeakButton::OnPress(bool pressed) {
  PATCHABLE_VOID(OnPress, pressed);
  if (pressed) {
    SetDeltaY(0);
    SpeechStart();
  } else if (_deltaY < static_cast<float>(Minvalue)) {
    SpeechStop(false);
  }
}

void UISpeakButton::OnDrag(engine::Vector2 delta) {
  PATCHABLE_VOID(OnDrag, delta);
  SetDeltaY(_deltaY + delta.y);
  engine::Log::Info(DataUtil::ToText(JsonValue(_deltaY)));
}

void UISpeakButton::OnDragEnd() {
  PATCHABLE_VOID(OnDragEnd);
  if (_deltaY >= static_cast<float>(Minvalue)) SpeechStop(true);
}

}  // namespace qemo
