// Everything the client keeps between runs, and decoded pictures kept in memory: typed
// preferences, one file per key in the cache folder (named by the key's MD5), downloads
// saved on their first success, memory groups of textures, and server answers that never
// change. Static, main thread only.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/file_util.h"
#include "core/json.h"
#include "core/operation.h"
#include "core/patch_slot.h"
#include "engine/platform/web_request.h"
#include "engine/resources/texture.h"

#define PATCH_CLASS Cache

namespace qemo {

class NetworkRequest;

// The member names of an enumeration kept as an Enum preference. Each such enumeration
// specialises it next to its definition:
//   template <> struct EnumNames<LoginType> {
//     static constexpr std::array names{std::pair{LoginType::Guest, "Guest"}, ...};
//   };
template <class E>
struct EnumNames;

class Cache {
 public:
  // The cache folder, read when first used (again after the runtime ends).
  static std::string DIRECTORY_PATH();

  // ---- Preferences.
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int32_t value);
  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  // Kept as decimal text.
  static void SetUint(const std::string& key, uint32_t value);
  static uint32_t GetUint(const std::string& key, uint32_t defaultValue = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  // Kept as 1 or 0; any stored integer other than 0 reads true.
  static void SetBool(const std::string& key, bool value);
  static bool GetBool(const std::string& key, bool defaultValue = false);
  // Kept as the member's name.
  template <class E>
  static void SetEnum(const std::string& key, E value) {
    PATCH_TEMPLATE(E);
    PATCHABLE_STATIC_VOID(SetEnum, key, static_cast<int64_t>(value));
    for (const auto& [member, name] : EnumNames<E>::names) {
      if (member == value) return SetString(key, name);
    }
  }
  template <class E>
  static E GetEnum(const std::string& key, E defaultValue) {
    PATCH_TEMPLATE(E);
    PATCHABLE_STATIC(GetEnum, key, static_cast<int64_t>(defaultValue));
    std::string text = GetString(key, "");
    for (const auto& [member, name] : EnumNames<E>::names) {
      if (text == name) return member;
    }
    return defaultValue;
  }

  // ---- Files in the cache folder.
  // A missing file, an empty text or text that is not a JSON object (array) gives the
  // default. "Tokens" lives in protected storage instead.
  static void SetJsonObject(const std::string& key, const JsonObjectPtr& value);
  static JsonObjectPtr GetJsonObject(const std::string& key, JsonObjectPtr defaultValue = nullptr);
  static void SetJsonArray(const std::string& key, const JsonArrayPtr& value);
  static JsonArrayPtr GetJsonArray(const std::string& key, JsonArrayPtr defaultValue = nullptr);
  static void SaveString(const std::string& key, const std::string& value);
  static std::optional<std::string> LoadString(const std::string& key);
  // The file's path; none (and nothing written) for no bytes.
  static std::optional<std::string> SaveBytes(const std::string& key, const Bytes& bytes);
  static std::optional<std::string> SaveBytesWithPath(const std::string& path, const Bytes& bytes);
  static std::optional<Bytes> LoadBytes(const std::string& key);
  static std::optional<Bytes> LoadBytesWithPath(const std::string& path);
  // The bytes a finished download received (an engine::WebRequest).
  static void SaveWww(const std::string& key, const std::shared_ptr<engine::WebRequest>& download);
  // The JPEG's path.
  static std::string SetJpg(const std::string& key, const engine::Texture& texture);
  static engine::TexturePtr GetJpg(const std::string& key);
  static bool Contains(const std::string& key);
  static std::string GetCachePath(const std::string& key);
  static std::string GetCacheUrl(const std::string& key);
  // Every preference, every file and folder of the cache folder and the protected keys.
  static void ClearCache();
  static void ClearCache(const std::string& key);

  // ---- Downloads. Result of the final report: the engine::WebRequest (GetWww), the
  // engine::TexturePtr (GetWwwTexture).
  static void GetWww(const std::string& url, OperationCallback callback, bool ignoreCache = false);
  static void GetWwwTexture(const std::string& url, OperationCallback callback, const std::string& memoryKey = "",
                            bool mipmap = false);

  // ---- Memory groups.
  static void SetMemoryResult(const std::string& memoryKey, const std::string& resultKey, std::any result);
  // An empty any when absent.
  static std::any GetMemoryResult(const std::string& memoryKey, const std::string& resultKey);
  static bool ContainsMemoryResult(const std::string& memoryKey, const std::string& resultKey);
  static void ClearMemory(const std::string& memoryKey);

  // ---- Server answers kept by route and message text. An answer not kept yet is asked
  // for through NETWORK_REQUESTED on the root store (context: a CachedRequest), which the
  // connection handles; without the connection the callback is never called.
  using RespondedCallback = std::function<void(const std::shared_ptr<NetworkRequest>& request, const JsonObjectPtr& answer)>;
  struct CachedRequest {
    std::string route;
    JsonObjectPtr message;
    RespondedCallback responded;
    bool loginedOnly = false;
  };
  static constexpr const char* NETWORK_REQUESTED = "cache.networkRequested";
  static void Request(const std::string& route, const JsonObjectPtr& message, RespondedCallback responded,
                      bool loginedOnly);
};

}  // namespace qemo

#undef PATCH_CLASS
