// Typed reads of server messages for the board's processors. Table messages come from
// outside: a member of another kind, a number out of range or a list shorter than the
// processor expects reads as the default (0, false, null), never as an exception.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"

namespace qemo::BoardRead {

// JsonUtil::Get with its number conversion; the default where that would raise.
template <class T>
T Get(const JsonObjectPtr& origin, std::string_view key) {
  try {
    return JsonUtil::Get<T>(origin, key);
  } catch (const std::exception&) {
    return T{};
  }
}

inline int32_t Int(const JsonObjectPtr& origin, std::string_view key) { return Get<int32_t>(origin, key); }
inline bool Bool(const JsonObjectPtr& origin, std::string_view key) { return Get<bool>(origin, key); }
inline double Double(const JsonObjectPtr& origin, std::string_view key) { return Get<double>(origin, key); }
inline std::optional<std::string> Text(const JsonObjectPtr& origin, std::string_view key) {
  return Get<std::optional<std::string>>(origin, key);
}
inline JsonArrayPtr Array(const JsonObjectPtr& origin, std::string_view key) { return JsonUtil::GetArray(origin, key); }
inline JsonObjectPtr Object(const JsonObjectPtr& origin, std::string_view key) { return JsonUtil::GetObject(origin, key); }
inline bool Has(const JsonObjectPtr& origin, std::string_view key) { return origin && origin->Contains(key); }

// Text as a JSON value: the text, or null.
inline JsonValue TextValue(const JsonObjectPtr& origin, std::string_view key) {
  std::optional<std::string> text = Text(origin, key);
  return text ? JsonValue(std::move(*text)) : JsonValue();
}

// An element of a list: null beyond its end or without a list.
inline JsonValue At(const JsonArrayPtr& list, size_t index) {
  return list && index < list->size() ? (*list)[index] : JsonValue();
}

// A number of any kind as an integer (tile ids, uids); 0 for anything else.
inline int32_t IntOf(const JsonValue& value) {
  try {
    return JsonUtil::ReadAs<int32_t>(value);
  } catch (const std::exception&) {
    return 0;
  }
}

// Dic reads (the command dic format); a malformed entry reads as missing.
template <class T>
T Dic(const JsonObjectPtr& dic, std::string_view key) {
  try {
    return JsonUtil::GetDicValue<T>(dic, key);
  } catch (const std::exception&) {
    return T{};
  }
}
inline int32_t DicInt(const JsonObjectPtr& dic, std::string_view key) { return Dic<int32_t>(dic, key); }
// The first value of the entry when it is text; none for a missing entry or another kind.
inline std::optional<std::string> DicText(const JsonObjectPtr& dic, std::string_view key) {
  try {
    std::optional<std::vector<std::string>> values = JsonUtil::GetDicValues<std::string>(dic, key);
    if (values && !values->empty()) return values->front();
  } catch (const std::exception&) {
  }
  return std::nullopt;
}
inline bool DicContainsInt(const JsonObjectPtr& dic, std::string_view key) {
  try {
    return JsonUtil::DicContainKey<int32_t>(dic, key);
  } catch (const std::exception&) {
    return false;
  }
}

// What the store takes for no change: the same kind and value, or the same node. A write
// of such a value announces nothing, so the board leaves it out.
inline bool Same(const JsonValue* current, const JsonValue& value) {
  if (!current || current->kind() != value.kind()) return false;
  if (current->IsContainer()) return current->ObjectRaw() == value.ObjectRaw() && current->ArrayRaw() == value.ArrayRaw();
  return *current == value;
}

}  // namespace qemo::BoardRead
