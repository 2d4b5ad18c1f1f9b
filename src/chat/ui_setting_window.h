// The settings window's side that the table relies on: its hands-model switch stores the
// value (SettingController), then raises OnSetHandsEnable with it. Main thread only.
#pragma once

#include "chat/static_event.h"

namespace qemo {

class UISettingWindow {
 public:
  static StaticEvent<bool>& OnSetHandsEnable();
  // What the switch does.
  static void SetHandsEnable(bool enable);
};

}  // namespace qemo
