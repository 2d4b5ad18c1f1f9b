/*
 * Puts small values into the engine's preferences and larger ones into files whose names are
 * derived from their keys. JSON and string calls meet in ReadText and WriteText, which send a
 * credential key to protected storage and other keys to a plain file. Downloads build on the same
 * files: GetWww looks a URL up as a key, fetches either the saved file or the network through one
 * polling routine, and GetWwwTexture adds decoding and a memory group on top. Request does the
 * same for server answers, with route and message as the key. The folder and the memory groups sit
 * in one lazily filled state that is reset when the runtime shuts down.
 */
#include "services/cache.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "core/json_util.h"
#include "engine/platform/folders.h"
#include "engine/platform/preferences.h"
#include "engine/platform/protected_storage.h"
#include "engine/resources/image_codec.h"
#include "engine/runtime/application.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine.h"
#include "engine/runtime/runtime.h"
#include "store/loom.h"
#include "store/store.h"

// The header undefines this name at its end, so it has to be set again here, ahead of the
// PATCHABLE_ lines.
#define PATCH_CLASS Cache

namespace qemo {

namespace {

namespace fs = std::filesystem;

constexpr int kJpegQuality = 75;

// Keys whose values are credentials: kept in protected storage, never in a plain file
// and never in a log line.
constexpr std::string_view kCredentialKeys[] = {"Tokens"};

// An exact, case-sensitive match: "Tokens" is a credential, "tokens" is an ordinary key.
bool IsCredential(std::string_view key) {
  return std::find(std::begin(kCredentialKeys), std::end(kCredentialKeys), key) != std::end(kCredentialKeys);
}

// Memory groups are nested maps: group name, then result key, then a value of whatever type the
// caller put in. There is no lock, which is why the callers have to stay on the main thread.
struct CacheState {
  bool initialised = false;
  std::string folder;
  std::unordered_map<std::string, std::unordered_map<std::string, std::any>> memories;
};

// Read on first use and forgotten when the runtime ends, so the next run (or test) sees
// the cache folder of its own.
CacheState& State() {
  static CacheState state;
  if (!state.initialised) {
    state.initialised = true;
    state.folder = engine::Folders::CacheFolder();
    // The hook enters State() again while initialised is still true, so it gets the existing
    // object back and overwrites it. That clears the flag, and the next call reads the folder anew
    // and registers the hook again.
    engine::Runtime::OnShutdown([] { State() = CacheState(); });
  }
  return state;
}

// The suffix keeps a key's picture apart from its text or bytes, so one key can own both files.
// Whatever deletes or looks up a key has to consider both paths.
std::string ImagePath(const std::string& key) { return Cache::GetCachePath(key) + ".jpg"; }

// The error_code overload keeps a missing or inaccessible path from throwing: it simply counts as
// absent. A folder of that name is absent too, as it is not a regular file.
bool FileExists(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// Removing a file that is already gone is no error for std::filesystem, so a warning means that a
// deletion really failed.
void RemoveFile(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
  if (error) engine::Log::Warning("Cache: cannot delete " + path + ": " + error.message());
}

// Turns a thrown read failure into nothing plus a warning. The log line names the hashed path, not
// the key.
std::optional<std::string> ReadPlainText(const std::string& key) {
  const std::string path = Cache::GetCachePath(key);
  try {
    return FileUtil::ReadString(path);
  } catch (const std::exception& failure) {
    engine::Log::Warning("Cache: cannot read " + path + ": " + failure.what());
    return std::nullopt;
  }
}

// A failed write is logged and goes no further: callers such as SetJsonObject and SaveString
// return normally and cannot tell.
void WritePlainText(const std::string& key, const std::string& text) {
  const std::string path = Cache::GetCachePath(key);
  try {
    FileUtil::WriteString(path, text);
  } catch (const std::exception& failure) {
    engine::Log::Error("Cache: cannot write " + path + ": " + failure.what());
  }
}

// A credential's text from protected storage. An older client kept it as a plain file:
// that one is read once, moved into protected storage and deleted.
std::optional<std::string> ReadCredential(const std::string& key) {
  // The protected copy wins. The plain file is looked at only when there is none, so a stale old
  // file cannot replace a newer value.
  if (auto value = engine::ProtectedStorage::Get(key)) return value;
  auto plain = ReadPlainText(key);
  if (!plain) return std::nullopt;
  // Without a protected copy the plain file stays, or the credential would be lost.
  if (engine::ProtectedStorage::Put(key, *plain)) {
    RemoveFile(Cache::GetCachePath(key));
    engine::Log::Info("Cache: moved " + key + " into protected storage");
  }
  // The text is returned even if the move failed; the next read then finds the plain file again
  // and repeats the attempt.
  return plain;
}

// A failed store does not fall back to a plain file: the new value is dropped and logged by key
// alone, without its text.
void WriteCredential(const std::string& key, const std::string& text) {
  if (!engine::ProtectedStorage::Put(key, text)) {
    engine::Log::Error("Cache: " + key + " could not be stored");
    return;
  }
  // No plain copy may outlive the protected one.
  if (FileExists(Cache::GetCachePath(key))) RemoveFile(Cache::GetCachePath(key));
}

std::optional<std::string> ReadText(const std::string& key) {
  return IsCredential(key) ? ReadCredential(key) : ReadPlainText(key);
}

void WriteText(const std::string& key, const std::string& text) {
  if (IsCredential(key)) {
    WriteCredential(key, text);
  } else {
    WritePlainText(key, text);
  }
}

// A null document removes the stored one, so reads give their default again.
void RemoveText(const std::string& key) {
  if (IsCredential(key)) engine::ProtectedStorage::Delete(key);
  // This step matters for credentials too. With an old plain file left behind, the next
  // ReadCredential would find no protected copy and bring the removed value back.
  const std::string path = Cache::GetCachePath(key);
  if (FileExists(path)) RemoveFile(path);
}

// The stored JSON document, or null for none, an empty text or invalid JSON (logged;
// a credential's parse failure without details, as they could quote it).
JsonValue ReadDocument(const std::string& key) {
  auto text = ReadText(key);
  if (!text || text->empty()) return nullptr;
  try {
    return ParseJson(*text);
  } catch (const JsonParseError& failure) {
    engine::Log::Warning("Cache: the stored " + key + " is no valid JSON" +
                         (IsCredential(key) ? std::string() : std::string(": ") + failure.what()));
    return nullptr;
  }
}

std::string ToUpperHex(std::string hex) {
  // The parameter is unsigned char because std::toupper is undefined for negative char values.
  std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return std::toupper(c); });
  return hex;
}

// Polls one download once per frame and reports through a single Operation object, changed in
// place between calls, so a callback that keeps the pointer sees later states as well. Its Result
// is the request from the first report on. The final report has the state Successful or Errored
// and ends the routine. The parameters are taken by value because the coroutine outlives the call
// that started it; references would dangle after the first NextFrame.
engine::Routine GetWwwRoutine(std::string url, std::shared_ptr<engine::WebRequest> download, bool save,
                              OperationCallback callback) {
  auto operation = std::make_shared<Operation>();
  operation->SetState(OperationState::Processing);
  operation->Result = download;
  for (;;) {
    if (download->Done()) {
      const engine::WebResponse& response = download->Response();
      // The engine reports the HTTP status apart from transfer errors: an error page is
      // no download.
      if (response.error.empty() && response.status < 400) {
        operation->SetState(OperationState::Successful);
        // Saved before the final callback, so the callback can already read the file under this
        // URL, or clear it again as GetWwwTexture does for bytes that do not decode.
        if (save) Cache::SaveWww(url, download);
      } else {
        engine::Log::Warning("Cache: download of " + download->Url() + " failed: " +
                             (response.error.empty() ? "HTTP status " + std::to_string(response.status)
                                                     : response.error));
        operation->SetState(OperationState::Errored);
      }
      callback(operation);
      co_return;
    }
    operation->Progress = static_cast<float>(download->Progress());
    callback(operation);
    co_await engine::NextFrame{};
  }
}

}  // namespace

