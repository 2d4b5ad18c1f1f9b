// The store's data half: paths, typed reads, writes and change notification.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/decimal.h"
#include "store/store.h"

#define PATCH_CLASS Store

namespace qemo {

namespace {

// Writes through an index never grow an array past this, so a stray index cannot
// exhaust memory.
constexpr size_t kMaxArrayGrowth = 65536;

Store* g_root = nullptr;

[[noreturn]] void ThrowInvalidPath(std::string_view path) {
  throw std::runtime_error("Invalid path \"" + std::string(path) + "\".");
}



// An index's text as ParseInt32 reads it; plain short digit runs, the usual case, directly.
std::optional<int32_t> ParseIndex(std::string_view text) {
  if (text.empty() || text.size() > 9) return ParseInt32(text);
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return ParseInt32(text);
    value = value * 10 + (c - '0');
  }
  return value;
}

// The first step of a path without copying any text: what every read walks with.
struct StepView {
  bool isArray = false;
  int32_t index = 0;
  std::string_view key;
  size_t length = 0;  // of the fragment, separators included
};

// The characters that end a key: '.' and '['.
constexpr std::array<bool, 256> kKeyEnds = [] {
  std::array<bool, 256> ends{};
  ends[static_cast<unsigned char>(Store::MEMBER_ACCESS_OPERATOR)] = true;
  ends[static_cast<unsigned char>(Store::ARRAY_ACCESS_OPERATOR)] = true;
  return ends;
}();

// The bytes of w equal to c have their high bit set in the result; the lowest such byte
// is exact, which is the one a scan wants.
constexpr uint64_t BytesEqual(uint64_t w, char c) {
  constexpr uint64_t ones = 0x0101010101010101u;
  const uint64_t v = w ^ (ones * static_cast<unsigned char>(c));
  return (v - ones) & ~v & (ones << 7);
}

// How long the key at the start of path is: up to the first '.' or '[', eight bytes at a
// time where the byte order allows.
[[gnu::always_inline]] inline size_t KeyLength(std::string_view path) {
  size_t end = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; end + 8 <= path.size(); end += 8) {
      uint64_t w;
      std::memcpy(&w, path.data() + end, 8);
      const uint64_t found =
          BytesEqual(w, Store::MEMBER_ACCESS_OPERATOR) | BytesEqual(w, Store::ARRAY_ACCESS_OPERATOR);
      if (found) return end + static_cast<size_t>(std::countr_zero(found)) / 8;
    }
  }
  while (end < path.size() && !kKeyEnds[static_cast<unsigned char>(path[end])]) ++end;
  return end;
}

[[gnu::always_inline]] inline bool FirstStep(std::string_view path, StepView& step) {
  if (path.empty() || path.front() == Store::MEMBER_ACCESS_OPERATOR) return false;
  if (path.front() == Store::ARRAY_ACCESS_OPERATOR) {
    size_t close = path.find(Store::ARRAY_END_OPERATOR);
    if (close == std::string_view::npos) return false;
    std::optional<int32_t> index = ParseIndex(std::string_view(path.data() + 1, close - 1));
    if (!index) return false;
    step.isArray = true;
    step.index = *index;
    step.key = {};
    step.length = close + 1;
  } else {
    size_t end = KeyLength(path);
    step.isArray = false;
    step.key = std::string_view(path.data(), end);
    step.length = end;
  }
  if (step.length < path.size() && path[step.length] == Store::MEMBER_ACCESS_OPERATOR) ++step.length;
  return true;
}

// Equal for a write: same kind and value; containers only when the very same node.
bool SameValue(const JsonValue& a, const JsonValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JsonKind::Null: return true;
    case JsonKind::Bool: return *a.If<bool>() == *b.If<bool>();
    case JsonKind::Int32: return *a.If<int32_t>() == *b.If<int32_t>();
    case JsonKind::UInt32: return *a.If<uint32_t>() == *b.If<uint32_t>();
    case JsonKind::Int64: return *a.If<int64_t>() == *b.If<int64_t>();
    case JsonKind::Float: return *a.If<float>() == *b.If<float>();
    case JsonKind::Double: return *a.If<double>() == *b.If<double>();
    case JsonKind::String: return *a.String() == *b.String();
    case JsonKind::Object: return a.ObjectRaw() == b.ObjectRaw();
    case JsonKind::Array: return a.ArrayRaw() == b.ArrayRaw();
  }
  return false;
}

