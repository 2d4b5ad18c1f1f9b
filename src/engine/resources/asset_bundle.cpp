/*
 * Turns the bytes of a zip archive into a list of named assets and reads their contents on demand.
 * Both loaders end in Open, which opens the archive, parses its index and checks each listed
 * asset; a failure at any step drops the half-built bundle and passes a reason up through the
 * error pointers. The archive stays open over data_ until Unload or the destructor discards it,
 * and ReadEntry unpacks an entry anew at each call. LoadAssetAsync defers the same read to a frame
 * hook.
 */
#include "engine/resources/asset_bundle.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <set>
#include <utility>

#include "core/json.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

// The member's text, or null (a pointer into the object, not into a copy).
const std::string* TextMember(const JsonObjectPtr& object, std::string_view key) {
  const JsonValue* value = object->Find(key);
  return value ? value->String() : nullptr;
}

// Indexed by the numeric value of AssetKind, so order and count must follow the enum: Atlas is
// value 4 and finds "atlas" here.
constexpr std::array<const char*, 7> kKindNames = {"template", "scene", "text", "bytes", "atlas", "texture", "font"};

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::optional<AssetKind> ParseAssetKind(std::string_view name) {
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    if (name == kKindNames[i]) return static_cast<AssetKind>(i);
  }
  return std::nullopt;
}

// A value outside the table makes at() throw std::out_of_range.
const char* AssetKindName(AssetKind kind) { return kKindNames.at(static_cast<size_t>(kind)); }

bool IsSafeBundlePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (true) {
    const size_t end = path.find('/', start);
    const std::string_view part = path.substr(start, end == std::string_view::npos ? path.size() - start : end - start);
    // A doubled or trailing slash shows up as an empty part: "a/" gives "a" and then "", because
    // start has moved to the end of the path.
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

void AssetBundleRequest::Finish(std::optional<Bytes> result, std::string error) {
  result_ = std::move(result);
  error_ = std::move(error);
  done_ = true;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromBytes(Bytes bytes, std::string* error) {
  // The private constructor rules out std::make_shared, but the bundle must still be owned by a
  // shared_ptr for shared_from_this in LoadAssetAsync to work.
  std::shared_ptr<AssetBundle> bundle(new AssetBundle());
  std::string reason;
  if (!bundle->Open(std::move(bytes), &reason)) {
    SetError(error, "cannot load asset bundle: " + reason);
    return nullptr;
  }
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    SetError(error, "cannot load asset bundle '" + path + "': " + ec.message());
    return nullptr;
  }
  // Checked on the file's size, so an oversized file is refused before it is read into memory;
  // OpenArchive repeats the limit for bytes handed in directly.
  if (size > kMaxBundleSize) {
    SetError(error,
             "cannot load asset bundle '" + path + "': the file is too large (" + std::to_string(size) + " bytes)");
    return nullptr;
  }
  std::optional<Bytes> bytes;
  try {
    bytes = FileUtil::ReadBytes(path);
  } catch (const std::exception& e) {
    SetError(error, "cannot load asset bundle '" + path + "': " + e.what());
    return nullptr;
  }
  if (!bytes) {
    SetError(error, "cannot load asset bundle '" + path + "': no such file");
    return nullptr;
  }
  std::string reason;
  auto bundle = LoadFromBytes(std::move(*bytes), &reason);
  // The reason already begins with "cannot load asset bundle", so just the path is added.
  if (!bundle) SetError(error, reason + " (from '" + path + "')");
  return bundle;
}

AssetBundle::~AssetBundle() {
  // Null after Unload or a failed open. The body runs before the members are destroyed, so data_
  // still exists while libzip lets go of it.
  if (archive_) zip_discard(archive_);
}

bool AssetBundle::Open(Bytes bytes, std::string* error) {
  if (!OpenArchive(std::move(bytes), error)) return false;
  const JsonObjectPtr index = ReadIndex(error);
  if (!index) return false;
  const std::string* name = TextMember(index, "name");
  if (!name || name->empty()) {
    SetError(error, "the index has no \"name\"");
    return false;
  }
  // Set before the assets are read, so that their error messages can name the bundle.
  name_ = *name;
  const JsonArrayPtr assets = index->Get("assets").Array();
  if (!assets) {
    SetError(error, "the index of '" + name_ + "' has no \"assets\" array");
    return false;
  }
  std::set<std::string, std::less<>> seen;
  for (size_t i = 0; i < assets->size(); ++i) {
    if (!ReadAsset((*assets)[i], "asset " + std::to_string(i) + " of '" + name_ + "'", seen, error)) return false;
  }
  return true;
}

bool AssetBundle::OpenArchive(Bytes bytes, std::string* error) {
  if (bytes.size() > kMaxBundleSize) {
    SetError(error, "the archive is too large (" + std::to_string(bytes.size()) + " bytes)");
    return false;
  }
  // libzip opens zero bytes as an archive without entries.
  if (bytes.empty()) {
    SetError(error, "not a zip archive (no bytes)");
    return false;
  }
  data_ = std::move(bytes);
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The 0 tells libzip not to free the buffer, which it reads in place. data_ stays the owner and
  // must not be changed while the archive is open, which is why the bytes are moved there first.
  zip_source_t* source = zip_source_buffer_create(data_.data(), data_.size(), 0, &zerr);
  if (source) {
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &zerr);
    // libzip takes over the source only when the open succeeds; after a failure it is still ours
    // to free.
    if (!archive_) zip_source_free(source);
  }
  if (!archive_) SetError(error, std::string("not a zip archive (") + zip_error_strerror(&zerr) + ")");
  zip_error_fini(&zerr);
  return archive_ != nullptr;
}

