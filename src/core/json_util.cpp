/*
 * Reads, builds and copies JSON data held in shared object and array nodes. Typed reads run from
 * Get to ReadAs to ConvertNumber, so the same rules decide what a missing member, another kind or
 * a number out of range gives; the identity and code helpers sit on top of these. Reads accept a
 * null object and give defaults, while writes raise on one. Command dics keep their values in one
 * bucket per type, which AddDicValue fills and the GetDicValue family reads back. Slash paths are
 * walked one step at a time, and copying and key listing keep their own work lists instead of
 * recursing.
 */
#include "core/json_util.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/data_util.h"
#include "core/decimal.h"

// The header undefines PATCH_CLASS at its end, so it has to be defined again after that include to
// be in force for the methods below.
#define PATCH_CLASS JsonUtil

namespace qemo {

namespace {

// Explicit, so the result never depends on the floating-point rounding mode.
double RoundHalfEven(double value) {
  // Floor goes toward minus infinity, so the fraction is never negative and one rule serves both
  // signs. 2.5 has the even floor 2 and stays 2; 3.5 has the odd floor 3 and becomes 4; -2.5 has
  // the odd floor -3 and becomes -2.
  double result = std::floor(value);
  double fraction = value - result;  // exact for every double
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(result, 2.0) != 0.0)) result += 1.0;
  return result;
}

// T must be one of the three integer types ConvertNumber accepts: whatever is not int32_t or
// uint32_t is reported as an Int64.
template <class T>
[[noreturn]] void ThrowOverflow() {
  const char* name = std::is_same_v<T, int32_t> ? "an Int32" : std::is_same_v<T, uint32_t> ? "a UInt32" : "an Int64";
  throw JsonOverflowError(std::string("Value was either too large or too small for ") + name + ".");
}

// The changing methods call this before they touch the object, so a null one raises instead of
// silently losing the write.
void RequireOrigin(const JsonObjectPtr& origin) {
  if (!origin) throw std::invalid_argument("JsonUtil: the object to change is null");
}

// Fills copies of nodes from a work list, so nesting depth never reaches the call stack.
class DeepCopier {
 public:
  // A new node for a container (filled by Run), the value itself otherwise.
  JsonValue Take(const JsonValue& value) {
    // The new node is returned empty and a task remembers where its members come from. A caller
    // must therefore finish with Run, or nested containers stay empty. A container reached through
    // two parents gets two separate copies.
    if (const JsonObject* object = value.ObjectRaw()) {
      auto copy = MakeObject();
      tasks_.push_back({object, nullptr, copy.get(), nullptr});
      return copy;
    }
    if (const JsonArray* array = value.ArrayRaw()) {
      auto copy = MakeArray();
      copy->reserve(array->size());
      tasks_.push_back({nullptr, array, nullptr, copy.get()});
      return copy;
    }
    return value;
  }

  void Run() {
    while (!tasks_.empty()) {
      // Copied out before the pop, because Take pushes onto the same vector and could move or
      // overwrite the task while its members are still being read.
      Task task = tasks_.back();
      tasks_.pop_back();
      if (task.fromObject) {
        // Tasks are taken last in, first out, so containers fill in a mixed order, but the members
        // inside each one keep the order of the source.
        for (const auto& [key, value] : *task.fromObject) task.toObject->Add(key, Take(value));
      } else {
        for (const JsonValue& item : *task.fromArray) task.toArray->push_back(Take(item));
      }
    }
  }

 private:
  // Either the two object pointers or the two array pointers are set, and Run tells them apart by
  // fromObject. None of them owns its node: the source must stay alive and unchanged until Run
  // ends, and each new node is kept alive by the parent it was stored in.
  struct Task {
    const JsonObject* fromObject;
    const JsonArray* fromArray;
    JsonObject* toObject;
    JsonArray* toArray;
  };
  std::vector<Task> tasks_;
};

}  // namespace

