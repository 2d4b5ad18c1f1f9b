/*
 * Holds the screen size as process-wide state, which takes sizes of at least 1x1 and goes back to
 * the default through a shutdown hook.
 */
#include "engine/screen.h"

#include <string>

#include "engine/log.h"
#include "engine/runtime.h"

namespace qemo::engine {

namespace {

struct Size {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  bool resetQueued = false;
};

Size& Current() {
  static Size size;
  return size;
}

}  // namespace

int Screen::Width() { return Current().width; }

int Screen::Height() { return Current().height; }

void Screen::SetResolution(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error("screen size " + std::to_string(width) + "x" + std::to_string(height) + " refused");
    return;
  }
  Size& size = Current();
  size.width = width;
  size.height = height;
  // One hook per runtime is enough: assigning a fresh Size also clears this flag.
  if (!size.resetQueued) {
    size.resetQueued = true;
    Runtime::OnShutdown([] { Current() = Size{}; });
  }
}

}  // namespace qemo::engine
