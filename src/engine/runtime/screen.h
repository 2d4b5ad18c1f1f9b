// The screen's size in pixels: a setting here, as there is no display. 1280x720 until
// the app or a test sets another; back to that when the runtime ends, which also drops
// the subscribers to size changes.
#pragma once

#include <functional>

namespace qemo::engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;
  using SizeChanged = std::function<void(int width, int height)>;

  static int Width();
  static int Height();
  // Sizes below 1 pixel are refused with a logged error. A new size is told to every
  // subscriber, in the order they subscribed.
  static void SetResolution(int width, int height);

  // The id for Unsubscribe. A subscriber may unsubscribe itself or others while told.
  static int SubscribeSizeChanged(SizeChanged callback);
  static void UnsubscribeSizeChanged(int id);
};

}  // namespace qemo::engine