// Callers that want a default for other kinds must test IsNumber first, as ReadAs does;
// ReadDicValue relies on the error raised here.
template <class T>
T JsonUtil::ConvertNumber(const JsonValue& value) {
  PATCHABLE_STATIC(ConvertNumber, value);
  if (!value.IsNumber()) {
    throw JsonInvalidTypeError(std::string("A value of kind ") + JsonKindName(value.kind()) + " is not a number.");
  }
  if constexpr (std::is_floating_point_v<T>) {
    switch (value.kind()) {
      case JsonKind::Int32: return static_cast<T>(*value.If<int32_t>());
      case JsonKind::UInt32: return static_cast<T>(*value.If<uint32_t>());
      case JsonKind::Int64: return static_cast<T>(*value.If<int64_t>());
      case JsonKind::Float: return static_cast<T>(*value.If<float>());
      default: return static_cast<T>(*value.If<double>());
    }
  } else {
    // Whole numbers are compared as int64_t and never pass through a double, so large Int64 values
    // keep all their digits. 3000000000 raises for int32_t but fits uint32_t, and -1 raises for
    // uint32_t.
    if (value.IsInteger()) {
      int64_t whole = value.kind() == JsonKind::Int32    ? *value.If<int32_t>()
                      : value.kind() == JsonKind::UInt32 ? *value.If<uint32_t>()
                                                         : *value.If<int64_t>();
      if (!std::in_range<T>(whole)) ThrowOverflow<T>();
      return static_cast<T>(whole);
    }
    double number = value.NumberAsDouble();
    // NaN compares false with both bounds below and would slip through to the cast, whose result
    // would be undefined, so it is stopped here together with the infinities.
    if (!std::isfinite(number)) ThrowOverflow<T>();
    // Rounding comes before the range check, so the limits apply to the rounded number. For
    // int32_t, 2147483647.4 gives 2147483647 while 2147483647.5 rounds up to 2147483648 and
    // raises; for uint32_t, -0.5 rounds to 0 and is accepted.
    double rounded = RoundHalfEven(number);
    // Both bounds are powers of two, so they are exact as doubles.
    constexpr double lower = static_cast<double>(std::numeric_limits<T>::min());
    // The first value too large for T, hence the >= below. The maximum of int64_t, 2^63 - 1, has
    // no exact double, so half of it plus one, 2^62, is converted and doubled to 2^63. For int32_t
    // this gives 1073741824 * 2 = 2147483648.
    constexpr double upper = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (rounded < lower || rounded >= upper) ThrowOverflow<T>();
    return static_cast<T>(rounded);
  }
}

// The template bodies live in this source file, so other files can link only to the types
// instantiated explicitly. Supporting another type needs a new line here as well as a branch in
// the body.
template int32_t JsonUtil::ConvertNumber<int32_t>(const JsonValue&);
template uint32_t JsonUtil::ConvertNumber<uint32_t>(const JsonValue&);
template int64_t JsonUtil::ConvertNumber<int64_t>(const JsonValue&);
template float JsonUtil::ConvertNumber<float>(const JsonValue&);
template double JsonUtil::ConvertNumber<double>(const JsonValue&);

template <class T>
T JsonUtil::Get(const JsonObjectPtr& origin, std::string_view key) {
  PATCHABLE_STATIC(Get, origin, key);
  // A null object, a missing member and a null member all end as T{}. Only a separate Contains
  // test, as in IsInt, can tell a missing number from a stored 0.
  const JsonValue* member = origin ? origin->Find(key) : nullptr;
  return member ? ReadAs<T>(*member) : T{};
}

template <class T>
T JsonUtil::ReadAs(const JsonValue& value) {
  PATCHABLE_STATIC(ReadAs, value);
  if (value.IsNull()) return T{};
  if constexpr (std::is_same_v<T, JsonValue>) {
    return value;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (const bool* b = value.If<bool>()) return *b;
    // Nonzero is tested without rounding, so 0.4 reads as true although it reads as 0 for int32_t.
    // Text such as "true" gives false.
    return value.IsNumber() && value.NumberAsDouble() != 0;
  } else if constexpr (std::is_arithmetic_v<T>) {
    // The default covers only values that are not numbers: the text "12" gives 0, but a number
    // outside the range of T still raises from ConvertNumber.
    return value.IsNumber() ? ConvertNumber<T>(value) : T{};
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>) {
    const std::string* text = value.String();
    // With the optional type, missing text gives nullopt and stored "" gives an empty string; with
    // plain std::string the two look the same.
    return text ? T(*text) : T{};
  } else if constexpr (std::is_same_v<T, JsonObjectPtr>) {
    return value.Object();
  } else {
    static_assert(std::is_same_v<T, JsonArrayPtr>);
    return value.Array();
  }
}

