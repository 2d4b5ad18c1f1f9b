/*
 * Compares, looks up, edits and destroys trees of JSON values without letting deep nesting exhaust
 * the stack. An object keeps its members in a vector that sets their order, and past a small size
 * also a hash table of positions into that vector; lookups go through IndexOf. Additions append
 * the member first and index it second, while a removal rebuilds the table. Destructors of objects
 * and arrays share two thread-local variables that decide whether children die by recursion or
 * through a waiting list.
 */
#include "core/json.h"

#include <cmath>
#include <cstring>

namespace qemo {

namespace {

// Objects up to this size are searched linearly; larger ones keep a hash index.
constexpr size_t kLinearLimit = 8;

uint64_t HashKey(std::string_view key) {
  // FNV-1a: short keys dominate, and it needs no seed.
  uint64_t h = 1469598103934665603ull;
  // Bytes are taken as unsigned: where char is signed, a byte from 0x80 up would otherwise
  // sign-extend and flip the high bits of the hash.
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

const char* JsonKindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::Null: return "null";
    case JsonKind::Bool: return "bool";
    case JsonKind::Int32: return "int32";
    case JsonKind::UInt32: return "uint32";
    case JsonKind::Int64: return "int64";
    case JsonKind::Float: return "float";
    case JsonKind::Double: return "double";
    case JsonKind::String: return "string";
    case JsonKind::Object: return "object";
    case JsonKind::Array: return "array";
  }
  return "unknown";
}

JsonParseError::JsonParseError(const std::string& reason, size_t offset)
    : std::runtime_error("Invalid JSON at offset " + std::to_string(offset) + ": " + reason), offset_(offset) {}

JsonDuplicateKeyError::JsonDuplicateKeyError(std::string_view key)
    : std::invalid_argument("An item with the same key has already been added. Key: " + std::string(key)) {}

double JsonValue::NumberAsDouble() const {
  switch (kind()) {
    case JsonKind::Int32: return *If<int32_t>();
    case JsonKind::UInt32: return *If<uint32_t>();
    // A double holds whole numbers exactly only up to 2^53, so 9007199254740993 comes back as
    // 9007199254740992.
    case JsonKind::Int64: return static_cast<double>(*If<int64_t>());
    case JsonKind::Float: return *If<float>();
    case JsonKind::Double: return *If<double>();
    default: return 0;
  }
}

namespace {

// Deep trees are compared and destroyed without recursion, so nesting depth is never
// limited by the call stack.
struct ComparePair {
  const JsonValue* a;
  const JsonValue* b;
};

// Set only while a ReleaseChildren call on this thread drains its list; it points at that call's
// local vector, and nested destructors append to it.
thread_local std::vector<JsonValue>* g_pendingRelease = nullptr;
// Nodes this many levels deep are released by plain recursion, which is cheapest; below
// that, their children wait in one list.
constexpr int kRecursiveReleaseDepth = 64;
thread_local int g_releaseDepth = 0;

template <class Values>
void ReleaseChildren(Values& values) {
  // An outer call is already draining: hand the children over and return, so the stack does not
  // grow. Moving them out leaves nulls behind, which the dying container then destroys trivially.
  if (g_pendingRelease) {
    for (auto& v : values) {
      if (v.IsContainer()) g_pendingRelease->push_back(std::move(v));
    }
    return;
  }
  std::vector<JsonValue> pending;
  for (auto& v : values) {
    if (v.IsContainer()) pending.push_back(std::move(v));
  }
  if (pending.empty()) return;
  g_pendingRelease = &pending;
  while (!pending.empty()) {
    // Dropping the last owner runs the node's destructor, which queues its own children.
    JsonValue last = std::move(pending.back());
    // The node is moved out and its slot popped before it dies at the end of the iteration,
    // because its destructor may push to this same vector and reallocate it.
    pending.pop_back();
  }
  g_pendingRelease = nullptr;
}

struct MemberValues {
  std::vector<JsonObject::Member>& members;
  struct It {
    std::vector<JsonObject::Member>::iterator i;
    JsonValue& operator*() const { return i->second; }
    It& operator++() {
      ++i;
      return *this;
    }
    bool operator!=(const It& o) const { return i != o.i; }
  };
  It begin() { return {members.begin()}; }
  It end() { return {members.end()}; }
};

}  // namespace

bool operator==(const JsonValue& a, const JsonValue& b) {
  std::vector<ComparePair> stack{{&a, &b}};
  while (!stack.empty()) {
    // Copied, not referenced, since the pop below destroys the entry.
    auto [x, y] = stack.back();
    stack.pop_back();
    if (x->kind() != y->kind()) return false;
    if (const JsonObject* ox = x->ObjectRaw()) {
      const JsonObject* oy = y->ObjectRaw();
      // A shared node equals itself without a walk, even if it holds a NaN; two separate nodes
      // holding NaN differ.
      if (ox == oy) continue;
      if (ox->size() != oy->size()) return false;
      for (size_t i = 0; i < ox->size(); ++i) {
        // Members are compared by position, so {"a":1,"b":2} and {"b":2,"a":1} are unequal.
        if (ox->at(i).first != oy->at(i).first) return false;
        stack.push_back({&ox->at(i).second, &oy->at(i).second});
      }
    } else if (const JsonArray* ax = x->ArrayRaw()) {
      const JsonArray* ay = y->ArrayRaw();
      if (ax == ay) continue;
      if (ax->size() != ay->size()) return false;
      for (size_t i = 0; i < ax->size(); ++i) stack.push_back({&(*ax)[i], &(*ay)[i]});
    } else if (!(x->v_ == y->v_)) {
      return false;
    }
  }
  return true;
}

// Destroys the node's children now, by recursion while the chain of nodes being
// destroyed is short, else through the list of waiting children.
template <class Items, class Values>
void Release(Items& items, Values& values) {
  // In a chain of 100 nested arrays, the first 64 destructors recurse; the 65th sees depth 64 and
  // starts the waiting list for the rest.
  if (!g_pendingRelease && g_releaseDepth < kRecursiveReleaseDepth) {
    ++g_releaseDepth;
    items.clear();
    --g_releaseDepth;
    return;
  }
  ReleaseChildren(values);
}

// The body runs before members_ is destroyed, so nested containers are dealt with while the vector
// is still intact.
JsonObject::~JsonObject() {
  MemberValues values{members_};
  Release(members_, values);
}

JsonArray::~JsonArray() { Release(static_cast<std::vector<JsonValue>&>(*this), *this); }

// Goes through Set, so a repeated key does not throw: a:1, b:2, a:3 gives a:3, b:2.
JsonObject::JsonObject(std::initializer_list<Member> members) {
  for (const auto& m : members) Set(m.first, m.second);
}

namespace {

// Keys mostly differ in their first byte: that test comes before the call to memcmp.
bool SameKey(const std::string& a, std::string_view b) {
  // The empty test guards b[0] and keeps a possibly null data pointer away from memcmp.
  return a.size() == b.size() && (b.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), b.size()) == 0));
}

}  // namespace

