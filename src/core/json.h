// JSON values: the one data type every message, store value and window data uses.
//
// Objects and arrays are shared nodes: copying a JsonValue that holds one copies the
// pointer, not the node. Objects keep the order in which members were added and find
// members quickly by key. The numeric kinds are kept apart (a received whole number is
// int64, other received numbers double; the program also writes int32, uint32 and float),
// because equality and the dic buckets depend on the exact kind.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace qemo {

class JsonObject;
class JsonArray;
class JsonTreeBuilder;
class JsonTapeBuilder;
using JsonObjectPtr = std::shared_ptr<JsonObject>;
using JsonArrayPtr = std::shared_ptr<JsonArray>;

enum class JsonKind : uint8_t { Null, Bool, Int32, UInt32, Int64, Float, Double, String, Object, Array };

const char* JsonKindName(JsonKind kind);

// A failed read of JSON text; the message names the byte offset.
class JsonParseError : public std::runtime_error {
 public:
  JsonParseError(const std::string& reason, size_t offset);
  size_t offset() const { return offset_; }

 private:
  size_t offset_;
};

// A member added under a key the object already has.
class JsonDuplicateKeyError : public std::invalid_argument {
 public:
  explicit JsonDuplicateKeyError(std::string_view key);
};

// A number that does not fit the integer type asked for.
class JsonOverflowError : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

// A value of a kind that cannot be read as the type asked for.
class JsonInvalidTypeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class JsonValue {
 public:
  JsonValue() = default;
  JsonValue(std::nullptr_t) {}
  JsonValue(const JsonValue&) = default;
  JsonValue& operator=(const JsonValue&) = default;
  // A moved-from value is null, never a container kind without a node.
  JsonValue(JsonValue&& other) noexcept : v_(std::move(other.v_)) { other.v_.emplace<0>(); }
  JsonValue& operator=(JsonValue&& other) noexcept {
    if (this != &other) {
      v_ = std::move(other.v_);
      other.v_.emplace<0>();
    }
    return *this;
  }
  JsonValue(bool v) : v_(v) {}
  JsonValue(int32_t v) : v_(v) {}
  JsonValue(uint32_t v) : v_(v) {}
  JsonValue(int64_t v) : v_(v) {}
  JsonValue(float v) : v_(v) {}
  JsonValue(double v) : v_(v) {}
  JsonValue(std::string v) : v_(std::move(v)) {}
  JsonValue(std::string_view v) : v_(std::in_place_type<std::string>, v) {}
  JsonValue(const char* v) : v_(std::in_place_type<std::string>, v) {}
  // A null node makes a null value.
  JsonValue(JsonObjectPtr v) : v_(Node(std::move(v))) {}
  JsonValue(JsonArrayPtr v) : v_(Node(std::move(v))) {}
  template <class T>
    requires std::is_base_of_v<JsonObject, T>
  JsonValue(std::shared_ptr<T> v) : JsonValue(JsonObjectPtr(std::move(v))) {}

  JsonKind kind() const { return static_cast<JsonKind>(v_.index()); }
  bool IsNull() const { return kind() == JsonKind::Null; }
  bool IsBool() const { return kind() == JsonKind::Bool; }
  bool IsString() const { return kind() == JsonKind::String; }
  bool IsObject() const { return kind() == JsonKind::Object; }
  bool IsArray() const { return kind() == JsonKind::Array; }
  bool IsContainer() const { return IsObject() || IsArray(); }
  // Any of the integer or floating kinds; booleans and text are not numbers.
  bool IsNumber() const {
    auto k = kind();
    return k >= JsonKind::Int32 && k <= JsonKind::Double;
  }
  bool IsInteger() const {
    auto k = kind();
    return k >= JsonKind::Int32 && k <= JsonKind::Int64;
  }

  // Exact-kind access: a pointer to the held value, or null for another kind.
  template <class T>
  const T* If() const {
    return std::get_if<T>(&v_);
  }
  template <class T>
  T* If() {
    return std::get_if<T>(&v_);
  }
  const std::string* String() const { return If<std::string>(); }
  // The node itself, or null for another kind.
  JsonObjectPtr Object() const {
    auto p = If<JsonObjectPtr>();
    return p ? *p : nullptr;
  }
  JsonArrayPtr Array() const {
    auto p = If<JsonArrayPtr>();
    return p ? *p : nullptr;
  }
  JsonObject* ObjectRaw() const {
    auto p = If<JsonObjectPtr>();
    return p ? p->get() : nullptr;
  }
  JsonArray* ArrayRaw() const {
    auto p = If<JsonArrayPtr>();
    return p ? p->get() : nullptr;
  }
  // A number as a double (0 for anything else).
  double NumberAsDouble() const;