template bool JsonUtil::ReadAs<bool>(const JsonValue&);
template int32_t JsonUtil::ReadAs<int32_t>(const JsonValue&);
template uint32_t JsonUtil::ReadAs<uint32_t>(const JsonValue&);
template int64_t JsonUtil::ReadAs<int64_t>(const JsonValue&);
template float JsonUtil::ReadAs<float>(const JsonValue&);
template double JsonUtil::ReadAs<double>(const JsonValue&);
template std::string JsonUtil::ReadAs<std::string>(const JsonValue&);
template std::optional<std::string> JsonUtil::ReadAs<std::optional<std::string>>(const JsonValue&);
template JsonObjectPtr JsonUtil::ReadAs<JsonObjectPtr>(const JsonValue&);
template JsonArrayPtr JsonUtil::ReadAs<JsonArrayPtr>(const JsonValue&);
template JsonValue JsonUtil::ReadAs<JsonValue>(const JsonValue&);
template bool JsonUtil::Get<bool>(const JsonObjectPtr&, std::string_view);
template int32_t JsonUtil::Get<int32_t>(const JsonObjectPtr&, std::string_view);
template uint32_t JsonUtil::Get<uint32_t>(const JsonObjectPtr&, std::string_view);
template int64_t JsonUtil::Get<int64_t>(const JsonObjectPtr&, std::string_view);
template float JsonUtil::Get<float>(const JsonObjectPtr&, std::string_view);
template double JsonUtil::Get<double>(const JsonObjectPtr&, std::string_view);
template std::string JsonUtil::Get<std::string>(const JsonObjectPtr&, std::string_view);
template std::optional<std::string> JsonUtil::Get<std::optional<std::string>>(const JsonObjectPtr&, std::string_view);
template JsonObjectPtr JsonUtil::Get<JsonObjectPtr>(const JsonObjectPtr&, std::string_view);
template JsonArrayPtr JsonUtil::Get<JsonArrayPtr>(const JsonObjectPtr&, std::string_view);
template JsonValue JsonUtil::Get<JsonValue>(const JsonObjectPtr&, std::string_view);

JsonObjectPtr JsonUtil::GetObject(const JsonObjectPtr& origin, std::string_view key) {
  PATCHABLE_STATIC(GetObject, origin, key);
  return Get<JsonObjectPtr>(origin, key);
}

// The result is the array inside the object, not a copy. AddDicValue depends on this when it
// appends to a bucket it has looked up.
JsonArrayPtr JsonUtil::GetArray(const JsonObjectPtr& origin, std::string_view key) {
  PATCHABLE_STATIC(GetArray, origin, key);
  return Get<JsonArrayPtr>(origin, key);
}

template <class T>
T JsonUtil::Extract(const JsonObjectPtr& origin, std::string_view key) {
  PATCHABLE_STATIC(Extract, origin, key);
  // Read into a local first, so the result outlives the removal. A member of another kind is
  // removed too: extracting text as int32_t returns 0 and the text is gone.
  T value = Get<T>(origin, key);
  if (origin) origin->Remove(key);
  return value;
}

template bool JsonUtil::Extract<bool>(const JsonObjectPtr&, std::string_view);
template int32_t JsonUtil::Extract<int32_t>(const JsonObjectPtr&, std::string_view);
template uint32_t JsonUtil::Extract<uint32_t>(const JsonObjectPtr&, std::string_view);
template int64_t JsonUtil::Extract<int64_t>(const JsonObjectPtr&, std::string_view);
template float JsonUtil::Extract<float>(const JsonObjectPtr&, std::string_view);
template double JsonUtil::Extract<double>(const JsonObjectPtr&, std::string_view);
template std::string JsonUtil::Extract<std::string>(const JsonObjectPtr&, std::string_view);
template std::optional<std::string> JsonUtil::Extract<std::optional<std::string>>(const JsonObjectPtr&,
                                                                                   std::string_view);
