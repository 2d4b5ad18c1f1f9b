// Reading and building JSON data: typed member reads with fixed number conversions, the
// builders most outgoing messages use, deep copy, conversion of program data, the request
// identity and result code, the command dic format and slash paths.
#pragma once

#include <cstdint>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/date_time.h"
#include "core/json.h"
#include "core/patch_slot.h"

#define PATCH_CLASS JsonUtil

namespace qemo {

// Which paths GetKeyList lists.
enum class JsonKeyType : int32_t { ALL = 0, JsonObjecOnly = 1, JsonArrayOnly = 2, ObjectOnly = 3, JsonArrayItemOnly = 4 };

// A record converts to a JSON object by listing its properties in order:
//   template <class F> void JsonProperties(F&& f) const { f("index", index); f("key", key); }
template <class T>
concept JsonRecord = requires(const T& t) { t.JsonProperties([](const char*, const auto&) {}); };

template <class T>
concept JsonDictionary = std::ranges::range<T> && requires {
  typename T::key_type;
  typename T::mapped_type;
};

template <class T>
concept JsonText = std::is_convertible_v<const T&, std::string_view>;

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <class T>
concept JsonSequence = std::ranges::range<T> && !JsonDictionary<T> && !JsonText<T>;

class JsonUtil {
 public:
  static constexpr const char* IDENTITY_KEY = "identity";
  static constexpr const char* DIC_TYPE_KEY = "type";
  static constexpr const char* DIC_STRING_KEY = "strData";
  static constexpr const char* DIC_INT_KEY = "intData";
  static constexpr const char* DIC_DOUBLE_KEY = "doubleData";
  static constexpr const char* DIC_DIC_KEY = "dictData";

  // The member read as T: bool, int32_t, uint32_t, int64_t, float, double, std::string
  // ("" when absent), std::optional<std::string>, JsonObjectPtr, JsonArrayPtr or JsonValue
  // (the member itself). Numbers convert to numeric T; an integer T out of range raises
  // JsonOverflowError. Text is never parsed; a missing member or another kind gives the default.
  template <class T>
  static T Get(const JsonObjectPtr& origin, std::string_view key);
  // A value (a member or an array element) read as T by the same rules as Get.
  template <class T>
  static T ReadAs(const JsonValue& value);
  static JsonObjectPtr GetObject(const JsonObjectPtr& origin, std::string_view key);
  static JsonArrayPtr GetArray(const JsonObjectPtr& origin, std::string_view key);
  // Reads like Get, then removes the member (not when the read raised).
  template <class T>
  static T Extract(const JsonObjectPtr& origin, std::string_view key);
  // The member's text as milliseconds since 1970 in local time; nothing for anything else.
  static std::optional<DateTime> ParseDateTime(const JsonObjectPtr& origin, std::string_view key);

  // Adds the member; a present key raises JsonDuplicateKeyError and changes nothing.
  static JsonObjectPtr Append(const JsonObjectPtr& origin, std::string_view key, JsonValue value);
  static void Set(const JsonObjectPtr& origin, std::string_view key, JsonValue value);
  // Shallow: the members of `other` replace or join those of `origin`, values shared.
  static JsonObjectPtr Merge(const JsonObjectPtr& origin, const JsonObjectPtr& other);
  static void Rename(const JsonObjectPtr& origin, std::string_view key, std::string_view newKey);
  // Deep copies, at any nesting depth.
  static JsonObjectPtr Copy(const JsonObjectPtr& origin);
  static JsonArrayPtr Copy(const JsonArrayPtr& origin);

  static JsonObjectPtr CreateIdentity();
  static JsonObjectPtr CreateIdentity(int32_t identity);
  static int32_t GetIdentity(const JsonObjectPtr& origin);
  static int32_t ExtractIdentity(const JsonObjectPtr& origin);
  static void SetIdentity(const JsonObjectPtr& origin);
  static void SetIdentity(const JsonObjectPtr& origin, int32_t identity);
  static bool ContainsIdentity(const JsonObjectPtr& origin);
  static bool IsIdentity(const JsonObjectPtr& origin, int32_t identity);
  static bool IsInt(const JsonObjectPtr& origin, std::string_view key, int32_t value);

  static JsonObjectPtr CreateCode(int32_t code);
  static bool IsCode(const JsonObjectPtr& origin, int32_t code);
  static bool Ok(const JsonObjectPtr& origin);
  static bool CacheOk(const JsonObjectPtr& origin);

  // Always false, so data bindings refresh even for objects changed in place.
  static bool JsonDataEqual(const JsonValue& data1, const JsonValue& data2);

