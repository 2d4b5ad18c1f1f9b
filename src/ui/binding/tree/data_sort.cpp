/*
 * Sorts a JSON array in place by the value each element holds at a key path. SortArray first
 * collects a key for each element and checks its type, then sorts pairs of key and element, and
 * finally writes the elements back. Since the checks come before the first write, a bad key throws
 * with the array unchanged.
 */
#include "ui/binding/tree/data_sort.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS DataSort

namespace qemo {

namespace {

const char* TypeName(DataValueType type) {
  switch (type) {
    case DataValueType::Bool: return "Bool";
    case DataValueType::Float: return "Float";
    case DataValueType::Int: return "Int";
    case DataValueType::Long: return "Long";
    case DataValueType::String: return "String";
  }
  return "?";
}

// The kinds must match exactly, with no widening: an Int32 key is refused when the sort type is
// Long or Float.
bool HasType(const JsonValue& v, DataValueType type) {
  switch (type) {
    case DataValueType::Bool: return v.IsBool();
    case DataValueType::Float: return v.kind() == JsonKind::Float;
    case DataValueType::Int: return v.kind() == JsonKind::Int32;
    case DataValueType::Long: return v.kind() == JsonKind::Int64;
    case DataValueType::String: return v.IsString();
  }
  return true;
}

// Dereferences the typed values unchecked, so both must have passed HasType for the same type. For
// Bool, false comes before true.
bool Less(const JsonValue& a, const JsonValue& b, DataValueType type) {
  switch (type) {
    case DataValueType::Bool: return !*a.If<bool>() && *b.If<bool>();
    case DataValueType::Float: return *a.If<float>() < *b.If<float>();
    case DataValueType::Int: return *a.If<int32_t>() < *b.If<int32_t>();
    case DataValueType::Long: return *a.If<int64_t>() < *b.If<int64_t>();
    // Texts in code point order (UTF-8 bytes).
    case DataValueType::String: return *a.String() < *b.String();
  }
  return false;
}

}  // namespace

void DataSort::SortArray(JsonArray& array, const std::string& sortKey, DataValueType sortType, bool descending,
                         bool logLong) {
  PATCHABLE_STATIC_VOID(SortArray, array, sortKey, sortType, descending, logLong);
  const bool known = sortType >= DataValueType::Bool && sortType <= DataValueType::String;
  // A type number outside the enum leaves the array as it is, without an error.
  if (!known) return;
  std::vector<std::pair<JsonValue, JsonValue>> keyed;
  keyed.reserve(array.size());
  for (size_t i = 0; i < array.size(); ++i) {
    const JsonValue& element = array[i];
    // An element that is not an object gets a null key, which fails the type check below.
    JsonValue key = element.IsObject() ? JsonUtil::GetValueX(element, sortKey) : JsonValue();
    if (!HasType(key, sortType)) {
      throw std::invalid_argument("sort value " + WriteJson(key) + " at \"" + sortKey + "\" of element " +
                                  std::to_string(i) + " is not of type " + TypeName(sortType));
    }
    keyed.emplace_back(std::move(key), element);
  }
  // std::sort is not stable, so elements with equal keys may change their order among themselves.
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (logLong && sortType == DataValueType::Long) engine::Log::Info("--------------1");
    // Descending swaps the arguments instead of negating the result, because equal keys must
    // compare false both ways. For keys 5 and 2 it asks whether 2 is less than 5, so 5 goes first.
    return descending ? Less(b.first, a.first, sortType) : Less(a.first, b.first, sortType);
  });
  for (size_t i = 0; i < keyed.size(); ++i) array[i] = std::move(keyed[i].second);
}

}  // namespace qemo