template JsonObjectPtr JsonUtil::Extract<JsonObjectPtr>(const JsonObjectPtr&, std::string_view);
template JsonArrayPtr JsonUtil::Extract<JsonArrayPtr>(const JsonObjectPtr&, std::string_view);
template JsonValue JsonUtil::Extract<JsonValue>(const JsonObjectPtr&, std::string_view);

std::optional<DateTime> JsonUtil::ParseDateTime(const JsonObjectPtr& origin, std::string_view key) {
  PATCHABLE_STATIC(ParseDateTime, origin, key);
  return DataUtil::ParseDateTime(Get<std::optional<std::string>>(origin, key));
}

// Returns the same object it changed, so calls can be chained.
JsonObjectPtr JsonUtil::Append(const JsonObjectPtr& origin, std::string_view key, JsonValue value) {
  PATCHABLE_STATIC(Append, origin, key, value);
  RequireOrigin(origin);
  origin->Add(std::string(key), std::move(value));
  return origin;
}

void JsonUtil::Set(const JsonObjectPtr& origin, std::string_view key, JsonValue value) {
  PATCHABLE_STATIC_VOID(Set, origin, key, value);
  RequireOrigin(origin);
  origin->Set(std::string(key), std::move(value));
}

JsonObjectPtr JsonUtil::Merge(const JsonObjectPtr& origin, const JsonObjectPtr& other) {
  PATCHABLE_STATIC(Merge, origin, other);
  RequireOrigin(origin);
  if (!other) return origin;
  // By index: merging an object onto itself only replaces values in place.
  for (size_t i = 0; i < other->size(); ++i) origin->Set(other->at(i).first, other->at(i).second);
  return origin;
}

void JsonUtil::Rename(const JsonObjectPtr& origin, std::string_view key, std::string_view newKey) {
  PATCHABLE_STATIC_VOID(Rename, origin, key, newKey);
  RequireOrigin(origin);
  // Without this return, Set would store the value under the same name and Remove would then
  // delete the member altogether.
  if (key == newKey) return;
  const JsonValue* member = origin->Find(key);
  if (member == nullptr) return;
  // `member` points into the object that Set is about to change, so the value is copied out first.
  JsonValue value = *member;
  // A member already stored under the new name is replaced. The old name is removed last, so if
  // Set raises, the original member is still there.
  origin->Set(std::string(newKey), std::move(value));
  origin->Remove(key);
}

JsonObjectPtr JsonUtil::Copy(const JsonObjectPtr& origin) {
  PATCHABLE_STATIC(Copy, origin);
  if (!origin) return nullptr;
  DeepCopier copier;
  // The new root must be held here before Run, since the tasks refer to it only by raw pointer.
  JsonObjectPtr copy = copier.Take(origin).Object();
  copier.Run();
  return copy;
}

JsonArrayPtr JsonUtil::Copy(const JsonArrayPtr& origin) {
  PATCHABLE_STATIC(Copy/array, origin);
  if (!origin) return nullptr;
  DeepCopier copier;
  JsonArrayPtr copy = copier.Take(origin).Array();
  copier.Run();
  return copy;
}

JsonObjectPtr JsonUtil::CreateIdentity() {
  PATCHABLE_STATIC(CreateIdentity);
  return CreateIdentity(DataUtil::GenerateIdentity());
}

JsonObjectPtr JsonUtil::CreateIdentity(int32_t identity) {
  PATCHABLE_STATIC(CreateIdentity/1, identity);
  return MakeObject({{IDENTITY_KEY, identity}});
}

int32_t JsonUtil::GetIdentity(const JsonObjectPtr& origin) {
  PATCHABLE_STATIC(GetIdentity, origin);
  return Get<int32_t>(origin, IDENTITY_KEY);
}

