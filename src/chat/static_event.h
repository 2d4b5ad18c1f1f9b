// A process-wide event: subscribers are called in the order they came.
#pragma once

#include <functional>
#include <map>

namespace qemo {

// A list of subscribers called in the order they came; a subscriber may unsubscribe
// while it is called.
template <class... A>
class StaticEvent {
 public:
  int Subscribe(std::function<void(A...)> f) {
    subscribers_[++next_] = std::move(f);
    return next_;
  }
  void Unsubscribe(int id) { subscribers_.erase(id); }
  void Raise(A... args) {
    auto copy = subscribers_;
    for (auto& [id, f] : copy) {
      if (subscribers_.count(id)) f(args...);
    }
  }
  size_t Count() const { return subscribers_.size(); }

 private:
  std::map<int, std::function<void(A...)>> subscribers_;
  int next_ = 0;
};

}  // namespace qemo