std::string Cache::DIRECTORY_PATH() {
  PATCHABLE_STATIC(DIRECTORY_PATH);
  return State().folder;
}

// ---- Preferences.

void Cache::SetString(const std::string& key, const std::string& value) {
  PATCHABLE_STATIC_VOID(SetString, key, value);
  engine::Preferences::SetString(key, value);
}

std::string Cache::GetString(const std::string& key, const std::string& defaultValue) {
  PATCHABLE_STATIC(GetString, key, defaultValue);
  return engine::Preferences::GetString(key, defaultValue);
}

void Cache::SetInt(const std::string& key, int32_t value) {
  PATCHABLE_STATIC_VOID(SetInt, key, value);
  engine::Preferences::SetInt(key, value);
}

int32_t Cache::GetInt(const std::string& key, int32_t defaultValue) {
  PATCHABLE_STATIC(GetInt, key, defaultValue);
  return engine::Preferences::GetInt(key, defaultValue);
}

// Text rather than SetInt, since the upper half of the range does not fit an int32_t: 3000000000
// is kept as "3000000000".
void Cache::SetUint(const std::string& key, uint32_t value) {
  PATCHABLE_STATIC_VOID(SetUint, key, value);
  engine::Preferences::SetString(key, std::to_string(value));
}

uint32_t Cache::GetUint(const std::string& key, uint32_t defaultValue) {
  PATCHABLE_STATIC(GetUint, key, defaultValue);
  // The default goes in as text as well, so an absent key yields the default's own digits, which
  // parse back to the same number.
  const std::string text = engine::Preferences::GetString(key, std::to_string(defaultValue));
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one number in range. "12x" stops before its end, "-1" does not parse
  // for an unsigned type and "4294967296" overflows; each gives the default and a warning.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    engine::Log::Warning("Cache: preference " + key + " holds no unsigned number: \"" + text + "\"");
    return defaultValue;
  }
  return value;
}