int32_t JsonUtil::ExtractIdentity(const JsonObjectPtr& origin) {
  PATCHABLE_STATIC(ExtractIdentity, origin);
  return Extract<int32_t>(origin, IDENTITY_KEY);
}

void JsonUtil::SetIdentity(const JsonObjectPtr& origin) {
  PATCHABLE_STATIC_VOID(SetIdentity, origin);
  // Checked here as well as in Set, so a null object raises before an identity is generated.
  RequireOrigin(origin);
  SetIdentity(origin, DataUtil::GenerateIdentity());
}

void JsonUtil::SetIdentity(const JsonObjectPtr& origin, int32_t identity) {
  PATCHABLE_STATIC_VOID(SetIdentity/2, origin, identity);
  Set(origin, IDENTITY_KEY, identity);
}

bool JsonUtil::ContainsIdentity(const JsonObjectPtr& origin) {
  PATCHABLE_STATIC(ContainsIdentity, origin);
  // 0 counts as no identity, so an object that stores 0 gives the same answer as one without the
  // member.
  return GetIdentity(origin) != 0;
}

bool JsonUtil::IsIdentity(const JsonObjectPtr& origin, int32_t identity) {
  PATCHABLE_STATIC(IsIdentity, origin, identity);
  return IsInt(origin, IDENTITY_KEY, identity);
}

bool JsonUtil::IsInt(const JsonObjectPtr& origin, std::string_view key, int32_t value) {
  PATCHABLE_STATIC(IsInt, origin, key, value);
  // Contains is needed because Get gives 0 for a missing member, which would otherwise match the
  // value 0. The usual conversion applies: a stored 200.0 matches 200, and a number outside the
  // int32 range raises.
  return origin && origin->Contains(key) && Get<int32_t>(origin, key) == value;
}

JsonObjectPtr JsonUtil::CreateCode(int32_t code) {
  PATCHABLE_STATIC(CreateCode, code);
  return MakeObject({{"code", code}});
}

bool JsonUtil::IsCode(const JsonObjectPtr& origin, int32_t code) {
  PATCHABLE_STATIC(IsCode, origin, code);
  return IsInt(origin, "code", code);
}

bool JsonUtil::Ok(const JsonObjectPtr& origin) {
  PATCHABLE_STATIC(Ok, origin);
  // Exactly 200: a result with code 201 passes CacheOk but not this, so a caller that accepts both
  // has to ask both. A null object or a missing code fails either test.
  return IsCode(origin, 200);
}

bool JsonUtil::CacheOk(const JsonObjectPtr& origin) {
  PATCHABLE_STATIC(CacheOk, origin);
  return IsCode(origin, 201);
}

bool JsonUtil::JsonDataEqual(const JsonValue& data1, const JsonValue& data2) {
  PATCHABLE_STATIC(JsonDataEqual, data1, data2);
  return false;
}

// Command dics and slash paths.
namespace {

// Null for text that is not an integer, for a negative index and for one past the end: with three
// items "2" gives the last and "3" gives null. The pointer goes into the array's storage, so use
// it before the array changes size.
JsonValue* ArrayItem(JsonArray& array, std::string_view index) {
  auto i = ParseInt32(index);
  if (!i || *i < 0 || static_cast<size_t>(*i) >= array.size()) return nullptr;
  return &array[static_cast<size_t>(*i)];
}

template <class T>
std::vector<JsonValue> AsJsonValues(const std::optional<std::vector<T>>& values) {
  std::vector<JsonValue> result;
  // A missing parameter and one with no values both become an empty list; the difference is lost
  // here.
  if (values) result.assign(values->begin(), values->end());
  return result;
}

// Walks the tree with its own stack: depth-first, members in order, arrays through
// their first item only.
class KeyLister {
 public:
  // Paths already in the caller's list count as seen and are not added again. The list is held by
  // reference and must outlive this object.
  KeyLister(std::vector<std::string>& keyList, JsonKeyType keyType)
      : list_(keyList), type_(keyType), seen_(keyList.begin(), keyList.end()) {}

