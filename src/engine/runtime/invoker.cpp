/*
 * Keeps a queue of named calls that RunDue goes through in order. Cancelling only marks an entry
 * as done, and RunDue erases marked entries after its loop, so a call that cancels others does not
 * shift the entries still being walked.
 */
#include "engine/runtime/invoker.h"

#include <algorithm>

#include "engine/runtime/clock.h"
#include "engine/runtime/component.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"

namespace qemo::engine {

void Invoker::Add(Component& target, std::string method, double delaySeconds) {
  // A call queued in frame 10 with no delay is eligible from frame 11, even if RunDue comes later
  // in frame 10.
  entries_.push_back({Handle<Component>(&target), std::move(method), clock_.Time() + delaySeconds,
                      clock_.FrameCount() + 1, false});
}

void Invoker::Cancel(const Component& target) {
  for (Entry& e : entries_) {
    if (e.target.Get() == &target) e.done = true;
  }
}

void Invoker::Cancel(const Component& target, std::string_view method) {
  for (Entry& e : entries_) {
    if (e.target.Get() == &target && e.method == method) e.done = true;
  }
}

void Invoker::RunDue() {
  const int64_t frame = clock_.FrameCount();
  const double now = clock_.Time();
  // Calls may queue more; those wait for a later frame.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].done || entries_[i].eligibleFrame > frame || now + kTimeSlack < entries_[i].due) continue;
    entries_[i].done = true;
    Component* target = entries_[i].target.Get();
    if (!target) continue;
    // The called method may queue more and make entries_ reallocate, so the name is copied first
    // and the loop goes by index, not by reference or iterator.
    const std::string method = entries_[i].method;
    if (!CallMethod(*target, method)) Log::Error("Invoke: " + target->Describe() + " has no method " + method);
  }
  std::erase_if(entries_, [](const Entry& e) { return e.done || e.target.IsDestroyed(); });
}

}  // namespace qemo::engine
