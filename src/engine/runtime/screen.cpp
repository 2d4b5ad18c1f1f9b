/*
 * Keeps one process-wide screen size with its subscribers and tells them when the size really
 * changes. Setting a size or subscribing queues a single shutdown hook that replaces the whole
 * state, so the next runtime starts from the default size with nobody subscribed.
 */
#include "engine/runtime/screen.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

struct Subscriber {
  int id;
  // Shared, so a callback that unsubscribes itself stays alive until its call returns.
  std::shared_ptr<Screen::SizeChanged> callback;
};

struct Size {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  bool resetQueued = false;
  std::vector<Subscriber> subscribers;
  int nextId = 1;
};

Size& Current() {
  static Size size;
  return size;
}

// One hook serves any number of calls. Assigning a fresh Size also clears the flag, so the next
// runtime queues its own, and ids start again from 1.
void QueueReset() {
  Size& size = Current();
  if (size.resetQueued) return;
  size.resetQueued = true;
  Runtime::OnShutdown([] { Current() = Size{}; });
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
  const bool changed = size.width != width || size.height != height;
  size.width = width;
  size.height = height;
  QueueReset();
  if (!changed) return;
  // A copy: subscribers may subscribe or unsubscribe while told.
  const std::vector<Subscriber> subscribers = size.subscribers;
  for (const Subscriber& s : subscribers) {
    const bool still = std::any_of(Current().subscribers.begin(), Current().subscribers.end(),
                                   [&](const Subscriber& o) { return o.id == s.id; });
    // A subscriber removed by an earlier callback is skipped; one added meanwhile waits for the
    // next change.
    if (still) Log::Guarded("screen size subscriber", [&] { (*s.callback)(width, height); });
  }
}

int Screen::SubscribeSizeChanged(SizeChanged callback) {
  Size& size = Current();
  const int id = size.nextId++;
  // An empty callback uses up an id but is not stored.
  if (callback) size.subscribers.push_back({id, std::make_shared<SizeChanged>(std::move(callback))});
  QueueReset();
  return id;
}

void Screen::UnsubscribeSizeChanged(int id) {
  std::erase_if(Current().subscribers, [id](const Subscriber& s) { return s.id == id; });
}

}  // namespace qemo::engine
