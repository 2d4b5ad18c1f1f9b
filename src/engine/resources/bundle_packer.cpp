/*
 * Turns source folders into bundle files plus one manifest bundle. Pack finds the folders, has
 * ReadSource build each bundle in memory, indexes the results by name, works out hashes and full
 * dependency lists, and only then writes. Helpers report problems by throwing, and Pack turns the
 * exception into false and an error text. Since reading and dependency checks come before the
 * first write, a bad source leaves the output untouched.
 */
#include "engine/resources/bundle_packer.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/file_util.h"
#include "core/json.h"
#include "engine/resources/asset_bundle.h"
#include "engine/resources/bundle_writer.h"
#include "engine/resources/manifest.h"

namespace qemo::engine {

namespace fs = std::filesystem;

namespace {

// The member's text, or null (a pointer into the object, not into a copy).
const std::string* TextMember(const JsonObjectPtr& object, std::string_view key) {
  const JsonValue* value = object->Find(key);
  return value ? value->String() : nullptr;
}

// One bundle held in memory between reading and writing: its direct dependencies as listed and the
// finished archive bytes.
struct Source {
  std::string name;
  std::vector<std::string> dependencies;
  Bytes bytes;
};

// Accepts a null object, so an asset entry that is no JSON object ends in the same "needs a ..."
// error as a missing or empty member.
std::string Text(const JsonObjectPtr& object, std::string_view key, const std::string& where) {
  const std::string* text = object ? TextMember(object, key) : nullptr;
  if (!text || text->empty()) throw std::runtime_error(where + " needs a \"" + std::string(key) + "\" text");
  return *text;
}

Source ReadSource(const fs::path& folder) {
  const std::string where = (folder / AssetBundle::kIndexPath).string();
  const std::optional<std::string> text = FileUtil::ReadString(where);
  if (!text) throw std::runtime_error(where + " cannot be read");
  JsonObjectPtr index;
  try {
    index = ParseJsonObject(*text);
  } catch (const std::exception& e) {
    throw std::runtime_error(where + ": " + e.what());
  }
  Source source;
  // Text throws for a null index, so index can be dereferenced freely from here on.
  source.name = Text(index, "name", where);
  if (!IsSafeBundlePath(source.name)) throw std::runtime_error(where + ": unsafe bundle name '" + source.name + "'");
  BundleWriter writer(source.name);
  const JsonArrayPtr assets = index->Get("assets").Array();
  if (!assets) throw std::runtime_error(where + " needs an \"assets\" array");
  for (const JsonValue& item : *assets) {
    const JsonObjectPtr asset = item.Object();
    const std::string name = Text(asset, "name", where + " asset");
    const std::string kindName = Text(asset, "kind", where + " asset '" + name + "'");
    const std::string path = Text(asset, "path", where + " asset '" + name + "'");
    const std::optional<AssetKind> kind = ParseAssetKind(kindName);
    if (!kind) throw std::runtime_error(where + " asset '" + name + "' has the unknown kind '" + kindName + "'");
    // The path is used twice, to read below the source folder and as the entry name inside the
    // archive, so it is checked before either.
    if (!IsSafeBundlePath(path))
      throw std::runtime_error(where + " asset '" + name + "' has the unsafe path '" + path + "'");
    std::optional<Bytes> content = FileUtil::ReadBytes((folder / path).string());
    if (!content) throw std::runtime_error(where + " asset '" + name + "': no file '" + path + "'");
    writer.AddAsset(name, *kind, path, std::move(*content));
  }
  const JsonValue dependencies = index->Get("dependencies");
  // Dependencies are optional: a null value means none, while another value that is not an array
  // is an error.
  if (!dependencies.IsNull()) {
    const JsonArrayPtr list = dependencies.Array();
    if (!list) throw std::runtime_error(where + ": \"dependencies\" is not an array");
    for (const JsonValue& dependency : *list) {
      const std::string* name = dependency.String();
      if (!name || name->empty()) throw std::runtime_error(where + ": a dependency is not a name");
      source.dependencies.push_back(*name);
    }
  }
  source.bytes = writer.Write();
  return source;
}

// Direct dependencies first, in the listed order, then the indirect ones breadth first.
std::vector<std::string> AllDependencies(const Source& source, const std::map<std::string, const Source*>& byName) {
  std::vector<std::string> all;
  // Starting with the bundle's own name keeps it out of its own list and lets dependency cycles
  // end.
  std::set<std::string> seen{source.name};
  std::vector<std::string> queue = source.dependencies;
  // The queue grows while it is walked. If a lists b and c, b lists d, and c lists d and a, the
  // queue becomes b, c, d, d, a and the result is b, c, d.
  for (size_t i = 0; i < queue.size(); ++i) {
    // This is a copy because the push_back below can reallocate the queue and would leave a
    // reference dangling.
    const std::string name = queue[i];
    if (!seen.insert(name).second) continue;
    auto it = byName.find(name);
    if (it == byName.end()) {
      throw std::runtime_error("bundle '" + source.name + "' depends on the unknown bundle '" + name + "'");
    }
    all.push_back(name);
    for (const std::string& next : it->second->dependencies) queue.push_back(next);
  }
  return all;
}

}  // namespace

bool BundlePacker::Pack(const std::string& inputRoot, const std::string& outputRoot, const std::string& platform,
                        std::string* error) {
  try {
    if (!IsSafeBundlePath(platform) || platform.find('/') != std::string::npos) {
      throw std::runtime_error("unsafe platform name '" + platform + "'");
    }
    std::vector<fs::path> folders;
    // The recursive iterator yields only what is below the root, so the root itself is tested
    // separately.
    if (fs::is_regular_file(fs::path(inputRoot) / AssetBundle::kIndexPath)) folders.push_back(inputRoot);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(inputRoot)) {
      if (entry.is_directory() && fs::is_regular_file(entry.path() / AssetBundle::kIndexPath)) {
        folders.push_back(entry.path());
      }
    }
    // Directory iteration has no fixed order; sorting gives the manifest the same entry order on
    // each run over the same folders.
    std::sort(folders.begin(), folders.end());

    std::vector<Source> sources;
    for (const fs::path& folder : folders) sources.push_back(ReadSource(folder));
    // The map points into sources, so that vector must not grow or be reordered from here on.
    std::map<std::string, const Source*> byName;
    for (const Source& source : sources) {
      // The manifest bundle is written to target/platform and would overwrite a bundle of that
      // name.
      if (source.name == platform) throw std::runtime_error("bundle '" + source.name + "' has the manifest's name");
      if (!byName.emplace(source.name, &source).second) {
        throw std::runtime_error("two folders make the bundle '" + source.name + "'");
      }
    }

    const fs::path target = fs::path(outputRoot) / platform;
    std::vector<Manifest::Entry> entries;
    for (const Source& source : sources) {
      // The hash is taken over the same bytes that are written below. An unknown dependency throws
      // here, before any file exists.
      entries.push_back(
          {source.name, FileUtil::GetMD5Hash(&source.bytes).value_or(""), AllDependencies(source, byName)});
    }
    for (const Source& source : sources) FileUtil::WriteBytes((target / source.name).string(), source.bytes);

    const std::string manifest = Manifest(std::move(entries)).ToJson();
    BundleWriter writer(platform);
    writer.AddAsset(Manifest::kAssetName, AssetKind::Text, Manifest::kFileName,
                    Bytes(manifest.begin(), manifest.end()));
    // The manifest goes last, so it is written only after each bundle it lists has been stored.
    FileUtil::WriteBytes((target / platform).string(), writer.Write());
    return true;
  } catch (const std::exception& e) {
    if (error) *error = std::string("cannot pack bundles: ") + e.what();
    return false;
  }
}

}  // namespace qemo::engine
