// A change event of the binding tree: an ordered list of handlers, each with the object it
// belongs to, called in the order they were added. Handlers added while it is raised wait
// for the next raise; a handler removed (or whose owner died) meanwhile is skipped.
#pragma once

#include <functional>
#include <vector>

#include "engine/runtime/object.h"

namespace qemo {

class BindingEvent {
 public:
  void Add(engine::Object* owner, std::function<void()> handler);
  // Every handler of that owner.
  void Remove(const engine::Object* owner);
  void Raise();
  size_t Count() const { return handlers_.size(); }

 private:
  struct Handler {
    engine::Handle<engine::Object> owner;
    std::function<void()> handler;
    bool removed = false;
  };
  std::vector<Handler> handlers_;
  int raising_ = 0;
};

}  // namespace qemo