// The last step of a path as a view: what writes split their paths with.
bool LastStep(std::string_view path, StepView& step, std::string_view& container) {
  if (path.empty() || path.back() == Store::MEMBER_ACCESS_OPERATOR) return false;
  size_t start = 0;
  if (path.back() == Store::ARRAY_END_OPERATOR) {
    start = path.rfind(Store::ARRAY_ACCESS_OPERATOR);
    if (start == std::string_view::npos) return false;
    std::optional<int32_t> index = ParseIndex(path.substr(start + 1, path.size() - start - 2));
    if (!index) return false;
    step.isArray = true;
    step.index = *index;
    step.key = {};
  } else {
    // Back to the last '.', in one pass; "a[1]b" is no key: reads would take it as a[1].b.
    size_t begin = path.size();
    while (begin > 0 && path[begin - 1] != Store::MEMBER_ACCESS_OPERATOR) {
      if (path[begin - 1] == Store::ARRAY_ACCESS_OPERATOR) return false;
      --begin;
    }
    start = begin == 0 ? 0 : begin - 1;
    step.isArray = false;
    step.key = path.substr(begin);
  }
  step.length = path.size() - start;
  container = path.substr(0, start);
  return true;
}

// One step of a written path with the length of the path up to its end, and the node the
// step reaches in the tree before the write (null when there is none yet).
struct PathStep {
  StepView step;
  size_t end;
  JsonValue* existing = nullptr;
};

// Fails a write whose index is negative or would grow an array past the limit, before
// anything is made: walks the existing nodes along the steps (a missing or replaced
// container counts as empty).
void CheckIndexes(JsonObject& origin, std::span<PathStep> steps, std::string_view path) {
  JsonObject* object = &origin;
  JsonArray* array = nullptr;
  for (PathStep& s : steps) {
    JsonValue* next = nullptr;
    if (s.step.isArray) {
      if (s.step.index < 0) ThrowInvalidPath(path);
      size_t size = array ? array->size() : 0;
      size_t needed = static_cast<size_t>(s.step.index) + 1;
      if (needed > size && needed > kMaxArrayGrowth) {
        throw std::runtime_error("Index " + std::to_string(s.step.index) + " in \"" + std::string(path) +
                                 "\" would grow an array past " + std::to_string(kMaxArrayGrowth) + " elements.");
      }
      if (needed <= size) next = &(*array)[needed - 1];
    } else if (object) {
      next = object->Find(s.step.key);
    }
    s.existing = next;
    object = next ? next->ObjectRaw() : nullptr;
    array = next ? next->ArrayRaw() : nullptr;
  }
}

}  // namespace

// ---- Making, root and parent

Store::Store(std::vector<std::string> parentPaths) : _data(MakeObject()), _parentPaths(std::move(parentPaths)) {
  PATCHABLE_VOID(Store, _parentPaths);
  _doDispatcher.Register(this, SET_DISPATCH_KEY,
                         [this](Store* sender, ObserverCallbackEventArgs& args) { OnSet(sender, args); });
  _doDispatcher.Register(this, UPDATED_DISPATCH_KEY,
                         [this](Store* sender, ObserverCallbackEventArgs& args) { OnUpdated(sender, args); });
}

Store* Store::Root() {
  PATCHABLE_STATIC(Root);
  if (!g_root) {
    g_root = new Store();
    // Each runtime (each test) starts with a fresh tree. The pointer stays set while the
    // root's destructor runs, so the root never looks for a parent of its own.
    engine::Runtime::OnShutdown([] {
      delete g_root;
      g_root = nullptr;
    });
  }
  return g_root;
}

Store* Store::RootIfAny() {
  PATCHABLE_STATIC(RootIfAny);
  return g_root;
}

Store* Store::Parent() const {
  PATCHABLE(Parent);
  if (_parent) return _parent;
  if (this == RootIfAny()) return nullptr;
  return Root();
}

