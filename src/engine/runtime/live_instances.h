// The live instances of a component class that have made themselves known (an enabled
// toast area, a shown message box), in the order they came. A destroyed instance drops out
// by itself; the list is read as a copy, so callers may add and remove while they walk it.
// Main thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/runtime/object.h"

namespace qemo::engine {

template <class T>
class LiveInstances {
 public:
  // Listed once: adding a listed instance again changes nothing.
  void Add(T* instance) {
    Prune();
    if (!instance || Contains(instance)) return;
    items_.emplace_back(instance);
  }
  void Remove(const T* instance) {
    std::erase_if(items_, [instance](const Handle<T>& h) { return !h || h.Get() == instance; });
  }
  bool Contains(const T* instance) const {
    return std::any_of(items_.begin(), items_.end(), [instance](const Handle<T>& h) { return h.Get() == instance; });
  }
  std::vector<T*> List() const {
    std::vector<T*> live;
    live.reserve(items_.size());
    for (const Handle<T>& h : items_) {
      if (T* p = h.Get()) live.push_back(p);
    }
    return live;
  }
  bool Empty() const { return List().empty(); }

 private:
  void Prune() {
    std::erase_if(items_, [](const Handle<T>& h) { return !h; });
  }
  std::vector<Handle<T>> items_;
};

}  // namespace qemo::engine