  // Program data as JSON: JSON values unchanged; numbers, booleans, enumerations (their
  // int32 value), text and optionals as values; dictionaries and records as objects;
  // other sequences as arrays.
  template <class T>
  static JsonValue ToJsonValue(const T& value);
  // A dictionary or record as an object; null for plain values and other sequences.
  template <class T>
  static JsonObjectPtr ToJsonObject(const T& value);
  // A sequence as an array (a dictionary gives its values); null for anything else.
  template <class T>
  static JsonArrayPtr ToJsonArray(const T& value);

  // Command dics: {"type", "strData", "intData", "doubleData", "dictData"}.
  static JsonObjectPtr CreateDic(std::string_view type);
  static std::optional<std::string> GetDicType(const JsonObjectPtr& dic);
  // The value must be text, int32, double or an object.
  static JsonObjectPtr AddDicValue(const JsonObjectPtr& dic, std::string_view key, const JsonValue& value);
  // T is std::string, int32_t, double or JsonObjectPtr; nothing when the parameter is absent.
  template <class T>
  static std::optional<std::vector<T>> GetDicValues(const JsonObjectPtr& dic, std::string_view key);
  template <class T>
  static T GetDicValue(const JsonObjectPtr& dic, std::string_view key);
  template <class T>
  static bool DicContainKey(const JsonObjectPtr& dic, std::string_view key);
  // The same by type name: "string", "int", "double" or "JsonObject".
  static JsonValue GetDicValue(const JsonObjectPtr& dic, std::string_view key, std::string_view strType);
  static std::vector<JsonValue> GetDicValues(const JsonObjectPtr& dic, std::string_view key, std::string_view strType);
  static bool DicContainKey(const JsonObjectPtr& dic, std::string_view key, std::string_view strType);

  // Slash paths (list/2/name); bad paths give null or write nothing.
  static JsonValue GetValueX(const JsonValue& origin, std::string_view strKey);
  static void SetValueX(const JsonValue& origin, std::string_view key, JsonValue newValue);
  // One step: a member of an object or an item of an array by decimal index.
  static JsonValue GetObject(const JsonValue& data, std::string_view curKey);
  // Appends the paths of `data` not yet in keyList; "[i]" stands for every array item.
  static void GetKeyList(const JsonValue& data, std::vector<std::string>& keyList, JsonKeyType keyType,
                         const std::string& parentKey);

 private:
  // A number as T (int32_t, uint32_t, int64_t, float, double); integers range-checked,
  // fractions to the nearest integer with halves to even.
  template <class T>
  static T ConvertNumber(const JsonValue& value);

  template <class T>
  static constexpr bool IsDicType = std::is_same_v<T, std::string> || std::is_same_v<T, int32_t> ||
                                    std::is_same_v<T, double> || std::is_same_v<T, JsonObjectPtr>;
  template <class T>
  static const char* DicBucket() {
    if constexpr (std::is_same_v<T, std::string>) return DIC_STRING_KEY;
    if constexpr (std::is_same_v<T, int32_t>) return DIC_INT_KEY;
    if constexpr (std::is_same_v<T, double>) return DIC_DOUBLE_KEY;
    if constexpr (std::is_same_v<T, JsonObjectPtr>) return DIC_DIC_KEY;
    return nullptr;
  }
  // The first entry of the bucket named `key` (or, without "key", by its hash).
  static JsonObjectPtr FindDicEntry(const JsonArrayPtr& bucket, std::string_view key);
  // A dic value as T; another kind raises JsonInvalidTypeError.
  template <class T>
  static T ReadDicValue(const JsonValue& value);

  template <class K>
  static std::string KeyText(const K& key) {
    if constexpr (JsonText<K>) {
      return std::string(std::string_view(key));
    } else if constexpr (std::is_enum_v<K>) {
      return std::to_string(static_cast<int64_t>(key));
    } else {
      static_assert(std::is_integral_v<K>, "dictionary keys must be text, integers or enumerations");
      return std::to_string(key);
    }
  }
};

template <class T>
JsonValue JsonUtil::ToJsonValue(const T& value) {
  PATCH_TEMPLATE(T);
  PATCHABLE_STATIC(ToJsonValue, value);
  if constexpr (std::is_same_v<T, JsonValue> || std::is_same_v<T, JsonObjectPtr> || std::is_same_v<T, JsonArrayPtr>) {
    return value;
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return JsonValue();
  } else if constexpr (std::is_same_v<T, bool>) {
    return JsonValue(value);
  } else if constexpr (std::is_enum_v<T>) {
    return JsonValue(static_cast<int32_t>(value));
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) < 8 || std::is_signed_v<T>, "unsigned 64-bit integers have no JSON kind");
    if constexpr (sizeof(T) == 8) return JsonValue(static_cast<int64_t>(value));
    else if constexpr (sizeof(T) == 4 && std::is_unsigned_v<T>) return JsonValue(static_cast<uint32_t>(value));
    else return JsonValue(static_cast<int32_t>(value));
  } else if constexpr (std::is_same_v<T, float>) {
    return JsonValue(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return JsonValue(static_cast<double>(value));
  } else if constexpr (JsonText<T>) {
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) return JsonValue();
    }
    return JsonValue(std::string_view(value));
  } else if constexpr (IsOptional<T>::value) {
    return value ? ToJsonValue(*value) : JsonValue();
  } else if constexpr (JsonSequence<T>) {
    return ToJsonArray(value);
  } else {
    return ToJsonObject(value);
  }
}

