// The player's settings that the table reads: the audio settings applied at the table's
// first frame and the hands-model switch (the local preference "HandsModelEnable", on
// when nothing is stored), with the event by which the settings window announces a new
// value of that switch. Main thread only.
#pragma once

#include "mahjong/table/static_event.h"

namespace qemo {

class SettingController {
 public:
  static constexpr const char* HANDS_MODEL_ENABLE_KEY = "HandsModelEnable";

  // Applies the stored audio settings. The headless mixer plays at full level whatever
  // they say, so this only counts the calls.
  static void Init();
  static int InitCount();

  static bool HandsModelEnable();
  // Stores the value, with no other effect.
  static void SetHandsModelEnable(bool enable);
};

// The settings window's side that the table relies on: its hands-model switch stores the
// value, then raises OnSetHandsEnable with it.
class UISettingWindow {
 public:
  static mahjong::StaticEvent<bool>& OnSetHandsEnable();
  // What the switch does.
  static void SetHandsEnable(bool enable);
};

}  // namespace qemo
