// Command dics and slash paths.
#include <limits>
#include <unordered_set>

#include "core/data_util.h"
#include "core/decimal.h"
#include "core/json_util.h"

#define PATCH_CLASS JsonUtil

namespace qemo {

namespace {



// Gives null for text that is not an int32, for a negative index and for one at or past the end:
// "3" in an array of three finds nothing. The pointer leads into the array's own storage, so use
// it before the array grows.
JsonValue* ArrayItem(JsonArray& array, std::string_view index) {
  auto i = ParseInt32(index);
  if (!i || *i < 0 || static_cast<size_t>(*i) >= array.size()) return nullptr;
  return &array[static_cast<size_t>(*i)];
}

// No list and an empty list both come out as an empty vector, so callers cannot tell them apart.
template <class T>
std::vector<JsonValue> AsJsonValues(const std::optional<std::vector<T>>& values) {
  std::vector<JsonValue> result;
  if (values) result.assign(values->begin(), values->end());
  return result;
}

// Walks the tree with its own stack: depth-first, members in order, arrays through
// their first item only.
class KeyLister {
 public:
  // Seeding seen_ from the caller's list keeps a second run over the same list from adding paths
  // it already holds.
  KeyLister(std::vector<std::string>& keyList, JsonKeyType keyType)
      : list_(keyList), type_(keyType), seen_(keyList.begin(), keyList.end()) {}

  // With ALL and an empty parentKey, {"a":{"b":1},"c":[{"d":2}]} lists a, a/b, c, c/[i], c/[i]/d.
  // ObjectOnly keeps just the leaves, a/b and c/[i]/d.
  void Run(const JsonValue& data, const std::string& parentKey) {
    Enter(data, parentKey);
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next == frame.object->size()) {
        frames_.pop_back();
        continue;
      }
      // The index moves on before the child is entered, so the parent resumes at its following
      // member once the child's frame is popped.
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
  struct Frame {
    // Borrowed, not owned: Enter takes it from a local JsonValue that is gone when it returns. The
    // walk relies on copies of a JsonValue sharing one object, and on the tree staying unchanged
    // meanwhile.
    const JsonObject* object;
    std::string parentKey;
    size_t next;
  };

  void Enter(JsonValue data, std::string parentKey) {
    // Nested arrays are unwrapped here without a frame: [[1]] under "m/" goes through "m/[i]" and
    // "m/[i]/[i]". An empty array ends the descent before any path is added for its items.
    while (const JsonArray* array = data.ArrayRaw()) {
      if (array->empty()) return;
      std::string path = parentKey + "[i]";
      // Taken out before `data` is overwritten, because `array` points into what `data` holds.
      JsonValue first = array->front();
      if (ListsItemPath(first)) Add(path);
      parentKey = path + "/";
      data = std::move(first);
    }
    if (const JsonObject* object = data.ObjectRaw()) frames_.push_back({object, std::move(parentKey), 0});
  }