  // For {"a":{"b":1},"c":[{"d":2}]} with an empty parentKey, ALL lists a, a/b, c, c/[i] and
  // c/[i]/d. ObjectOnly keeps the plain values a/b and c/[i]/d, JsonObjecOnly a and c/[i],
  // JsonArrayOnly c, and JsonArrayItemOnly c/[i].
  void Run(const JsonValue& data, const std::string& parentKey) {
    Enter(data, parentKey);
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next == frame.object->size()) {
        frames_.pop_back();
        continue;
      }
      const auto& [name, value] = frame.object->at(frame.next++);
      std::string path = frame.parentKey + name;  // `frame` may move once Enter pushes
      if (type_ == JsonKeyType::ALL) Add(path);
      if (value.IsObject()) {
        if (type_ == JsonKeyType::JsonObjecOnly) Add(path);
        Enter(value, path + "/");
      } else if (value.IsArray()) {
        if (type_ == JsonKeyType::JsonArrayOnly) Add(path);
        Enter(value, path + "/");
      } else if (type_ == JsonKeyType::ObjectOnly) {
        Add(path);
      }
    }
  }

 private:
  // `next` is the member to visit when this frame is on top again, so a parent resumes right after
  // the child it descended into. The object pointer does not own; the tree passed to Run keeps it
  // alive.
  struct Frame {
    const JsonObject* object;
    std::string parentKey;
    size_t next;
  };

  // Arrays directly inside arrays are unwrapped in the loop, one "[i]" per level, so [[1]] under m
  // gives m/[i] and m/[i]/[i]. An empty array ends the walk, and a plain value pushes no frame.
  void Enter(JsonValue data, std::string parentKey) {
    while (const JsonArray* array = data.ArrayRaw()) {
      if (array->empty()) return;
      std::string path = parentKey + "[i]";
      // A copy, because the first item lives in the array that `data` may be holding, and `data`
      // is overwritten below.
      JsonValue first = array->front();
      if (ListsItemPath(first)) Add(path);
      parentKey = path + "/";
      data = std::move(first);
    }
    if (const JsonObject* object = data.ObjectRaw()) frames_.push_back({object, std::move(parentKey), 0});
  }

  // The item's own path follows the rules Run applies to members, except that JsonArrayItemOnly
  // matches here alone. The final return covers values outside the enumeration.
  bool ListsItemPath(const JsonValue& first) const {
    switch (type_) {
      case JsonKeyType::ALL:
      case JsonKeyType::JsonArrayItemOnly: return true;
      case JsonKeyType::JsonObjecOnly: return first.IsObject();
      case JsonKeyType::JsonArrayOnly: return first.IsArray();
      case JsonKeyType::ObjectOnly: return !first.IsContainer();
    }
    return false;
  }

  // The set answers whether a path is new, while the list keeps the order in which paths were
  // first met.
  void Add(const std::string& path) {
    if (seen_.insert(path).second) list_.push_back(path);
  }

  std::vector<std::string>& list_;
  JsonKeyType type_;
  std::unordered_set<std::string> seen_;
  std::vector<Frame> frames_;
};

}  // namespace

JsonObjectPtr JsonUtil::CreateDic(std::string_view type) {
  PATCHABLE_STATIC(CreateDic, type);
  return MakeObject({{DIC_TYPE_KEY, type}});
}

std::optional<std::string> JsonUtil::GetDicType(const JsonObjectPtr& dic) {
  PATCHABLE_STATIC(GetDicType, dic);
  return Get<std::optional<std::string>>(dic, DIC_TYPE_KEY);
}