Store* Store::ParentIfAny() const {
  PATCHABLE(ParentIfAny);
  if (_parent) return _parent;
  Store* root = RootIfAny();
  return root == this ? nullptr : root;
}

// ---- Paths

std::optional<Store::Accessor> Store::GetFirstAccessor(std::string_view path, std::string_view* rest) {
  PATCHABLE_STATIC(GetFirstAccessor, path, rest);
  StepView view;
  if (!FirstStep(path, view)) return std::nullopt;
  Accessor step;
  step.IsArray = view.isArray;
  step.Index = view.index;
  step.Key = std::string(view.key);
  step.Fragment = std::string(path.substr(0, view.length));
  if (rest) *rest = path.substr(view.length);
  return step;
}

std::optional<Store::Accessor> Store::GetLastAccessor(std::string_view path, std::string_view* container) {
  PATCHABLE_STATIC(GetLastAccessor, path, container);
  StepView view;
  std::string_view before;
  if (!LastStep(path, view, before)) return std::nullopt;
  Accessor step;
  step.IsArray = view.isArray;
  step.Index = view.index;
  step.Key = std::string(view.key);
  step.Fragment = std::string(path.substr(before.size()));
  if (container) *container = before;
  return step;
}

bool Store::IsLocalPath(std::string_view path) const {
  PATCHABLE(IsLocalPath, path);
  if (!path.empty() && path.front() == ARRAY_ACCESS_OPERATOR) throw std::runtime_error(PATH_ERROR_MESSAGE);
  // A first step that is not an index fails only on an empty path or a leading '.'; the
  // root needs no more than that.
  if (path.empty() || path.front() == MEMBER_ACCESS_OPERATOR) ThrowInvalidPath(path);
  if (this == RootIfAny()) return true;
  StepView first;
  FirstStep(path, first);
  return _data->Contains(first.key);
}

std::string Store::GetPathInParent(std::string_view path) const {
  PATCHABLE(GetPathInParent, path);
  if (!path.empty() && path.front() == ARRAY_ACCESS_OPERATOR) throw std::runtime_error(PATH_ERROR_MESSAGE);
  std::optional<Accessor> first = GetFirstAccessor(path);
  if (!first) ThrowInvalidPath(path);
  for (const std::string& parentPath : _parentPaths) {
    std::optional<Accessor> last = GetLastAccessor(parentPath);
    if (!last || last->IsArray) throw std::runtime_error(PARENT_PATH_ERROR_MESSAGE);
    if (last->Key == first->Key) return parentPath + std::string(path.substr(first->Key.size()));
  }
  return std::string(path);
}

// ---- Reading

namespace {

// A stored value read as T; a number out of T's range cannot be converted and reads as
// the default, like any other value of the wrong kind.
template <class T>
T ReadLeaf(const JsonValue& value) {
  try {
    return JsonUtil::ReadAs<T>(value);
  } catch (const JsonOverflowError&) {
    return T{};
  }
}

}  // namespace

template <class T>
T Store::OriginGet(const JsonValue& origin, std::string_view path) {
  PATCHABLE_STATIC(OriginGet, origin, path);
  // Walks live nodes by pointer: a read copies nothing and touches no reference counts.
  const JsonValue* node = &origin;
  std::string_view rest = path;
  StepView step;
  for (;;) {
    if (!FirstStep(rest, step)) return T{};
    rest.remove_prefix(step.length);
    if (const JsonObject* object = node->ObjectRaw()) {
      if (step.isArray) return T{};
      node = object->Find(step.key);
      if (!node) return T{};
    } else if (const JsonArray* array = node->ArrayRaw()) {
      if (!step.isArray || step.index < 0 || static_cast<size_t>(step.index) >= array->size()) return T{};
      node = &(*array)[static_cast<size_t>(step.index)];
    } else {
      return T{};
    }
    if (rest.empty()) return ReadLeaf<T>(*node);
  }
}

template <class T>
T Store::Get(std::string_view path) const {
  PATCHABLE(Get, path);
  const Store* store = this;
  std::string translated;
  std::string_view current = path;
  while (!store->IsLocalPath(current)) {
    translated = store->GetPathInParent(current);
    current = translated;
    store = store->Parent();
  }
  return OriginGet<T>(store->_data, current);
}

