/*
 * Connects slots with replacement bodies through text keys in one process-wide registry. A slot
 * registers when constructed and picks up a body already installed; installing or removing a body
 * updates the slots registered under its key, so either side may come first. One mutex guards the
 * tables, while the slots' body pointers are atomics set with release stores.
 */
#include "core/patch_slot.h"

#include <map>
#include <memory>
#include <mutex>

namespace qemo {

namespace {

struct Registry {
  std::mutex mutex;
  // Bare pointers that nothing here takes out again, so a registered slot must outlive later
  // installs and removals. Slots sharing a key are switched together.
  std::map<std::string, std::vector<PatchSlot*>, std::less<>> slots;
  std::map<std::string, std::shared_ptr<const PatchBody>, std::less<>> installed;
  // Bodies once installed stay alive: another thread may be running one while it is replaced.
  std::vector<std::shared_ptr<const PatchBody>> retired;
};

Registry& TheRegistry() {
  // Never destroyed: a socket thread may still run a slotted function while the statics
  // are torn down at the program's exit.
  static Registry& registry = *new Registry;
  return registry;
}

}  // namespace

PatchSlot::PatchSlot(std::string key) : key_(std::move(key)) { PatchSlots::Register(this); }

// "std::map<std::string, qemo::Label *>" becomes "map<string, Label*>": the space before the star
// goes first, then the qualifiers.
std::string PatchTypeName(std::string_view rawName) {
  // clang writes "(anonymous namespace)::Label *" where g++ writes "{anonymous}::Label*";
  // keys take g++'s form.
  std::string spelled(rawName);
  // Must come before the qualifiers are dropped: the space inside this name counts as a word
  // boundary, and "(anonymous namespace)::Label" would end up as "(anonymous Label".
  for (auto pos = spelled.find("(anonymous namespace)"); pos != std::string::npos;
       pos = spelled.find("(anonymous namespace)", pos)) {
    spelled.replace(pos, 21, "{anonymous}");
  }
  for (auto pos = spelled.find_first_of("*&"); pos != std::string::npos; pos = spelled.find_first_of("*&", pos + 1)) {
    // Stepping pos back keeps it on the moved sign, so the search goes on right after it.
    if (pos > 0 && spelled[pos - 1] == ' ') spelled.erase(--pos, 1);
  }
  const std::string_view raw = spelled;
  std::string out;
  // Drops every "name::" qualifier, also inside template arguments.
  std::string_view::size_type start = 0;
  // Runs one past the last character so that the final word is flushed too.
  for (std::string_view::size_type i = 0; i <= raw.size(); ++i) {
    bool boundary = i == raw.size() || raw[i] == '<' || raw[i] == '>' || raw[i] == ',' || raw[i] == ' ' ||
                    raw[i] == '*' || raw[i] == '&';
    if (!boundary) continue;
    std::string_view word = raw.substr(start, i - start);
    auto colons = word.rfind("::");
    if (colons != std::string_view::npos) word = word.substr(colons + 2);
    out += word;
    if (i < raw.size()) out += raw[i];
    start = i + 1;
  }
  // std::string reads as "basic_string<char>" once its namespaces are gone.
  for (auto pos = out.find("basic_string<char>"); pos != std::string::npos; pos = out.find("basic_string<char>")) {
    out.replace(pos, 18, "string");
  }
  return out;
}

std::string PatchKey(std::string_view cls, std::string_view method, const std::string& templateSuffix) {
  std::string key;
  key.reserve(cls.size() + method.size() + templateSuffix.size() + 1);
  key.append(cls).append(".").append(method).append(templateSuffix);
  return key;
}

void PatchSlots::Register(PatchSlot* slot) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.slots[slot->key_].push_back(slot);
  // Done under the same lock as the registration, so an Install on another thread cannot slip in
  // between and miss this slot.
  auto it = r.installed.find(slot->key_);
  if (it != r.installed.end()) slot->body_.store(it->second.get(), std::memory_order_release);
}

void PatchSlots::Install(const std::string& key, PatchBody body) {
  Registry& r = TheRegistry();
  auto shared = std::make_shared<const PatchBody>(std::move(body));
  std::lock_guard lock(r.mutex);
  auto& current = r.installed[key];
  if (current) r.retired.push_back(current);
  current = shared;
  auto it = r.slots.find(key);
  // With no slot yet, the body waits in `installed` until Register finds it.
  if (it == r.slots.end()) return;
  for (PatchSlot* slot : it->second) slot->body_.store(shared.get(), std::memory_order_release);
}

bool PatchSlots::Remove(const std::string& key) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto found = r.installed.find(key);
  if (found == r.installed.end()) return false;
  // Retired before the erase, which could otherwise destroy the body while a thread is running it.
  r.retired.push_back(found->second);
  r.installed.erase(found);
  auto it = r.slots.find(key);
  if (it != r.slots.end()) {
    for (PatchSlot* slot : it->second) slot->body_.store(nullptr, std::memory_order_release);
  }
  return true;
}

void PatchSlots::RemoveAll() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  for (auto& [key, body] : r.installed) r.retired.push_back(body);
  r.installed.clear();
  for (auto& [key, list] : r.slots) {
    for (PatchSlot* slot : list) slot->body_.store(nullptr, std::memory_order_release);
  }
}

bool PatchSlots::IsInstalled(const std::string& key) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // True also for a body whose key has no slot yet.
  return r.installed.count(key) != 0;
}

// Lists the keys of registered slots, sorted and without repeats, whether or not a body is
// installed. A key that was only installed is absent.
std::vector<std::string> PatchSlots::KnownKeys() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> keys;
  for (const auto& [key, list] : r.slots) keys.push_back(key);
  return keys;
}

}  // namespace qemo
