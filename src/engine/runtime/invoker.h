// Delayed calls of a component's method by name, in scaled time. They run whether the
// component is enabled or its object active, and are dropped when it is destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/object.h"

namespace qemo::engine {

class Clock;
class Component;

class Invoker {
 public:
  explicit Invoker(const Clock& clock) : clock_(clock) {}

  void Add(Component& target, std::string method, double delaySeconds);
  void Cancel(const Component& target);
  void Cancel(const Component& target, std::string_view method);
  void Clear() { entries_.clear(); }
  // Runs the calls that are due, in the order they were queued.
  void RunDue();

 private:
  struct Entry {
    Handle<Component> target;
    std::string method;
    double due = 0;
    int64_t eligibleFrame = 0;
    bool done = false;
  };
  const Clock& clock_;
  std::vector<Entry> entries_;
};

}  // namespace qemo::engine