JsonObjectPtr AssetBundle::ReadIndex(std::string* error) {
  if (zip_name_locate(archive_, kIndexPath, 0) < 0) {
    SetError(error, std::string("no index '") + kIndexPath + "'");
    return nullptr;
  }
  std::string reason;
  const std::optional<Bytes> indexBytes = ReadEntry(kIndexPath, &reason);
  if (!indexBytes) {
    SetError(error, reason);
    return nullptr;
  }
  try {
    return ParseJsonObject(std::string_view(reinterpret_cast<const char*>(indexBytes->data()), indexBytes->size()));
  } catch (const std::exception& e) {
    SetError(error, std::string("the index is not a JSON object: ") + e.what());
    return nullptr;
  }
}

// Checks one index entry and records it without reading the file's contents. The entry joins
// assets_ only after every check has passed, and one bad entry fails the whole bundle.
bool AssetBundle::ReadAsset(const JsonValue& item, const std::string& where, std::set<std::string, std::less<>>& seen,
                            std::string* error) {
  // An item that is not an object leaves all three texts null, so it gets the same error as one
  // with a missing member.
  const JsonObjectPtr entry = item.Object();
  const std::string* assetName = entry ? TextMember(entry, "name") : nullptr;
  const std::string* kindName = entry ? TextMember(entry, "kind") : nullptr;
  const std::string* path = entry ? TextMember(entry, "path") : nullptr;
  if (!assetName || assetName->empty() || !kindName || !path) {
    SetError(error, where + " needs \"name\", \"kind\" and \"path\" texts");
    return false;
  }
  const std::optional<AssetKind> kind = ParseAssetKind(*kindName);
  if (!kind) {
    SetError(error, where + " has the unknown kind '" + *kindName + "'");
    return false;
  }
  if (!IsSafeBundlePath(*path)) {
    SetError(error, where + " has the unsafe path '" + *path + "'");
    return false;
  }
  // Names are the lookup key, and Find returns the first match, so a second asset of the same name
  // could not be reached.
  if (!seen.insert(*assetName).second) {
    SetError(error, where + " repeats the name '" + *assetName + "'");
    return false;
  }
  const zip_int64_t at = zip_name_locate(archive_, path->c_str(), 0);
  zip_stat_t stat;
  if (at < 0 || zip_stat_index(archive_, static_cast<zip_uint64_t>(at), 0, &stat) != 0) {
    SetError(error, where + " names the missing file '" + *path + "'");
    return false;
  }
  // The size field means something only when its valid flag is set; an unknown size is refused
  // like one that is too large.
  if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxEntrySize) {
    SetError(error, where + ": the file '" + *path + "' is too large");
    return false;
  }
  assets_.push_back({*assetName, *kind, *path});
  return true;
}

std::optional<Bytes> AssetBundle::ReadEntry(const std::string& path, std::string* error) {
  const zip_int64_t at = zip_name_locate(archive_, path.c_str(), 0);
  zip_stat_t stat;
  if (at < 0 || zip_stat_index(archive_, static_cast<zip_uint64_t>(at), 0, &stat) != 0) {
    SetError(error, "no file '" + path + "' in the archive");
    return std::nullopt;
  }
  // Refused before reading: the stated size is all a zip bomb shows up front.
  if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxEntrySize) {
    SetError(error, "the file '" + path + "' is too large");
    return std::nullopt;
  }
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(at), 0);
  if (!file) {
    SetError(error, "cannot open '" + path + "': " + zip_strerror(archive_));
    return std::nullopt;
  }
  // Grown as data arrives, so a size claimed by a short entry costs no memory.
  const size_t size = static_cast<size_t>(stat.size);
  Bytes bytes;
  bool ok = true;
  while (bytes.size() < size) {
    const size_t filled = bytes.size();
    // Grows by at most 1 MiB a round: an entry of 2.5 MiB goes to 1, 2 and then 2.5 MiB when each
    // read fills its chunk.
    bytes.resize(filled + std::min<size_t>(size - filled, size_t{1} << 20));
    const zip_int64_t n = zip_fread(file, bytes.data() + filled, bytes.size() - filled);
    // Zero here means the data ended before the stated size; a negative count is a read error.
    if (n <= 0) {
      ok = false;
      break;
    }
    // A read may deliver less than asked, so the buffer is cut back to the real bytes, from which
    // the next round continues.
    bytes.resize(filled + static_cast<size_t>(n));
  }
  // A file longer than it claims, or a failed checksum, shows on the read past the end.
  uint8_t extra = 0;
  if (ok && zip_fread(file, &extra, 1) != 0) ok = false;
  // Copied before zip_fclose, which frees the file that the error text belongs to.
  std::string reason = ok ? "" : zip_file_strerror(file);
  zip_fclose(file);
  if (!ok) {
    SetError(error, "cannot read '" + path + "': " + (reason.empty() ? "size mismatch" : reason));
    return std::nullopt;
  }
  return bytes;
}

