/*
 * Keeps observers in one list per key and runs them by descending priority when the key is
 * dispatched. Dispatch takes the key's list as a snapshot for Start, which runs plain handlers at
 * once through RunPlain and hands over to DispatchRoutine at the first routine handler. Handlers
 * may register and unregister meanwhile: Writable copies a list that a dispatch still holds, and
 * IsStale makes the dispatch skip observers removed since. Nothing here locks this state.
 */
#include "store/dispatcher.h"

#include "store/store.h"

#include <algorithm>
#include <atomic>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "store/loom.h"

#define PATCH_CLASS Dispatcher

namespace qemo {

namespace {

// Up to this many keys a scan is as fast as the sorted index.
std::atomic<size_t> g_indexThreshold{32};

}  // namespace

// Shared, because a running DispatchRoutine holds the state too and may outlast the dispatcher.
Dispatcher::Dispatcher() : state_(std::make_shared<State>()) {}

const std::deque<std::string>& Dispatcher::Keys() const {
  // Returns a reference into the dispatcher, which a patch body cannot supply.
  return state_->keys;
}

std::vector<std::string_view> Dispatcher::KeysWithPrefixByScan(std::string_view prefix) const {
  PATCHABLE(KeysWithPrefixByScan, prefix);
  std::vector<std::string_view> found;
  const std::deque<std::string>& keys = state_->keys;
  for (auto key = keys.begin(); key != keys.end(); ++key) {
    if (!key->starts_with(prefix)) continue;
    // One allocation for the usual few matches.
    if (found.empty()) found.reserve(std::min<size_t>(8, static_cast<size_t>(keys.end() - key)));
    // The view points at the stored key. Adding to the end of a deque moves no element and keys
    // are not removed, so it stays valid while the state lives.
    found.push_back(*key);
  }
  return found;
}

std::vector<std::string_view> Dispatcher::KeysWithPrefix(std::string_view prefix) const {
  PATCHABLE(KeysWithPrefix, prefix);
  State& s = *state_;
  // Both ways give the same keys in the same order; at the initial threshold 32 keys are scanned
  // and 33 use the index.
  if (s.keys.size() <= g_indexThreshold.load(std::memory_order_relaxed)) return KeysWithPrefixByScan(prefix);
  // The keys beginning with the prefix form one run of the sorted index; their first
  // registration order is restored afterwards.
  std::vector<size_t>& positions = s.positions;
  positions.clear();
  // With b.x, a.2 and a.1 registered in that order, the prefix "a." meets a.1 (position 2) and
  // then a.2 (position 1); sorting gives 1, 2 and so a.2, a.1.
  for (auto it = s.keyOrder.lower_bound(prefix); it != s.keyOrder.end() && it->first.starts_with(prefix); ++it) {
    positions.push_back(it->second);
  }
  std::sort(positions.begin(), positions.end());
  std::vector<std::string_view> found;
  found.reserve(positions.size());
  for (size_t p : positions) found.push_back(s.keys[p]);
  return found;
}

// Applies to every dispatcher. The previous value is returned so that a caller can restore it.
size_t Dispatcher::SetIndexThreshold(size_t keys) { return g_indexThreshold.exchange(keys); }

ObserverPtr Dispatcher::Register(const void* registrant, std::string key, ObserverCallback callback) {
  PATCHABLE(Register, registrant, key, callback);
  auto observer = std::make_shared<Observer>();
  observer->Registrant = registrant;
  observer->Key = std::move(key);
  observer->Callback = std::move(callback);
  return Register(std::move(observer));
}

ObserverPtr Dispatcher::RegisterRoutineCallback(const void* registrant, std::string key,
                                                ObserverRoutineCallback callback) {
  PATCHABLE(RegisterRoutineCallback, registrant, key, callback);
  auto observer = std::make_shared<Observer>();
  observer->Registrant = registrant;
  observer->Key = std::move(key);
  observer->RoutineCallback = std::move(callback);
  return Register(std::move(observer));
}

ObserverPtr Dispatcher::Register(ObserverPtr observer) {
  PATCHABLE(Register/1, observer.get());
  if (!observer) return nullptr;
  State& s = *state_;
  auto entry = s.lists.find(observer->Key);
  if (entry == s.lists.end()) {
    entry = s.lists.emplace(observer->Key, std::make_shared<ObserverList>()).first;
    // The containers grow in step: the new key's position is the count before it is added. The
    // address entry must follow push_back because it uses the stored text, and listAt points into
    // the map, so map entries must stay in place.
    s.keyOrder.emplace(observer->Key, s.keys.size());
    s.keys.push_back(observer->Key);
    s.positionOfText.emplace(s.keys.back().data(), s.keys.size() - 1);
    s.listAt.push_back(&entry->second);
  }
  // Registering the same object twice keeps its first place. The test comes before Writable, so a
  // repeat neither copies the list nor counts as a change.
  if (std::find(entry->second->begin(), entry->second->end(), observer) != entry->second->end()) return observer;
  ObserverList& list = Writable(s, entry->second);
  // Stops at the first lower priority, so equals keep registration order: a new 3 in 5, 3, 3, 1
  // goes just before the 1. A priority changed later does not move the observer.
  auto lower = std::find_if(list.begin(), list.end(),
                            [&](const ObserverPtr& o) { return o->Priority < observer->Priority; });
  list.insert(lower, observer);
  return observer;
}

void Dispatcher::Unregister(const void* registrant) {
  PATCHABLE_VOID(Unregister, registrant);
  auto owned = [&](const ObserverPtr& o) { return o->Registrant == registrant; };
  for (auto& [key, list] : state_->lists) {
    // Tested first so that lists without such an observer are neither copied nor counted as
    // changed. An emptied list stays under its key.
    if (std::any_of(list->begin(), list->end(), owned)) std::erase_if(Writable(*state_, list), owned);
  }
}

void Dispatcher::Unregister(const ObserverPtr& observer) {
  PATCHABLE_VOID(Unregister/observer, observer.get());
  if (observer) Remove(*state_, observer);
}

void Dispatcher::Remove(State& state, const ObserverPtr& observer) {
  // The list is found by the observer's key, so the key must not change while it is registered.
  auto entry = state.lists.find(observer->Key);
  if (entry == state.lists.end()) return;
  auto it = std::find(entry->second->begin(), entry->second->end(), observer);
  if (it == entry->second->end()) return;
  // Kept as an offset because Writable may replace the list, and the iterator would then belong to
  // the old one.
  const auto position = it - entry->second->begin();
  ObserverList& list = Writable(state, entry->second);
  list.erase(list.begin() + position);
}

bool Dispatcher::IsStale(const State& state, const ObserverPtr& observer, const ObserverList* snapshot,
                         uint64_t liveAt) {
  // No list has changed since the snapshot was the live one: it still is.
  if (liveAt == state.changes) return false;
  auto entry = state.lists.find(observer->Key);
  if (entry == state.lists.end()) return true;
  // A list unchanged since the snapshot was taken holds every observer of it.
  if (entry->second.get() == snapshot) return false;
  // The list was replaced or changed since, so only a search can tell whether the observer is
  // still registered.
  const ObserverList& list = *entry->second;
  return std::find(list.begin(), list.end(), observer) == list.end();
}

Dispatcher::ObserverList& Dispatcher::Writable(State& state, std::shared_ptr<ObserverList>& list) {
  // Counted even when no copy is made, since a running dispatch compares this number to learn
  // whether its snapshot is still current. Code that changes a list must therefore come through
  // here.
  ++state.changes;
  // Running dispatches hold the list as their snapshot: they keep the old one.
  if (list.use_count() > 1) list = std::make_shared<ObserverList>(*list);
  return *list;
}

bool Dispatcher::IsStale(const ObserverPtr& observer) const {
  PATCHABLE(IsStale, observer.get());
  return !observer || IsStale(*state_, observer, nullptr);
}

bool Dispatcher::Dispatch(Store* sender, std::string_view key, Context context, std::function<void()> done) {
  PATCHABLE(Dispatch, sender, key, context, done);
  std::shared_ptr<ObserverList>* list = FindList(*state_, key);
  // False means nobody listens: an emptied list counts like an unknown key, and done is not
  // called.
  if (!list || (*list)->empty()) return false;
  // Passing the pointer by value raises its use count, which is what makes Writable copy the list
  // during the dispatch.
  return Start(sender, key, std::move(context), *list, state_->changes, std::move(done));
}

std::shared_ptr<Dispatcher::ObserverList>* Dispatcher::FindList(State& state, std::string_view key) {
  // Keys never move or change, so a view at a key's own text with its length is that key.
  auto own = state.positionOfText.find(key.data());
  // The length is needed as well: a view of only the first three characters of a stored key has
  // the same address but is another key, and goes to the map lookup.
  if (own != state.positionOfText.end() && state.keys[own->second].size() == key.size()) {
    return state.listAt[own->second];
  }
  auto entry = state.lists.find(key);
  return entry == state.lists.end() ? nullptr : &entry->second;
}

bool Dispatcher::Dispatch(Store* sender, const ObserverPtr& observer, Context context, std::function<void()> done) {
  PATCHABLE(Dispatch/observer, sender, observer.get(), context, done);
  if (!observer) return false;
  // A list of one, never the registered list, so IsStale has to search. An observer no longer
  // registered is skipped, yet done runs and the result is true.
  return Start(sender, observer->Key, std::move(context), std::make_shared<ObserverList>(1, observer), kDetached,
               std::move(done));
}

bool Dispatcher::Start(Store* sender, std::string_view key, Context&& context,
                       std::shared_ptr<const ObserverList> snapshot, uint64_t liveAt, std::function<void()>&& done) {
  // The key is copied because a routine may outlast the caller's text. All handlers get this same
  // object, so Handled set by one is seen by the next.
  ObserverCallbackEventArgs args{std::string(key), std::move(context), false};
  // Plain handlers run right here; a routine is made only when a routine handler comes,
  // and it takes over from that observer on.
  size_t next = 0;
  try {
    if (RunPlain(*state_, sender, args, *snapshot, liveAt, next)) {
      if (done) done();
      return true;
    }
  } catch (...) {
    // An exception ends this dispatch: the observers behind and done do not run. The result is
    // still true because the key had observers.
    engine::Log::WriteFailure("dispatch of \"" + args.Key + "\"", std::current_exception());
    return true;
  }
  Loom::Instance()->StartRoutine(
      DispatchRoutine(state_, sender, std::move(args), std::move(snapshot), liveAt, next, std::move(done)));
  return true;
}

bool Dispatcher::RunPlain(State& state, Store* sender, ObserverCallbackEventArgs& args,
                          const ObserverList& snapshot, uint64_t liveAt, size_t& next) {
  for (; next < snapshot.size(); ++next) {
    const ObserverPtr& observer = snapshot[next];
    // Checked just before each call, since an earlier handler may have unregistered this observer.
    if (IsStale(state, observer, &snapshot, liveAt)) continue;
    if (args.Handled) {
      next = snapshot.size();
      break;
    }
    // Returns before the observer's plain callback, with next still at it; DispatchRoutine runs
    // both callbacks, so neither is run twice.
    if (observer->RoutineCallback) return false;
    if (observer->Callback) observer->Callback(sender, args);
    // Changes the registered list only; the snapshot keeps its size, so next stays valid.
    if (observer->IsCallbackOnce) Remove(state, observer);
  }
  return true;
}

// Arguments are taken by value so that the suspended routine owns them. The sender is a plain
// pointer and must outlive the routine.
engine::Routine Dispatcher::DispatchRoutine(std::shared_ptr<State> state, Store* sender,
                                            ObserverCallbackEventArgs args,
                                            std::shared_ptr<const ObserverList> snapshot, uint64_t liveAt,
                                            size_t next, std::function<void()> done) {
  PATCHABLE_STATIC_ROUTINE(DispatchRoutine, state, sender, args, snapshot, liveAt, next, done);
  // Each turn runs the observer at `next` (live, with a routine callback), then the plain
  // ones behind it up to the next routine handler.
  do {
    // With plain A, routine B and plain C, Start runs A and stops at next = 1; this turn runs B
    // and waits for it, then RunPlain runs C and the loop ends.
    const ObserverPtr& observer = (*snapshot)[next];
    if (observer->Callback) observer->Callback(sender, args);
    engine::Routine routine = observer->RoutineCallback(sender, args);
    if (routine.Valid()) {
      co_await routine;
    } else {
      // Without a routine to wait for, the observers behind still run no earlier than the next
      // frame.
      co_await engine::NextFrame();
    }
    // A one-time observer stays registered until its routine has finished.
    if (observer->IsCallbackOnce) Remove(*state, observer);
    ++next;
  } while (!RunPlain(*state, sender, args, *snapshot, liveAt, next));
  // Also reached when a handler set Handled and the remaining observers were passed over.
  if (done) done();
}

}  // namespace qemo
