// The screen's size in pixels: a setting here, as there is no display. 1280x720 until
// the app or a test sets another; back to that when the runtime ends.
#pragma once

namespace qemo::engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

  static int Width();
  static int Height();
  // Sizes below 1 pixel are refused with a logged error.
  static void SetResolution(int width, int height);
};

}  // namespace qemo::engine