  // Decides for "[i]" paths by the kind of the first item: JsonObjecOnly lists them for [{}] but
  // not for [1]. JsonArrayItemOnly has no branch in Run, so it yields these paths and no member
  // paths.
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

// Values are grouped by kind, then by key: adding 5 and then 7 under "n" leaves one entry
// {"key":"n","values":[5,7]} in the int bucket. The same key may also have an entry in another
// kind's bucket. The dic passed in is changed and returned, so calls can be chained.
JsonObjectPtr JsonUtil::AddDicValue(const JsonObjectPtr& dic, std::string_view key, const JsonValue& value) {
  PATCHABLE_STATIC(AddDicValue, dic, key, value);
  const char* bucketName = nullptr;
  // The match is exact: Int64, UInt32, Float, Bool, Null and Array values throw, before the dic is
  // touched.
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
  if (!bucket) {
    bucket = MakeArray();
    dic->Set(bucketName, bucket);
  }
  // An entry found by its hash is reused as it is and gains no "key"; only new entries are stored
  // by name.
  if (!entry) {
    entry = MakeObject({{"key", key}});
    bucket->push_back(entry);
  }
  JsonArrayPtr values = GetArray(entry, "values");
  if (!values) {
    values = MakeArray();
    entry->Set("values", values);
  }
  values->push_back(value);
  return dic;
}

// The first match in bucket order wins, whether by name or by hash. Items that are not objects are
// skipped, and so are entries with neither "key" nor "hash".
JsonObjectPtr JsonUtil::FindDicEntry(const JsonArrayPtr& bucket, std::string_view key) {
  PATCHABLE_STATIC(FindDicEntry, bucket, key);
  if (!bucket) return nullptr;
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
    // Computed at most once per search, and not at all while the entries passed carry names.
    if (!hash) hash = DataUtil::GetStringHash(key);
    if (Get<uint32_t>(entry, "hash") == *hash) return entry;
  }
  return nullptr;
}

// Numbers go through ConvertNumber, but text and objects must already be of that kind: a stored 5
// read as std::string throws instead of giving "5".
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

// The template's body is in this source file, so other files can link only against the types
// instantiated here; a further type needs its own line.
template std::string JsonUtil::ReadDicValue<std::string>(const JsonValue&);
template int32_t JsonUtil::ReadDicValue<int32_t>(const JsonValue&);
template double JsonUtil::ReadDicValue<double>(const JsonValue&);
template JsonObjectPtr JsonUtil::ReadDicValue<JsonObjectPtr>(const JsonValue&);

JsonValue JsonUtil::GetDicValue(const JsonObjectPtr& dic, std::string_view key, std::string_view strType) {
  PATCHABLE_STATIC(GetDicValue/3, dic, key, strType);
  // Goes through the list so that a missing key gives null, distinct from a stored empty text.
  if (strType == "string") {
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
  PATCHABLE_STATIC(GetDicValues/3, dic, key, strType);
  if (strType == "string") return AsJsonValues(GetDicValues<std::string>(dic, key));
  if (strType == "int") return AsJsonValues(GetDicValues<int32_t>(dic, key));
  if (strType == "double") return AsJsonValues(GetDicValues<double>(dic, key));
  if (strType == "JsonObject") return AsJsonValues(GetDicValues<JsonObjectPtr>(dic, key));
  // An unrecognised type name looks the same as a key without values.
  return {};
}

bool JsonUtil::DicContainKey(const JsonObjectPtr& dic, std::string_view key, std::string_view strType) {
  PATCHABLE_STATIC(DicContainKey/3, dic, key, strType);
  if (strType == "string") return DicContainKey<std::string>(dic, key);
  if (strType == "int") return DicContainKey<int32_t>(dic, key);
  if (strType == "double") return DicContainKey<double>(dic, key);
  if (strType == "JsonObject") return DicContainKey<JsonObjectPtr>(dic, key);
  // Unlike AddDicValue, which throws for a kind it has no bucket for, an unknown type name is
  // simply not contained.
  return false;
}

// "a/0/b" on {"a":[{"b":5}]} steps to the array, its first item, then 5. An empty path does not
// return the origin: it looks up the segment "".
JsonValue JsonUtil::GetValueX(const JsonValue& origin, std::string_view strKey) {
  PATCHABLE_STATIC(GetValueX, origin, strKey);
  JsonValue current = origin;
  for (size_t start = 0;;) {
    size_t slash = strKey.find('/', start);
    std::string_view segment = strKey.substr(start, slash == std::string_view::npos ? slash : slash - start);
    current = GetObject(current, segment);  // the one-step overload: `current` is a JsonValue
    // A missing step and a stored null both end the walk with null.
    if (current.IsNull() || slash == std::string_view::npos) return current;
    start = slash + 1;
  }
}

// Writes into the container the path leads to, reached through copies that share it with the
// origin. Missing steps on the way are not created; the call then does nothing.
void JsonUtil::SetValueX(const JsonValue& origin, std::string_view key, JsonValue newValue) {
  PATCHABLE_STATIC_VOID(SetValueX, origin, key, newValue);
  JsonValue current = origin;
  size_t start = 0;
  // Stops before the last segment, which names the place to write: "a/b/c" walks a and b and
  // leaves "c". Without a slash the origin itself is written to.
  for (size_t slash; (slash = key.find('/', start)) != std::string_view::npos; start = slash + 1) {
    current = GetObject(current, key.substr(start, slash - start));
    if (current.IsNull()) return;
  }
  std::string_view last = key.substr(start);
  // An object gains the member if it lacks it, but an array only has existing items replaced: an
  // index equal to its size is ignored. Any other kind is left alone.
  if (JsonObject* object = current.ObjectRaw()) {
    object->Set(std::string(last), std::move(newValue));
  } else if (JsonArray* array = current.ArrayRaw()) {
    if (JsonValue* item = ArrayItem(*array, last)) *item = std::move(newValue);
  }
}

// The container decides how the key is read: "0" is a member name in an object and an index in an
// array. Other kinds give null.
JsonValue JsonUtil::GetObject(const JsonValue& data, std::string_view curKey) {
  PATCHABLE_STATIC(GetObject/value, data, curKey);
  if (const JsonObject* object = data.ObjectRaw()) return object->Get(curKey);
  if (JsonArray* array = data.ArrayRaw()) {
    if (const JsonValue* item = ArrayItem(*array, curKey)) return *item;
  }
  return {};
}

// Appends to keyList without clearing it. parentKey is put before the names as it stands, so it
// needs its own trailing slash: "a" with member "b" gives "ab".
void JsonUtil::GetKeyList(const JsonValue& data, std::vector<std::string>& keyList, JsonKeyType keyType,
                          const std::string& parentKey) {
  PATCHABLE_STATIC_VOID(GetKeyList, data, keyList, keyType, parentKey);
  KeyLister(keyList, keyType).Run(data, parentKey);
}

}  // namespace qemo