void Cache::SetFloat(const std::string& key, float value) {
  PATCHABLE_STATIC_VOID(SetFloat, key, value);
  engine::Preferences::SetFloat(key, value);
}

float Cache::GetFloat(const std::string& key, float defaultValue) {
  PATCHABLE_STATIC(GetFloat, key, defaultValue);
  return engine::Preferences::GetFloat(key, defaultValue);
}

void Cache::SetBool(const std::string& key, bool value) {
  PATCHABLE_STATIC_VOID(SetBool, key, value);
  engine::Preferences::SetInt(key, value ? 1 : 0);
}

bool Cache::GetBool(const std::string& key, bool defaultValue) {
  PATCHABLE_STATIC(GetBool, key, defaultValue);
  return engine::Preferences::GetInt(key, defaultValue ? 1 : 0) != 0;
}

// ---- Files.

void Cache::SetJsonObject(const std::string& key, const JsonObjectPtr& value) {
  PATCHABLE_STATIC_VOID(SetJsonObject, key, value);
  if (!value) return RemoveText(key);
  WriteText(key, WriteJson(JsonValue(value)));
}

JsonObjectPtr Cache::GetJsonObject(const std::string& key, JsonObjectPtr defaultValue) {
  PATCHABLE_STATIC(GetJsonObject, key, defaultValue);
  JsonValue document = ReadDocument(key);
  // Covers a missing document, an unusable one and a stored JSON null alike. A document of another
  // kind, such as an array, gets its own warning below.
  if (document.IsNull()) return defaultValue;
  if (!document.IsObject()) {
    engine::Log::Warning("Cache: the stored " + key + " is no JSON object");
    return defaultValue;
  }
  return document.Object();
}

void Cache::SetJsonArray(const std::string& key, const JsonArrayPtr& value) {
  PATCHABLE_STATIC_VOID(SetJsonArray, key, value);
  if (!value) return RemoveText(key);
  WriteText(key, WriteJson(JsonValue(value)));
}