template <class T>
JsonObjectPtr JsonUtil::ToJsonObject(const T& value) {
  PATCH_TEMPLATE(T);
  PATCHABLE_STATIC(ToJsonObject, value);
  if constexpr (std::is_same_v<T, JsonObjectPtr>) {
    return value;
  } else if constexpr (std::is_same_v<T, JsonValue>) {
    return value.Object();
  } else if constexpr (IsOptional<T>::value) {
    return value ? ToJsonObject(*value) : nullptr;
  } else if constexpr (JsonDictionary<T>) {
    auto result = MakeObject();
    for (const auto& [k, v] : value) result->Set(KeyText(k), ToJsonValue(v));
    return result;
  } else if constexpr (JsonRecord<T>) {
    auto result = MakeObject();
    value.JsonProperties([&result](const char* name, const auto& property) { result->Set(name, ToJsonValue(property)); });
    return result;
  } else if constexpr (IsPair<T>::value) {
    // A dictionary entry met on its own, as its two properties.
    return MakeObject({{"Key", ToJsonValue(value.first)}, {"Value", ToJsonValue(value.second)}});
  } else {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::nullptr_t> ||
                      std::is_same_v<T, JsonArrayPtr> || JsonText<T> || JsonSequence<T>,
                  "a record converts to JSON through its JsonProperties member");
    return nullptr;
  }
}

template <class T>
JsonArrayPtr JsonUtil::ToJsonArray(const T& value) {
  PATCH_TEMPLATE(T);
  PATCHABLE_STATIC(ToJsonArray, value);
  if constexpr (std::is_same_v<T, JsonArrayPtr>) {
    return value;
  } else if constexpr (std::is_same_v<T, JsonValue>) {
    return value.Array();
  } else if constexpr (IsOptional<T>::value) {
    return value ? ToJsonArray(*value) : nullptr;
  } else if constexpr (JsonDictionary<T>) {
    auto result = MakeArray();
    for (const auto& entry : value) result->push_back(ToJsonValue(entry.second));
    return result;
  } else if constexpr (JsonSequence<T>) {
    auto result = MakeArray();
    for (const auto& item : value) result->push_back(ToJsonValue(item));
    return result;
  } else {
    return nullptr;
  }
}

template <class T>
std::optional<std::vector<T>> JsonUtil::GetDicValues(const JsonObjectPtr& dic, std::string_view key) {
  PATCH_TEMPLATE(T);
  PATCHABLE_STATIC(GetDicValues, dic, key);
  if constexpr (!IsDicType<T>) {
    throw std::runtime_error("T must be string, int, double, JsonObject.");
  } else {
    JsonObjectPtr entry = FindDicEntry(GetArray(dic, DicBucket<T>()), key);
    if (!entry) return std::nullopt;
    std::vector<T> result;
    if (JsonArrayPtr values = GetArray(entry, "values")) {
      result.reserve(values->size());
      for (const JsonValue& v : *values) result.push_back(ReadDicValue<T>(v));
    }
    return result;
  }
}

template <class T>
T JsonUtil::GetDicValue(const JsonObjectPtr& dic, std::string_view key) {
  PATCH_TEMPLATE(T);
  PATCHABLE_STATIC(GetDicValue, dic, key);
  auto values = GetDicValues<T>(dic, key);
  if (!values || values->empty()) return T{};
  return std::move(values->front());
}

template <class T>
bool JsonUtil::DicContainKey(const JsonObjectPtr& dic, std::string_view key) {
  PATCH_TEMPLATE(T);
  PATCHABLE_STATIC(DicContainKey, dic, key);
  auto values = GetDicValues<T>(dic, key);
  return values && !values->empty();
}

}  // namespace qemo

#undef PATCH_CLASS