size_t JsonObject::IndexOf(std::string_view key) const {
  if (slots_.empty()) {
    for (size_t i = 0; i < members_.size(); ++i) {
      if (SameKey(members_[i].first, key)) return i;
    }
    return npos;
  }
  size_t mask = slots_.size() - 1;
  // Linear probing ends because the table is at most half full, so an empty slot always exists.
  // The mask works as a modulo only for power-of-two sizes.
  for (size_t s = HashKey(key) & mask;; s = (s + 1) & mask) {
    uint32_t slot = slots_[s];
    if (slot == 0) return npos;
    if (SameKey(members_[slot - 1].first, key)) return slot - 1;
  }
}

const JsonValue* JsonObject::Find(std::string_view key) const {
  size_t i = IndexOf(key);
  return i == npos ? nullptr : &members_[i].second;
}

JsonValue* JsonObject::Find(std::string_view key) {
  size_t i = IndexOf(key);
  return i == npos ? nullptr : &members_[i].second;
}

JsonValue JsonObject::Get(std::string_view key) const {
  const JsonValue* v = Find(key);
  return v ? *v : JsonValue();
}

// Expects the member to be in members_ already. The ninth member triggers the first Reindex, which
// makes 32 slots and covers the new member too; the 17th makes it 64.
void JsonObject::IndexInsert(size_t position) {
  if (slots_.empty() && members_.size() <= kLinearLimit) return;
  // Keep the table at most half full.
  if (slots_.empty() || members_.size() * 2 > slots_.size()) {
    Reindex();
    return;
  }
  size_t mask = slots_.size() - 1;
  size_t s = HashKey(members_[position].first) & mask;
  while (slots_[s] != 0) s = (s + 1) & mask;
  slots_[s] = static_cast<uint32_t>(position + 1);
}

namespace {

// At most half full.
size_t IndexCapacity(size_t members) {
  size_t capacity = 16;
  while (capacity < members * 2) capacity *= 2;
  return capacity;
}

}  // namespace

void JsonObject::ReserveIndex(size_t members) {
  // Only for an object with no members: existing ones would be missing from the fresh table, and
  // lookups would not find them.
  if (members > kLinearLimit && slots_.empty() && members_.empty()) slots_.assign(IndexCapacity(members), 0);
}

void JsonObject::Reindex() {
  slots_.clear();
  if (members_.size() <= kLinearLimit) return;
  size_t capacity = IndexCapacity(members_.size());
  slots_.assign(capacity, 0);
  size_t mask = capacity - 1;
  for (size_t i = 0; i < members_.size(); ++i) {
    size_t s = HashKey(members_[i].first) & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<uint32_t>(i + 1);
  }
}

void JsonObject::Add(std::string key, JsonValue value) {
  // Checked before the key is moved from, and before anything changes.
  if (IndexOf(key) != npos) throw JsonDuplicateKeyError(key);
  members_.emplace_back(std::move(key), std::move(value));
  IndexInsert(members_.size() - 1);
}

void JsonObject::Set(std::string key, JsonValue value) {
  size_t i = IndexOf(key);
  if (i != npos) {
    members_[i].second = std::move(value);
    return;
  }
  members_.emplace_back(std::move(key), std::move(value));
  IndexInsert(members_.size() - 1);
}

// The reference points into the member vector, so a later addition or removal can invalidate it.
JsonValue& JsonObject::operator[](std::string_view key) {
  size_t i = IndexOf(key);
  if (i != npos) return members_[i].second;
  members_.emplace_back(std::string(key), JsonValue());
  IndexInsert(members_.size() - 1);
  return members_.back().second;
}

bool JsonObject::Remove(std::string_view key) {
  size_t i = IndexOf(key);
  if (i == npos) return false;
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
  // Erasing shifts every later member down by one, so the stored positions are stale. At eight
  // members or fewer this drops the table and returns to linear search.
  Reindex();
  return true;
}

void JsonObject::Clear() {
  members_.clear();
  // Must go along with the members, or lookups would follow positions that no longer exist.
  slots_.clear();
}

}  // namespace qemo