JsonArrayPtr Cache::GetJsonArray(const std::string& key, JsonArrayPtr defaultValue) {
  PATCHABLE_STATIC(GetJsonArray, key, defaultValue);
  JsonValue document = ReadDocument(key);
  if (document.IsNull()) return defaultValue;
  if (!document.IsArray()) {
    engine::Log::Warning("Cache: the stored " + key + " is no JSON array");
    return defaultValue;
  }
  return document.Array();
}

// An empty value is written like any other and does not remove the key, unlike a null document in
// SetJsonObject. Credential keys take the protected route here too.
void Cache::SaveString(const std::string& key, const std::string& value) {
  PATCHABLE_STATIC_VOID(SaveString, key, value);
  WriteText(key, value);
}

std::optional<std::string> Cache::LoadString(const std::string& key) {
  PATCHABLE_STATIC(LoadString, key);
  return ReadText(key);
}

std::optional<std::string> Cache::SaveBytes(const std::string& key, const Bytes& bytes) {
  PATCHABLE_STATIC(SaveBytes, key, &bytes);
  return SaveBytesWithPath(GetCachePath(key), bytes);
}

std::optional<std::string> Cache::SaveBytesWithPath(const std::string& path, const Bytes& bytes) {
  PATCHABLE_STATIC(SaveBytesWithPath, path, &bytes);
  // An earlier file at this path stays as it was, since nothing is written for empty input.
  if (bytes.empty()) return std::nullopt;
  try {
    FileUtil::WriteBytes(path, bytes);
  } catch (const std::exception& failure) {
    engine::Log::Error("Cache: cannot write " + path + ": " + failure.what());
    return std::nullopt;
  }
  return path;
}

std::optional<Bytes> Cache::LoadBytes(const std::string& key) {
  PATCHABLE_STATIC(LoadBytes, key);
  return LoadBytesWithPath(GetCachePath(key));
}

std::optional<Bytes> Cache::LoadBytesWithPath(const std::string& path) {
  PATCHABLE_STATIC(LoadBytesWithPath, path);
  try {
    return FileUtil::ReadBytes(path);
  } catch (const std::exception& failure) {
    engine::Log::Warning("Cache: cannot read " + path + ": " + failure.what());
    return std::nullopt;
  }
}

void Cache::SaveWww(const std::string& key, const std::shared_ptr<engine::WebRequest>& download) {
  PATCHABLE_STATIC_VOID(SaveWww, key, download);
  // A request still running is refused, as its body could be incomplete and would later be served
  // as the finished file.
  if (!download || !download->Done()) return;
  const std::string& body = download->Response().body;
  SaveBytes(key, Bytes(body.begin(), body.end()));
}

// The path is returned whether or not the write succeeded; a failure shows up in the log, not in
// the result.
std::string Cache::SetJpg(const std::string& key, const engine::Texture& texture) {
  PATCHABLE_STATIC(SetJpg, key, &texture);
  const std::string path = ImagePath(key);
  if (!SaveBytesWithPath(path, engine::EncodeJpeg(texture, kJpegQuality))) {
    engine::Log::Warning("Cache: no image written for " + key);
  }
  return path;
}

// Null stands for a missing file as well as for bytes that do not decode; the log tells the two
// apart.
engine::TexturePtr Cache::GetJpg(const std::string& key) {
  PATCHABLE_STATIC(GetJpg, key);
  auto bytes = LoadBytesWithPath(ImagePath(key));
  if (!bytes) return nullptr;
  engine::DecodedImage image = engine::DecodeImage(*bytes);
  if (!image.texture) engine::Log::Warning("Cache: the image of " + key + " does not decode: " + image.error);
  return image.texture;
}

// A key counts as present if it has a preference, a plain file, a picture or, for credentials, a
// protected value. Protected storage is asked last and for credential keys alone.
bool Cache::Contains(const std::string& key) {
  PATCHABLE_STATIC(Contains, key);
  if (engine::Preferences::HasKey(key)) return true;
  if (FileExists(GetCachePath(key)) || FileExists(ImagePath(key))) return true;
  return IsCredential(key) && engine::ProtectedStorage::Get(key).has_value();
}

