// The settings window's side that the tables rely on: its hands-model switch and its voice
// toggles store the value (SettingController), then raise their event with the value as
// stored. Main thread only.
#pragma once

#include "chat/static_event.h"
#include "chat/voice_type.h"

namespace qemo {

class UISettingWindow {
 public:
  static StaticEvent<bool>& OnSetHandsEnable();
  static StaticEvent<VoiceType>& OnSetVoiceType();
  // What the hands switch does.
  static void SetHandsEnable(bool enable);
  // What the voice toggles do.
  static void SetVoiceType(VoiceType type);
};

}  // namespace qemo