template bool Store::Get<bool>(std::string_view) const;
template int32_t Store::Get<int32_t>(std::string_view) const;
template uint32_t Store::Get<uint32_t>(std::string_view) const;
template int64_t Store::Get<int64_t>(std::string_view) const;
template float Store::Get<float>(std::string_view) const;
template double Store::Get<double>(std::string_view) const;
template std::string Store::Get<std::string>(std::string_view) const;
template std::optional<std::string> Store::Get<std::optional<std::string>>(std::string_view) const;
template JsonObjectPtr Store::Get<JsonObjectPtr>(std::string_view) const;
template JsonArrayPtr Store::Get<JsonArrayPtr>(std::string_view) const;
template JsonValue Store::Get<JsonValue>(std::string_view) const;

// ---- Writing

void Store::Set(std::string_view path, JsonValue value) {
  PATCHABLE_VOID(Set, path, value);
  auto context = MakeObject();
  context->Set(std::string(path), std::move(value));
  Set(std::move(context));
}

void Store::Set(JsonObjectPtr context) {
  PATCHABLE_VOID(Set/1, context);
  Do(SET_DISPATCH_KEY, Context(std::move(context)));
}

void Store::SetLocal(std::string_view path, JsonValue value) {
  PATCHABLE_VOID(SetLocal, path, value);
  auto context = MakeObject();
  context->Set(std::string(path), std::move(value));
  SetLocal(std::move(context));
}

void Store::SetLocal(JsonObjectPtr context) {
  PATCHABLE_VOID(SetLocal/1, context);
  if (context && this != RootIfAny()) {
    for (const auto& [path, value] : *context) {
      // A path that does not start with a key fails inside the write, like any bad path.
      std::optional<Accessor> first = GetFirstAccessor(path);
      if (first && !first->IsArray && !_data->Contains(first->Key)) _data->Set(first->Key, JsonValue());
    }
  }
  Set(std::move(context));
}

void Store::Update(std::string_view path, const JsonObjectPtr& changes) {
  PATCHABLE_VOID(Update, path, changes);
  if (!changes || changes->empty()) return;
  auto context = MakeObject();
  for (const auto& [key, value] : *changes) context->Set(std::string(path) + MEMBER_ACCESS_OPERATOR + key, value);
  Set(std::move(context));
}

void Store::Merge(const JsonObjectPtr& object, std::string_view path) {
  PATCHABLE_VOID(Merge, object, path);
  Set(OriginFlatten(JsonValue(object), path));
}

void Store::Merge(const JsonArrayPtr& array, std::string_view path) {
  PATCHABLE_VOID(Merge/array, array, path);
  if (path.empty()) throw std::runtime_error("Path can not be null or empty in merge with JsonArray.");
  Set(OriginFlatten(JsonValue(array), path));
}

JsonObjectPtr Store::OriginFlatten(const JsonValue& value, std::string_view path) {
  PATCHABLE_STATIC(OriginFlatten, value, path);
  auto context = MakeObject();
  // A work list in place of recursion: received data may nest arbitrarily deep.
  struct Item {
    JsonValue value;
    std::string path;
  };
  std::vector<Item> pending;
  pending.push_back({value, std::string(path)});
  while (!pending.empty()) {
    Item item = std::move(pending.back());
    pending.pop_back();
    if (const JsonObject* object = item.value.ObjectRaw()) {
      for (auto it = object->members().rbegin(); it != object->members().rend(); ++it) {
        pending.push_back({it->second, item.path.empty() ? it->first : item.path + MEMBER_ACCESS_OPERATOR + it->first});
      }
    } else if (const JsonArray* array = item.value.ArrayRaw()) {
      for (size_t i = array->size(); i-- > 0;) {
        pending.push_back({(*array)[i], item.path + ARRAY_ACCESS_OPERATOR + std::to_string(i) + ARRAY_END_OPERATOR});
      }
    } else {
      context->Set(std::move(item.path), std::move(item.value));
    }
  }
  return context;
}