// Hashing gives a short name of fixed length without separators, so a whole URL or a JSON message
// can serve as a key. Files are found again by recomputing this name: a change to the hash or to
// the upper case would orphan what earlier runs saved.
std::string Cache::GetCachePath(const std::string& key) {
  PATCHABLE_STATIC(GetCachePath, key);
  const Bytes bytes(key.begin(), key.end());
  return DIRECTORY_PATH() + "/" + ToUpperHex(FileUtil::GetMD5Hash(&bytes).value_or(""));
}

std::string Cache::GetCacheUrl(const std::string& key) {
  PATCHABLE_STATIC(GetCacheUrl, key);
  const bool windows = engine::Application::IsWindows(engine::Application::Platform());
  return (windows ? "file:///" : "file://") + GetCachePath(key);
}

// Empties the cache folder but keeps the folder itself. Memory groups are not touched; ClearMemory
// drops those one by one.
void Cache::ClearCache() {
  PATCHABLE_STATIC_VOID(ClearCache);
  engine::Preferences::DeleteAll();
  for (std::string_view key : kCredentialKeys) engine::ProtectedStorage::Delete(std::string(key));
  const std::string folder = DIRECTORY_PATH();
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // Kept apart from the loop's own error, so one entry that cannot be deleted is logged and the
    // rest are still tried.
    std::error_code removeError;
    fs::remove_all(it->path(), removeError);
    if (removeError) engine::Log::Warning("Cache: cannot delete " + it->path().string() + ": " + removeError.message());
  }
  // A folder that does not exist has nothing to clear and is not worth a warning.
  if (error && error != std::errc::no_such_file_or_directory) {
    engine::Log::Warning("Cache: cannot list " + folder + ": " + error.message());
  }
}

void Cache::ClearCache(const std::string& key) {
  PATCHABLE_STATIC_VOID(ClearCache/1, key);
  engine::Preferences::DeleteKey(key);
  if (IsCredential(key)) engine::ProtectedStorage::Delete(key);
  for (const std::string& path : {GetCachePath(key), ImagePath(key)}) {
    if (FileExists(path)) RemoveFile(path);
  }
}

// ---- Downloads.

void Cache::GetWww(const std::string& url, OperationCallback callback, bool ignoreCache) {
  PATCHABLE_STATIC_VOID(GetWww, url, callback, ignoreCache);
  if (url.empty() || !callback) return;
  const bool cached = !ignoreCache && Contains(url);
  auto download = engine::WebRequest::Send({.url = cached ? GetCacheUrl(url) : url});
  Loom::Instance()->StartRoutine(GetWwwRoutine(url, std::move(download), !cached, std::move(callback)));
}

// Looks in the memory group first and answers from there before returning, with a single
// Successful report. Otherwise it wraps the caller's callback around GetWww: progress reports pass
// through unchanged, with the request still as their Result, and the final one is rewritten to
// carry the texture. An empty memoryKey turns the memory group off for both lookup and storing.
void Cache::GetWwwTexture(const std::string& url, OperationCallback callback, const std::string& memoryKey,
                          bool mipmap) {
  PATCHABLE_STATIC_VOID(GetWwwTexture, url, callback, memoryKey, mipmap);
  if (!callback) return;
  if (ContainsMemoryResult(memoryKey, url)) {
    std::any kept = GetMemoryResult(memoryKey, url);
    // A group can hold values of any type, so a kept value that is no texture, or a null one,
    // falls through to the download.
    if (auto* texture = std::any_cast<engine::TexturePtr>(&kept); texture && *texture) {
      auto operation = std::make_shared<Operation>();
      operation->Result = *texture;
      operation->SetState(OperationState::Successful);
      callback(operation);
      return;
    }
  }
  // Textures here have no mip levels: with or without them the bytes decode alike.
  GetWww(
      url,
      [url, memoryKey, callback = std::move(callback)](const OperationPtr& operation) {
        if (!operation->Done()) return callback(operation);
        engine::TexturePtr texture;
        if (operation->State() == OperationState::Successful) {
          auto* download = std::any_cast<std::shared_ptr<engine::WebRequest>>(&operation->Result);
          if (download && *download) {
            const std::string& body = (*download)->Response().body;
            // The decoder gets a view of the body, not a copy. The request owning those bytes is
            // held by operation->Result, which is why Result is reset only after decoding.
            engine::DecodedImage image =
                engine::DecodeImage({reinterpret_cast<const uint8_t*>(body.data()), body.size()});
            if (!image.texture) engine::Log::Warning("Cache: the picture of " + url + " does not decode: " + image.error);
            texture = image.texture;
          }
        }
        // Cleared on failure too, so a failed final report does not carry the request where a
        // caller expects a texture.
        operation->Result.reset();
        if (texture) {
          operation->Result = texture;
          if (!memoryKey.empty()) SetMemoryResult(memoryKey, url, texture);
        } else {
          // Also reached after a successful transfer whose bytes are no picture. GetWww has saved
          // them by then, and without the clearing below each later call would read the same bad
          // file.
          operation->SetState(OperationState::Errored);
          // The next call downloads again.
          ClearCache(url);
        }
        callback(operation);
      },
      false);
}

