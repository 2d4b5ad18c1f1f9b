/*
 * Turns manifest JSON into a list of entries and answers questions about it by bundle name.
 * Parsing is all or nothing: the first bad entry ends it with a reason, so a parsed manifest has
 * unique, non-empty names and lower-case hashes. The queries by name go through one linear search,
 * and the hash check compares a fresh MD5 with the listed text. Writing uses the same member names
 * that parsing reads, so the output can be parsed again.
 */
#include "engine/resources/manifest.h"

#include <cctype>
#include <exception>
#include <set>

#include "core/json.h"
#include "engine/resources/asset_bundle.h"

namespace qemo::engine {

namespace {

// The member's text, or null (a pointer into the object, not into a copy).
const std::string* TextMember(const JsonObjectPtr& object, std::string_view key) {
  const JsonValue* value = object->Find(key);
  return value ? value->String() : nullptr;
}

// Brings a hash to the one form used for comparing: "AB" followed by 30 digits becomes "ab" and
// the same digits. The length is checked first, and one character outside 0-9, a-f and A-F rejects
// the whole text.
std::optional<std::string> NormalHash(const std::string& text) {
  if (text.size() != 32) return std::nullopt;
  std::string hash;
  // The casts to unsigned char are needed because the character functions are undefined for
  // negative values, which a plain char may hold for non-ASCII bytes.
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    hash += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return hash;
}

// Gives the failure paths one prefix and one return value; a caller that doesn't want the reason
// may pass null.
std::optional<Manifest> Failed(std::string* error, const std::string& reason) {
  if (error) *error = "invalid asset bundle manifest: " + reason;
  return std::nullopt;
}

}  // namespace

std::optional<Manifest> Manifest::Parse(std::string_view text, std::string* error) {
  JsonObjectPtr root;
  try {
    root = ParseJsonObject(text);
  } catch (const std::exception& e) {
    return Failed(error, e.what());
  }
  const JsonArrayPtr bundles = root->Get("bundles").Array();
  if (!bundles) return Failed(error, "no \"bundles\" array");
  std::vector<Entry> entries;
  std::set<std::string, std::less<>> seen;
  for (size_t i = 0; i < bundles->size(); ++i) {
    const std::string where = "bundle " + std::to_string(i);
    const JsonObjectPtr item = (*bundles)[i].Object();
    // Both pointers lead into item, which must stay alive until the texts are copied into the
    // entry.
    const std::string* name = item ? TextMember(item, "name") : nullptr;
    const std::string* hashText = item ? TextMember(item, "hash") : nullptr;
    if (!name || name->empty() || !hashText) return Failed(error, where + " needs \"name\" and \"hash\" texts");
    const std::optional<std::string> hash = NormalHash(*hashText);
    if (!hash) return Failed(error, where + " ('" + *name + "') has a hash that is not 32 hex digits");
    // Names differ by case, so "ui" and "UI" are two bundles. Refusing repeats keeps a lookup by
    // name unambiguous.
    if (!seen.insert(*name).second) return Failed(error, where + " repeats the name '" + *name + "'");
    Entry entry{*name, *hash, {}};
    const JsonValue dependencies = item->Get("dependencies");
    // A null value leaves the entry without dependencies; any other value has to be an array of
    // non-empty texts.
    if (!dependencies.IsNull()) {
      const JsonArrayPtr list = dependencies.Array();
      if (!list) return Failed(error, where + " ('" + *name + "') has \"dependencies\" that are not an array");
      // The names are not looked up here, so an entry may depend on a bundle listed after it.
      for (const JsonValue& dependency : *list) {
        const std::string* dependencyName = dependency.String();
        if (!dependencyName || dependencyName->empty()) {
          return Failed(error, where + " ('" + *name + "') has a dependency that is not a name");
        }
        entry.dependencies.push_back(*dependencyName);
      }
    }
    entries.push_back(std::move(entry));
  }
  return Manifest(std::move(entries));
}

std::optional<Manifest> Manifest::FromBundle(AssetBundle& bundle, std::string* error) {
  std::string reason;
  const std::optional<Bytes> bytes = bundle.ReadAsset(kAssetName, &reason);
  if (!bytes) return Failed(error, reason);
  // The view is only needed during the call: the entries hold their own copies of the texts, so
  // the bytes may go afterwards.
  return Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
}

// The pointer leads into entries_ and is valid only as long as this manifest keeps that list.
const Manifest::Entry* Manifest::Find(std::string_view bundleName) const {
  for (const Entry& entry : entries_) {
    if (entry.name == bundleName) return &entry;
  }
  return nullptr;
}

std::vector<std::string> Manifest::BundleNames() const {
  std::vector<std::string> names;
  for (const Entry& entry : entries_) names.push_back(entry.name);
  return names;
}

bool Manifest::Contains(std::string_view bundleName) const { return Find(bundleName) != nullptr; }

std::vector<std::string> Manifest::Dependencies(std::string_view bundleName) const {
  const Entry* entry = Find(bundleName);
  // A bundle without dependencies gives the same empty list as an unknown one; Contains tells them
  // apart.
  return entry ? entry->dependencies : std::vector<std::string>{};
}

std::optional<std::string> Manifest::Hash(std::string_view bundleName) const {
  const Entry* entry = Find(bundleName);
  if (!entry) return std::nullopt;
  return entry->hash;
}

bool Manifest::Verify(std::string_view bundleName, const Bytes& bytes) const {
  const Entry* entry = Find(bundleName);
  // The hashes are compared as text, case included, which is why parsing lower-cases them.
  return entry && FileUtil::GetMD5Hash(&bytes) == entry->hash;
}

std::string Manifest::ToJson() const {
  auto bundles = MakeArray();
  for (const Entry& entry : entries_) {
    auto dependencies = MakeArray();
    for (const std::string& name : entry.dependencies) dependencies->push_back(name);
    bundles->push_back(MakeObject({{"name", entry.name}, {"hash", entry.hash}, {"dependencies", dependencies}}));
  }
  return WriteJson(MakeObject({{"bundles", bundles}}));
}

}  // namespace qemo::engine
