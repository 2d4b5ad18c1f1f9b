// Keys mapped to ordered observer lists. A dispatch walks a snapshot of one key's list as
// a routine on the main-thread runner: plain handlers run at once, a routine handler
// holds back the observers behind it and the completion callback until it has finished.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/observer.h"

namespace qemo {

class Dispatcher {
 public:
  Dispatcher();

  // Every key that has an entry, in the order of their first registration. Keys are
  // never removed and never move, so views of them stay valid.
  const std::deque<std::string>& Keys() const;
  // The keys that begin with `prefix` (plain character comparison), in Keys order.
  std::vector<std::string_view> KeysWithPrefix(std::string_view prefix) const;
  // The same by walking every key; what KeysWithPrefix does for few keys.
  std::vector<std::string_view> KeysWithPrefixByScan(std::string_view prefix) const;
  // Above this many keys KeysWithPrefix uses its sorted index (benchmarks compare both).
  static size_t SetIndexThreshold(size_t keys);  // returns the previous one

  ObserverPtr Register(const void* registrant, std::string key, ObserverCallback callback);
  ObserverPtr RegisterRoutineCallback(const void* registrant, std::string key, ObserverRoutineCallback callback);
  // Descending priority, first come first served; an observer already listed stays as it is.
  ObserverPtr Register(ObserverPtr observer);
  void Unregister(const void* registrant);
  void Unregister(const ObserverPtr& observer);

  // False (and done never called) when the key has no observers. The dispatch's first
  // step runs within this call.
  bool Dispatch(Store* sender, std::string_view key, Context context, std::function<void()> done = {});
  // To that one observer alone.
  bool Dispatch(Store* sender, const ObserverPtr& observer, Context context, std::function<void()> done = {});

  // No longer in the live list of its key.
  bool IsStale(const ObserverPtr& observer) const;

 private:
  using ObserverList = std::vector<ObserverPtr>;
  // Live lists are shared with the dispatches that took them as snapshots and copied
  // before a change while shared, so a dispatch costs no list copy.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  struct State {
    std::unordered_map<std::string, std::shared_ptr<ObserverList>, KeyHash, std::equal_to<>> lists;
    std::deque<std::string> keys;
    std::map<std::string, size_t, std::less<>> keyOrder;  // key -> position in `keys`
    // Counts changes of any list: a dispatch whose snapshot was the live list and that
    // sees no change since needs no look-up to know its observers are still listed.
    uint64_t changes = 0;
    // KeysWithPrefix's working space, kept between calls.
    std::vector<size_t> positions;
    // Each key's list by its position in `keys`, and the positions by the address of the
    // key's text there: the views KeysWithPrefix hands out are found without hashing.
    std::vector<std::shared_ptr<ObserverList>*> listAt;
    std::unordered_map<const char*, size_t> positionOfText;
  };
  static std::shared_ptr<ObserverList>* FindList(State& state, std::string_view key);
  // The `changes` a snapshot was live at; kDetached for one that never was a live list.
  static constexpr uint64_t kDetached = ~uint64_t{0};
  // Runs the snapshot from `next` while its observers are plain; false when it stops at
  // one with a routine callback (`next` then points at it).
  static bool RunPlain(State& state, Store* sender, ObserverCallbackEventArgs& args, const ObserverList& snapshot,
                       uint64_t liveAt, size_t& next);
  static engine::Routine DispatchRoutine(std::shared_ptr<State> state, Store* sender, ObserverCallbackEventArgs args,
                                         std::shared_ptr<const ObserverList> snapshot, uint64_t liveAt, size_t next,
                                         std::function<void()> done);
  static bool IsStale(const State& state, const ObserverPtr& observer, const ObserverList* snapshot,
                      uint64_t liveAt = kDetached);
  static ObserverList& Writable(State& state, std::shared_ptr<ObserverList>& list);
  static void Remove(State& state, const ObserverPtr& observer);
  bool Start(Store* sender, std::string_view key, Context&& context, std::shared_ptr<const ObserverList> snapshot,
             uint64_t liveAt, std::function<void()>&& done);

  // Shared with running dispatches, which outlive a dispatcher destroyed meanwhile.
  std::shared_ptr<State> state_;
};

}  // namespace qemo