void Store::OnSet(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnSet, sender, args.Context);
  JsonObjectPtr context = args.Context.Object();
  if (!context) return;
  LocalSet(context);
  ParentSet(context);
}

void Store::LocalSet(const JsonObjectPtr& context) {
  PATCHABLE_VOID(LocalSet, context);
  // Decided before anything is written: a write may make a later key local.
  std::vector<size_t> local;
  for (size_t i = 0; i < context->size(); ++i) {
    if (IsLocalPath(context->at(i).first)) local.push_back(i);
  }
  std::vector<std::string> recorded;
  {
    // The keys taken leave the context, also when a later key fails; removed in one pass.
    size_t taken = 0;
    struct TakeOut {
      const JsonObjectPtr& context;
      const std::vector<size_t>& local;
      const size_t& taken;
      ~TakeOut() {
        if (taken == 0) return;
        JsonObject remaining;
        size_t next = 0;
        for (size_t i = 0; i < context->size(); ++i) {
          if (next < taken && local[next] == i) {
            ++next;
            continue;
          }
          remaining.Add(context->at(i).first, context->at(i).second);
        }
        *context = std::move(remaining);
      }
    } takeOut{context, local, taken};
    for (size_t i : local) {
      const auto& [path, value] = context->at(i);
      ++taken;
      OriginForceSet(_data, path, value, recorded);
    }
  }
  Do(UPDATED_DISPATCH_KEY, Context::Of(std::move(recorded)));
}

void Store::OriginForceSet(const JsonObjectPtr& origin, std::string_view path, JsonValue value,
                           std::vector<std::string>& recorded) {
  PATCHABLE_STATIC_VOID(OriginForceSet, origin, path, value, recorded);
  // The steps, outermost first, each with the length of the path up to its end; views
  // into `path`, which outlives this call.
  // Most paths have a few steps: those need no allocation.
  std::array<PathStep, 8> inlineSteps;
  std::vector<PathStep> moreSteps;
  size_t count = 0;
  for (std::string_view rest = path; !rest.empty();) {
    size_t end = rest.size();
    PathStep s{{}, end};
    if (!LastStep(rest, s.step, rest)) ThrowInvalidPath(path);
    if (count == inlineSteps.size()) moreSteps.assign(inlineSteps.begin(), inlineSteps.end());
    if (count < inlineSteps.size()) {
      inlineSteps[count] = s;
    } else {
      moreSteps.push_back(s);
    }
    ++count;
  }
  std::span<PathStep> steps = count <= inlineSteps.size() ? std::span<PathStep>(inlineSteps.data(), count)
                                                          : std::span<PathStep>(moreSteps);
  std::reverse(steps.begin(), steps.end());
  if (steps.empty()) ThrowInvalidPath(path);
  if (steps.front().step.isArray) throw std::runtime_error(PATH_ERROR_MESSAGE);
  CheckIndexes(*origin, steps, path);

  // Each step's slot holds the container the next step needs: an array for an index, an
  // object for a key; anything else there is replaced by a new one and recorded.
  // Until the walk changes something, the nodes the check found are the ones it reaches.
  JsonObject* object = origin.get();
  JsonArray* array = nullptr;
  bool unchanged = true;
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    const StepView& step = steps[i].step;
    const StepView& inner = steps[i + 1].step;
    JsonValue* slot = unchanged && steps[i].existing ? steps[i].existing
                      : step.isArray                 ? &(*array)[static_cast<size_t>(step.index)]
                                                     : &(*object)[step.key];
    if (slot != steps[i].existing) unchanged = false;
    bool fits = inner.isArray ? slot->IsArray() : slot->IsObject();
    if (!fits) {
      *slot = inner.isArray ? JsonValue(MakeArray()) : JsonValue(MakeObject());
      recorded.emplace_back(path.substr(0, steps[i].end));
      unchanged = false;
    }
    object = slot->ObjectRaw();
    array = slot->ArrayRaw();
    if (inner.isArray && array->size() <= static_cast<size_t>(inner.index)) {
      array->resize(static_cast<size_t>(inner.index) + 1);
      unchanged = false;
    }
  }

  const StepView& last = steps.back().step;
  if (last.isArray) {
    JsonValue& element = (*array)[static_cast<size_t>(last.index)];
    if (SameValue(element, value)) return;
    element = std::move(value);
  } else {
    JsonValue* member = unchanged && steps.back().existing ? steps.back().existing : object->Find(last.key);
    if (member) {
      if (SameValue(*member, value)) return;
      *member = std::move(value);
    } else {
      object->Set(std::string(last.key), std::move(value));
    }
  }
  recorded.emplace_back(path);
}