JsonObjectPtr JsonUtil::AddDicValue(const JsonObjectPtr& dic, std::string_view key, const JsonValue& value) {
  PATCHABLE_STATIC(AddDicValue, dic, key, value);
  const char* bucketName = nullptr;
  // The kind must match exactly: Int64, UInt32, Float, booleans, arrays and null raise, with no
  // conversion to a neighbouring kind. This happens before the dic is looked at.
  switch (value.kind()) {
    case JsonKind::String: bucketName = DIC_STRING_KEY; break;
    case JsonKind::Int32: bucketName = DIC_INT_KEY; break;
    case JsonKind::Double: bucketName = DIC_DOUBLE_KEY; break;
    case JsonKind::Object: bucketName = DIC_DIC_KEY; break;
    default: throw std::runtime_error("Type of value must be string, int, double, JsonObject.");
  }
  if (!dic) throw std::invalid_argument("JsonUtil: the dic to change is null");
  JsonArrayPtr bucket = GetArray(dic, bucketName);
  // Looked up before anything is stored, so a bad hash leaves the dic unchanged.
  JsonObjectPtr entry = FindDicEntry(bucket, key);
  // A member of that name that is not an array also reads as null and is replaced. The local
  // handle and the stored member are the same array, so later pushes reach the dic.
  if (!bucket) {
    bucket = MakeArray();
    dic->Set(bucketName, bucket);
  }
  if (!entry) {
    entry = MakeObject({{"key", key}});
    bucket->push_back(entry);
  }
  JsonArrayPtr values = GetArray(entry, "values");
  if (!values) {
    values = MakeArray();
    entry->Set("values", values);
  }
  // Values under one key accumulate: adding 1 and then 2 under "x" leaves intData as
  // [{"key":"x","values":[1,2]}].
  values->push_back(value);
  return dic;
}

JsonObjectPtr JsonUtil::FindDicEntry(const JsonArrayPtr& bucket, std::string_view key) {
  PATCHABLE_STATIC(FindDicEntry, bucket, key);
  if (!bucket) return nullptr;
  // Computed at most once, and only when an entry without a name is met.
  std::optional<uint32_t> hash;
  for (const JsonValue& item : *bucket) {
    JsonObjectPtr entry = item.Object();
    if (!entry) continue;
    if (const JsonValue* name = entry->Find("key")) {
      // An entry with a name is never found by its hash.
      if (name->String() && *name->String() == key) return entry;
      continue;
    }
    if (!entry->Contains("hash")) continue;
    if (!hash) hash = DataUtil::GetStringHash(key);
    // The first match wins, so a nameless entry with the right hash comes before a later entry
    // with the right name. A hash outside the uint32 range raises JsonOverflowError.
    if (Get<uint32_t>(entry, "hash") == *hash) return entry;
  }
  return nullptr;
}