bool AssetBundle::Contains(std::string_view assetName) const { return Find(assetName) != nullptr; }

const AssetInfo* AssetBundle::Find(std::string_view assetName) const {
  for (const AssetInfo& info : assets_) {
    if (info.name == assetName) return &info;
  }
  return nullptr;
}

std::vector<std::string> AssetBundle::AllAssetNames() const {
  std::vector<std::string> names;
  for (const AssetInfo& info : assets_) names.push_back(info.name);
  return names;
}

std::vector<std::string> AssetBundle::SceneNames() const {
  std::vector<std::string> names;
  for (const AssetInfo& info : assets_) {
    if (info.kind == AssetKind::Scene) names.push_back(info.name);
  }
  return names;
}

std::optional<Bytes> AssetBundle::ReadAsset(std::string_view assetName, std::string* error) {
  // Must come before the lookup: Unload keeps assets_, so Find would still succeed and ReadEntry
  // would work on a null archive.
  if (unloaded_) {
    SetError(error, "asset bundle '" + name_ + "' is unloaded");
    return std::nullopt;
  }
  const AssetInfo* info = Find(assetName);
  if (!info) {
    SetError(error, "no asset '" + std::string(assetName) + "' in bundle '" + name_ + "'");
    return std::nullopt;
  }
  std::string reason;
  std::optional<Bytes> bytes = ReadEntry(info->path, &reason);
  if (!bytes) SetError(error, "asset '" + info->name + "' of bundle '" + name_ + "': " + reason);
  return bytes;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view assetName, AssetKind kind) {
  auto request = std::make_shared<AssetBundleRequest>();
  Runtime* runtime = Runtime::Current();
  if (!runtime) {
    request->Finish(std::nullopt, "no runtime to load asset '" + std::string(assetName) + "' in");
    return request;
  }
  // The hook has to remove itself, but its id is known only once AddFrameHook has returned, so
  // both sides share this int. The hook also holds the bundle and the request through shared
  // pointers, and copies the name because the caller's view may not last until the hook runs.
  auto hookId = std::make_shared<int>(0);
  *hookId = runtime->AddFrameHook(
      FrameHook::PreUpdate, [self = shared_from_this(), request, name = std::string(assetName), kind, hookId] {
        if (Runtime* current = Runtime::Current()) current->RemoveFrameHook(*hookId);
        if (request->Done()) return;
        const AssetInfo* info = self->Find(name);
        // Only a kind mismatch is settled here; an unloaded bundle or unknown name falls through
        // to ReadAsset, which supplies the error.
        if (!self->unloaded_ && info && info->kind != kind) {
          request->Finish(std::nullopt, "asset '" + name + "' of bundle '" + self->name_ + "' is a " +
                                            AssetKindName(info->kind) + ", not a " + AssetKindName(kind));
          return;
        }
        std::string error;
        std::optional<Bytes> bytes = self->ReadAsset(name, &error);
        request->Finish(std::move(bytes), std::move(error));
      });
  return request;
}

void AssetBundle::Unload() {
  if (unloaded_) return;
  // Set before the callbacks run, so that one calling Unload again returns at once and one trying
  // to read gets an error.
  unloaded_ = true;
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
  // Swapping with an empty temporary gives the memory back, which clear() need not do. It has to
  // follow zip_discard, as libzip reads from this buffer.
  Bytes().swap(data_);
  // Moved to a local list so that a callback adding another one cannot invalidate the loop.
  std::vector<std::function<void()>> callbacks = std::move(onUnload_);
  onUnload_.clear();
  for (auto& callback : callbacks) {
    Log::Guarded("unload of asset bundle '" + name_ + "'", callback);
  }
}

void AssetBundle::OnUnload(std::function<void()> callback) {
  // An empty function is dropped, as calling it would throw.
  if (callback) onUnload_.push_back(std::move(callback));
}

}  // namespace qemo::engine