// ---- Memory groups.

void Cache::SetMemoryResult(const std::string& memoryKey, const std::string& resultKey, std::any result) {
  PATCHABLE_STATIC_VOID(SetMemoryResult, memoryKey, resultKey, result);
  // The group is created on first use, and an existing result under the same key is replaced.
  State().memories[memoryKey].insert_or_assign(resultKey, std::move(result));
}

// Uses find rather than operator[], so a lookup does not create empty groups. The caller gets a
// copy of the std::any and may keep it after ClearMemory.
std::any Cache::GetMemoryResult(const std::string& memoryKey, const std::string& resultKey) {
  PATCHABLE_STATIC(GetMemoryResult, memoryKey, resultKey);
  auto& memories = State().memories;
  auto group = memories.find(memoryKey);
  if (group == memories.end()) return {};
  auto found = group->second.find(resultKey);
  return found == group->second.end() ? std::any() : found->second;
}

bool Cache::ContainsMemoryResult(const std::string& memoryKey, const std::string& resultKey) {
  PATCHABLE_STATIC(ContainsMemoryResult, memoryKey, resultKey);
  if (memoryKey.empty() || resultKey.empty()) return false;
  auto& memories = State().memories;
  auto group = memories.find(memoryKey);
  return group != memories.end() && group->second.contains(resultKey);
}

void Cache::ClearMemory(const std::string& memoryKey) {
  PATCHABLE_STATIC_VOID(ClearMemory, memoryKey);
  State().memories.erase(memoryKey);
}

// ---- Server answers.

void Cache::Request(const std::string& route, const JsonObjectPtr& message, RespondedCallback responded,
                    bool loginedOnly) {
  PATCHABLE_STATIC_VOID(Request, route, message, responded, loginedOnly);
  // Route and message text together form the key: "shop" with {"id":1} gives shop{"id":1}, so the
  // same route with another message is kept separately.
  const std::string key = route + WriteJson(JsonValue(message));
  if (Contains(key)) {
    if (responded) responded(nullptr, GetJsonObject(key));
    return;
  }
  RespondedCallback keep = [key, responded = std::move(responded)](const std::shared_ptr<NetworkRequest>& request,
                                                                  const JsonObjectPtr& answer) {
    // Only an answer that passes JsonUtil::Ok is kept. A refused one still reaches the caller but
    // is asked for again next time, instead of being repeated from the file for good.
    if (JsonUtil::Ok(answer)) SetJsonObject(key, answer);
    if (responded) responded(request, answer);
  };
  if (!Store::Root()->Do(NETWORK_REQUESTED, Context::Of(CachedRequest{route, message, std::move(keep), loginedOnly}))) {
    engine::Log::Error("Cache: no connection to ask " + route);
  }
}

}  // namespace qemo