void Store::ParentSet(const JsonObjectPtr& context) {
  PATCHABLE_VOID(ParentSet, context);
  Store* parent = Parent();
  if (!parent) return;
  // Renamed in place, in key order; a new name already present, earlier or later, collides.
  JsonObject renamed;
  for (size_t i = 0; i < context->size(); ++i) {
    const auto& [path, value] = context->at(i);
    std::string inParent = GetPathInParent(path);
    if (inParent != path) {
      size_t other = context->IndexOf(inParent);
      if (renamed.Contains(inParent) || (other != JsonObject::npos && other > i)) {
        throw std::runtime_error("Overset other property.");
      }
    }
    renamed.Add(std::move(inParent), value);
  }
  *context = std::move(renamed);
  parent->Set(context);
}

// ---- Change notification

void Store::OnUpdated(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnUpdated, sender, args.Context);
  const auto* recorded = args.Context.Get<std::vector<std::string>>();
  if (!recorded || recorded->empty()) return;
  auto notify = [this](std::string_view path) {
    // Views of the dispatcher's keys stay valid when an observer registers new keys.
    for (std::string_view key : _updatedDispatcher.KeysWithPrefix(path)) {
      _updatedDispatcher.Dispatch(this, key, Context(Get<JsonValue>(key)));
    }
  };
  if (recorded->size() == 1) {
    notify(recorded->front());
  } else {
    std::vector<std::string_view> kept;
    std::vector<const std::string*> paths;
    paths.reserve(recorded->size());
    for (const std::string& p : *recorded) paths.push_back(&p);
    std::stable_sort(paths.begin(), paths.end(),
                     [](const std::string* a, const std::string* b) { return a->size() < b->size(); });
    // The kept paths never begin with one another, so the only kept path a candidate can
    // begin with is the greatest one not above it.
    std::set<std::string_view> keptSet;
    for (const std::string* p : paths) {
      auto above = keptSet.upper_bound(*p);
      if (above != keptSet.begin() && p->starts_with(*std::prev(above))) continue;
      keptSet.insert(*p);
      kept.push_back(*p);
    }
    for (std::string_view p : kept) notify(p);
  }
}

ObserverPtr Store::Updated(const void* registrant, std::string_view path, ObserverCallback callback,
                           int32_t priority) {
  PATCHABLE(Updated, registrant, path, callback, priority);
  return Updated(registrant, path, std::move(callback), ObserverRoutineCallback(), priority);
}

ObserverPtr Store::UpdatedRoutineCallback(const void* registrant, std::string_view path,
                                          ObserverRoutineCallback callback, int32_t priority) {
  PATCHABLE(UpdatedRoutineCallback, registrant, path, callback, priority);
  return Updated(registrant, path, ObserverCallback(), std::move(callback), priority);
}

ObserverPtr Store::Updated(const void* registrant, std::string_view path, ObserverCallback callback,
                           ObserverRoutineCallback routineCallback, int32_t priority) {
  PATCHABLE(Updated/5, registrant, path, callback, routineCallback, priority);
  Store* store = this;
  std::string current(path);
  while (!store->IsLocalPath(current)) {
    current = store->GetPathInParent(current);
    store = store->Parent();
  }
  auto observer = std::make_shared<Observer>();
  observer->Registrant = registrant;
  observer->Key = current;
  observer->Callback = std::move(callback);
  observer->RoutineCallback = std::move(routineCallback);
  observer->Priority = priority;
  store->_updatedDispatcher.Register(observer);
  store->_updatedDispatcher.Dispatch(store, observer, Context(store->Get<JsonValue>(current)));
  return observer;
}

}  // namespace qemo