  // Deep equality with exact kinds: int64 5 and int32 5 differ; nodes compare by content.
  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  using Variant = std::variant<std::monostate, bool, int32_t, uint32_t, int64_t, float, double, std::string,
                               JsonObjectPtr, JsonArrayPtr>;
  template <class N>
  static Variant Node(std::shared_ptr<N>&& node) {
    if (!node) return Variant();
    return Variant(std::in_place_type<std::shared_ptr<N>>, std::move(node));
  }
  Variant v_;
};

// An object: members in insertion order, found by key through a hash index once the
// object grows past a few members.
class JsonObject {
 public:
  using Member = std::pair<std::string, JsonValue>;

  JsonObject() = default;
  JsonObject(std::initializer_list<Member> members);
  JsonObject(const JsonObject&) = default;
  JsonObject(JsonObject&&) noexcept = default;
  JsonObject& operator=(const JsonObject&) = default;
  JsonObject& operator=(JsonObject&&) noexcept = default;
  ~JsonObject();

  size_t size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }
  const std::vector<Member>& members() const { return members_; }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }
  const Member& at(size_t i) const { return members_[i]; }

  // The member's value, or null when absent.
  const JsonValue* Find(std::string_view key) const;
  JsonValue* Find(std::string_view key);
  bool Contains(std::string_view key) const { return IndexOf(key) != npos; }
  // The member's value, or a null value when absent.
  JsonValue Get(std::string_view key) const;

  // Adds a member; a key already present raises JsonDuplicateKeyError and changes nothing.
  void Add(std::string key, JsonValue value);
  // Replaces the member's value in place, or appends the member.
  void Set(std::string key, JsonValue value);
  JsonValue& operator[](std::string_view key);  // adds a null member when absent
  bool Remove(std::string_view key);
  void Clear();

  static constexpr size_t npos = static_cast<size_t>(-1);
  size_t IndexOf(std::string_view key) const;

 private:
  friend class JsonTreeBuilder;  // the readers fill new objects at their final size
  friend class JsonTapeBuilder;
  void IndexInsert(size_t position);
  void Reindex();
  // Sizes the hash index for this many members before they are added.
  void ReserveIndex(size_t members);
  std::vector<Member> members_;
  std::vector<uint32_t> slots_;  // open addressing: position + 1, 0 empty; used past kLinearLimit
};

class JsonArray : public std::vector<JsonValue> {
 public:
  using std::vector<JsonValue>::vector;
  JsonArray(const JsonArray&) = default;
  JsonArray(JsonArray&&) noexcept = default;
  JsonArray& operator=(const JsonArray&) = default;
  JsonArray& operator=(JsonArray&&) noexcept = default;
  ~JsonArray();
};

// Fresh nodes.
inline JsonObjectPtr MakeObject() { return std::make_shared<JsonObject>(); }
inline JsonObjectPtr MakeObject(std::initializer_list<JsonObject::Member> members) {
  return std::make_shared<JsonObject>(members);
}
inline JsonArrayPtr MakeArray() { return std::make_shared<JsonArray>(); }
inline JsonArrayPtr MakeArray(std::initializer_list<JsonValue> items) { return std::make_shared<JsonArray>(items); }

// Reads JSON text. Raises JsonParseError (with the offset) for invalid text,
// invalid UTF-8, truncated text or trailing garbage.
JsonValue ParseJson(std::string_view text);
// The same, requiring an object at the top; another kind raises JsonParseError at offset 0.
JsonObjectPtr ParseJsonObject(std::string_view text);

// Compact JSON text. Integers as integers, floats and doubles in shortest round-trip
// form with a '.' or an exponent; NaN and infinities as null.
std::string WriteJson(const JsonValue& value);
void WriteJson(const JsonValue& value, std::string& out);

}  // namespace qemo