// Stricter than ReadAs: a value of the wrong kind, null included, raises instead of turning into a
// default. Numbers still convert, so 2.5 in the int bucket reads as 2.
template <class T>
T JsonUtil::ReadDicValue(const JsonValue& value) {
  PATCHABLE_STATIC(ReadDicValue, value);
  if constexpr (std::is_arithmetic_v<T>) {
    return ConvertNumber<T>(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (const std::string* text = value.String()) return *text;
    throw JsonInvalidTypeError(std::string("A dic value of kind ") + JsonKindName(value.kind()) + " is not text.");
  } else {
    if (value.IsObject()) return value.Object();
    throw JsonInvalidTypeError(std::string("A dic value of kind ") + JsonKindName(value.kind()) + " is not an object.");
  }
}

template std::string JsonUtil::ReadDicValue<std::string>(const JsonValue&);
template int32_t JsonUtil::ReadDicValue<int32_t>(const JsonValue&);
template double JsonUtil::ReadDicValue<double>(const JsonValue&);
template JsonObjectPtr JsonUtil::ReadDicValue<JsonObjectPtr>(const JsonValue&);

JsonValue JsonUtil::GetDicValue(const JsonObjectPtr& dic, std::string_view key, std::string_view strType) {
  PATCHABLE_STATIC(GetDicValue/3, dic, key, strType);
  if (strType == "string") {
    // Goes through the list so that a missing parameter gives null rather than "". The int and
    // double cases below give 0 instead. The whole list is converted first, so a bad later value
    // raises even though only the first is returned.
    auto values = GetDicValues<std::string>(dic, key);
    return values && !values->empty() ? JsonValue(values->front()) : JsonValue();
  }
  if (strType == "int") return GetDicValue<int32_t>(dic, key);
  if (strType == "double") return GetDicValue<double>(dic, key);
  if (strType == "JsonObject") return GetDicValue<JsonObjectPtr>(dic, key);
  return {};
}

std::vector<JsonValue> JsonUtil::GetDicValues(const JsonObjectPtr& dic, std::string_view key,
                                              std::string_view strType) {
  // An unknown type name gives the same empty list as a missing parameter; the names are
  // case-sensitive.
  PATCHABLE_STATIC(GetDicValues/3, dic, key, strType);
  if (strType == "string") return AsJsonValues(GetDicValues<std::string>(dic, key));
  if (strType == "int") return AsJsonValues(GetDicValues<int32_t>(dic, key));
  if (strType == "double") return AsJsonValues(GetDicValues<double>(dic, key));
  if (strType == "JsonObject") return AsJsonValues(GetDicValues<JsonObjectPtr>(dic, key));
  return {};
}

// True only when there is at least one value: an entry whose list is empty counts as absent.
bool JsonUtil::DicContainKey(const JsonObjectPtr& dic, std::string_view key, std::string_view strType) {
  PATCHABLE_STATIC(DicContainKey/3, dic, key, strType);
  if (strType == "string") return DicContainKey<std::string>(dic, key);
  if (strType == "int") return DicContainKey<int32_t>(dic, key);
  if (strType == "double") return DicContainKey<double>(dic, key);
  if (strType == "JsonObject") return DicContainKey<JsonObjectPtr>(dic, key);
  return false;
}

JsonValue JsonUtil::GetValueX(const JsonValue& origin, std::string_view strKey) {
  PATCHABLE_STATIC(GetValueX, origin, strKey);
  JsonValue current = origin;
  for (size_t start = 0;;) {
    size_t slash = strKey.find('/', start);
    // The last segment has no slash after it, and a length of npos takes the rest. For list/2/name
    // the segments are "list", "2" and "name", starting at 0, 5 and 7. An empty segment is looked
    // up as an empty key, not skipped.
    std::string_view segment = strKey.substr(start, slash == std::string_view::npos ? slash : slash - start);
    current = GetObject(current, segment);  // the one-step overload: `current` is a JsonValue
    if (current.IsNull() || slash == std::string_view::npos) return current;
    start = slash + 1;
  }
}

void JsonUtil::SetValueX(const JsonValue& origin, std::string_view key, JsonValue newValue) {
  PATCHABLE_STATIC_VOID(SetValueX, origin, key, newValue);
  JsonValue current = origin;
  size_t start = 0;
  for (size_t slash; (slash = key.find('/', start)) != std::string_view::npos; start = slash + 1) {
    current = GetObject(current, key.substr(start, slash - start));
    // Missing steps on the way are not created, so only the last segment can add anything.
    if (current.IsNull()) return;
  }
  std::string_view last = key.substr(start);
  // `current` refers to the container inside the original tree, so the write shows up there. An
  // object gains or replaces the member; an array only has an existing item replaced and never
  // grows.
  if (JsonObject* object = current.ObjectRaw()) {
    object->Set(std::string(last), std::move(newValue));
  } else if (JsonArray* array = current.ArrayRaw()) {
    if (JsonValue* item = ArrayItem(*array, last)) *item = std::move(newValue);
  }
}

JsonValue JsonUtil::GetObject(const JsonValue& data, std::string_view curKey) {
  PATCHABLE_STATIC(GetObject/value, data, curKey);
  if (const JsonObject* object = data.ObjectRaw()) return object->Get(curKey);
  if (JsonArray* array = data.ArrayRaw()) {
    if (const JsonValue* item = ArrayItem(*array, curKey)) return *item;
  }
  return {};
}

void JsonUtil::GetKeyList(const JsonValue& data, std::vector<std::string>& keyList, JsonKeyType keyType,
                          const std::string& parentKey) {
  PATCHABLE_STATIC_VOID(GetKeyList, data, keyList, keyType, parentKey);
  // parentKey is put in front as it stands, so it needs its own trailing slash: "root/" gives
  // root/a, while "root" gives roota.
  KeyLister(keyList, keyType).Run(data, parentKey);
}

}  // namespace qemo
