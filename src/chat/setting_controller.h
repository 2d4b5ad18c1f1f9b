// The player's settings that the table reads: the audio settings applied at the table's
// first frame and the hands-model switch (the local preference "HandsModelEnable", on
// when nothing is stored). The settings window announces a new value of that switch
// (UISettingWindow). Main thread only.
#pragma once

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

}  // namespace qemo
