/*
 * Turns a JSON description of messages into a tree of ProtobufMessage objects, then walks that
 * tree to write JSON objects as bytes and to read bytes back. FromJson reads the messages first
 * and links field types to them afterwards, because a field may name a message that is read later.
 * Encode and Decode start at a top-level message with depth 0 and recurse through field.message.
 * The finished tree is const and shared by copies of the schema, while the output string or read
 * position belongs to one call. A refused input throws ProtobufError, so no partial result gets
 * out.
 */
#include "net/wire/protobuf_schema.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/patch_slot.h"
#include "net/wire/utf8.h"

#define PATCH_CLASS ProtobufSchema

namespace qemo::net {

// Reading a schema from its JSON form.
struct ProtobufSchema::Root {
  ProtobufMessageMap messages;
};

namespace {

// A field key is the tag shifted left by 3 plus a wire type, so this limit keeps keys within 32
// bits: 536870911 << 3 | 7 is 4294967295.
constexpr int64_t kMaxTag = (int64_t{1} << 29) - 1;

// Returns at least one word, even for empty text, so words[0] exists. Two spaces in a row give an
// empty word between them, which changes the count that ReadWrittenEntry goes by. The views point
// into `text`.
std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = 0;
  for (;;) {
    size_t space = text.find(' ', start);
    words.push_back(text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) return words;
    start = space + 1;
  }
}

std::optional<int64_t> IntegerOf(const JsonValue& value) {
  if (auto v = value.If<int64_t>()) return *v;
  if (auto v = value.If<int32_t>()) return *v;
  if (auto v = value.If<uint32_t>()) return *v;
  return std::nullopt;
}

// Matching is case-sensitive and built-in names win: a message named "string" cannot serve as a
// field type, while "uint32" is looked up as a message.
ProtobufType TypeNamed(std::string_view name) {
  if (name == "uInt32") return ProtobufType::UInt32;
  if (name == "sInt32") return ProtobufType::SInt32;
  if (name == "int32") return ProtobufType::Int32;
  if (name == "float") return ProtobufType::Float;
  if (name == "double") return ProtobufType::Double;
  if (name == "string") return ProtobufType::String;
  return ProtobufType::Message;  // settled once every message is known
}

class SchemaReader {
 public:
  std::unique_ptr<ProtobufMessage> ReadMessage(std::string name, const JsonValue& value, int depth) {
    const JsonObject* object = value.ObjectRaw();
    if (!object) Fail(name, "is not an object");
    if (depth > ProtobufSchema::MAX_DEPTH) Fail(name, "nests messages too deeply");
    auto message = std::make_unique<ProtobufMessage>();
    // From here on errors must use message->name, since `name` has been moved from.
    message->name = std::move(name);
    for (const auto& [key, member] : *object) {
      // A space in the key marks the written form. The test is made per entry, so one message may
      // mix written and parsed entries.
      if (key.find(' ') != std::string::npos) {
        ReadWrittenEntry(*message, key, member, depth);
      } else if (key == "__messages") {
        const JsonObject* nested = member.ObjectRaw();
        if (!nested) Fail(message->name, "has a \"__messages\" member that is not an object");
        for (const auto& [nestedName, nestedValue] : *nested) AddNested(*message, nestedName, nestedValue, depth);
      } else if (key == "__tags") {
        // derived from the fields
      } else if (const JsonObject* field = member.ObjectRaw()) {
        // These values stay in named locals because the pointers taken from them are used until
        // AddField returns.
        const JsonValue optionValue = field->Get("option");
        const JsonValue typeValue = field->Get("type");
        const std::string* option = optionValue.String();
        const std::string* type = typeValue.String();
        if (!option || !type) Fail(message->name, "has field \"" + key + "\" without option and type");
        AddField(*message, *option, *type, key, field->Get("tag"));
      } else {
        Fail(message->name, "has an entry \"" + key + "\" that is neither a field nor a message");
      }
    }
    return message;
  }

  // Field types name messages; resolves them now that every message exists.
  void Resolve(ProtobufMessage& message, const ProtobufMessageMap& top) {
    // Looks only in this message's own nested map and then at the top level, where keys keep their
    // prefix: type "Player" matches the nested key "Player" or the top-level key "message Player".
    for (auto& field : message.fields) {
      if (field.type != ProtobufType::Message) continue;
      const ProtobufMessage* target = nullptr;
      if (auto it = message.nested.find(field.typeName); it != message.nested.end()) {
        target = it->second.get();
      } else if (auto global = top.find("message " + field.typeName); global != top.end()) {
        target = global->second.get();
      }
      field.message = target;
      // After this, a field still typed Message has a non-null target, which Encoder and Decoder
      // rely on when they dereference field.message.
      if (!target) field.type = ProtobufType::Unsupported;
    }
    // Descends through the owned messages, not through field.message, so a message that refers to
    // itself does not cause endless recursion.
    for (auto& [name, nested] : message.nested) Resolve(*nested, top);
  }

  [[noreturn]] static void Fail(const std::string& message, const std::string& what) {
    throw ProtobufError("protobuf schema: message \"" + message + "\" " + what);
  }

 private:
  void ReadWrittenEntry(ProtobufMessage& message, const std::string& key, const JsonValue& member, int depth) {
    auto words = SplitWords(key);
    // "message Player" has two words and declares a nested message; "required string tag" has
    // three and declares a field. Other counts are refused, and so is "message a b", whose first
    // word is no known option.
    if (words[0] == "message" && words.size() == 2) {
      AddNested(message, std::string(words[1]), member, depth);
    } else if (words.size() == 3) {
      AddField(message, words[0], words[1], words[2], member);
    } else {
      Fail(message.name, "has an entry \"" + key + "\" that is neither a field nor a message");
    }
  }

  void AddNested(ProtobufMessage& message, const std::string& name, const JsonValue& value, int depth) {
    // Both JSON forms fill the same map, so a "message Player" entry clashes with a Player inside
    // "__messages". An empty name is refused too.
    if (name.empty() || message.nested.contains(name)) Fail(message.name, "declares message \"" + name + "\" twice");
    auto nested = ReadMessage(name, value, depth + 1);
    message.nested.emplace(name, std::move(nested));
  }

  void AddField(ProtobufMessage& message, std::string_view option, std::string_view type, std::string_view name,
                const JsonValue& tagValue) {
    ProtobufField field;
    field.name = std::string(name);
    if (option == "required") {
      field.rule = ProtobufRule::Required;
    } else if (option == "optional") {
      field.rule = ProtobufRule::Optional;
    } else if (option == "repeated") {
      field.rule = ProtobufRule::Repeated;
    } else {
      Fail(message.name, "has field \"" + field.name + "\" with unknown option \"" + std::string(option) + "\"");
    }
    auto tag = IntegerOf(tagValue);
    // The range is checked in 64 bits before the cast below, otherwise 4294967297 would be cut to
    // tag 1.
    if (!tag || *tag < 1 || *tag > kMaxTag) Fail(message.name, "has field \"" + field.name + "\" without a valid tag");
    field.tag = static_cast<uint32_t>(*tag);
    field.typeName = std::string(type);
    field.type = TypeNamed(type);
    if (type.empty() || name.empty()) Fail(message.name, "has a field without name or type");
    // Unique names and tags let FieldNamed and FieldTagged stop at the first match.
    for (const auto& other : message.fields) {
      if (other.name == field.name) Fail(message.name, "declares field \"" + field.name + "\" twice");
      if (other.tag == field.tag) Fail(message.name, "uses tag " + std::to_string(field.tag) + " twice");
    }
    message.fields.push_back(std::move(field));
  }
};

}  // namespace

// Holds an empty Root, not a null pointer, so the lookups can dereference root_ on a default
// schema.
ProtobufSchema::ProtobufSchema() : root_(std::make_shared<const Root>()) {}

ProtobufSchema::ProtobufSchema(std::shared_ptr<const Root> root) : root_(std::move(root)) {}

ProtobufSchema ProtobufSchema::FromJson(const JsonObjectPtr& protos) {
  PATCHABLE_STATIC(FromJson, protos);
  auto root = std::make_shared<Root>();
  // A null description gives a schema without messages, not an error.
  if (!protos) return ProtobufSchema(std::move(root));
  SchemaReader reader;
  for (const auto& [name, value] : *protos) {
    root->messages.emplace(name, reader.ReadMessage(name, value, 0));
  }
  // Needs the complete map, so it cannot be merged into the loop above. The pointers it stores
  // stay valid because each message is a separate heap object owned by its map.
  for (auto& [name, message] : root->messages) reader.Resolve(*message, root->messages);
  return ProtobufSchema(std::move(root));
}

bool ProtobufSchema::Contains(std::string_view name) const {
  PATCHABLE(Contains, name);
  return root_->messages.find(name) != root_->messages.end();
}

bool ProtobufSchema::empty() const {
  PATCHABLE(empty);
  return root_->messages.empty();
}

// Sees top-level names only, with any "message " prefix included. The pointer is valid as long as
// some copy of the schema keeps the root alive.
const ProtobufMessage* ProtobufSchema::Find(std::string_view name) const {
  PATCHABLE(Find, name);
  auto it = root_->messages.find(name);
  return it == root_->messages.end() ? nullptr : it->second.get();
}

// Encoding values to bytes and decoding bytes to values by a schema.
namespace {

// These are the low three bits of a key. Keys with the values 3, 4, 6 or 7 match no field type, so
// Decoder refuses them.
enum Wire : uint8_t { kVarint = 0, kFixed64 = 1, kLength = 2, kFixed32 = 5 };

Wire WireOf(ProtobufType type) {
  switch (type) {
    case ProtobufType::Double: return kFixed64;
    case ProtobufType::Float: return kFixed32;
    case ProtobufType::String:
    case ProtobufType::Message: return kLength;
    // Integers end up here. Unsupported would too, but both callers refuse it before asking.
    default: return kVarint;
  }
}

// Numbers repeat as one run: tag, count, elements.
bool IsNumber(ProtobufType type) {
  // A repeated number keeps the wire type of a single one: the key for a repeated int32 with tag 3
  // is 3 << 3 | 0, or 24.
  return type == ProtobufType::UInt32 || type == ProtobufType::SInt32 || type == ProtobufType::Int32 ||
         type == ProtobufType::Float || type == ProtobufType::Double;
}

// Writes seven bits per byte, lowest first, with the high bit set on all but the last: 300 becomes
// AC 02. Ten bytes are enough for 64 bits.
void PutVarint(std::string& out, uint64_t v) {
  char bytes[10];
  size_t n = 0;
  while (v >= 0x80) {
    bytes[n++] = static_cast<char>(v | 0x80);
    v >>= 7;
  }
  bytes[n++] = static_cast<char>(v);
  out.append(bytes, n);
}

// Has to agree with PutVarint's byte count: 127 takes one byte, 128 two and 16384 three.
size_t VarintSize(uint64_t v) {
  size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Shifting the bits out gives little-endian order on any host: 1.0f, with bits 3F800000, is
// written as 00 00 80 3F. `size` must not exceed 8.
void PutFixed(std::string& out, uint64_t bits, size_t size) {
  char bytes[8];
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(bits >> (8 * i));
  out.append(bytes, size);
}

// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so small negative numbers stay short. The cast comes before the
// shift to keep the shift unsigned.
uint64_t ZigZag(int64_t n) { return (static_cast<uint64_t>(n) << 1) ^ static_cast<uint64_t>(n >> 63); }
// The lowest bit becomes a mask of all zeros or all ones: 3 gives 1 ^ ~0, which is -2.
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1)); }

[[noreturn]] void Fail(const ProtobufMessage& message, const std::string& what) {
  throw ProtobufError("protobuf: message \"" + message.name + "\": " + what);
}
[[noreturn]] void FailField(const ProtobufMessage& message, const ProtobufField& field, const std::string& what) {
  Fail(message, "field \"" + field.name + "\" " + what);
}

class Encoder {
 public:
  explicit Encoder(std::string& out) : out_(out) {}

  void Message(const ProtobufMessage& message, const JsonObject& object, int depth) {
    if (depth > ProtobufSchema::MAX_DEPTH) Fail(message, "values nest deeper than the limit");
    for (const auto& [name, value] : object) {
      // Tested before the field is looked up, so a null is accepted even for a field of an
      // Unsupported type.
      if (value.IsNull()) continue;
      const ProtobufField* field = FieldNamed(message, name);
      if (!field) continue;
      if (field->type == ProtobufType::Unsupported) {
        FailField(message, *field, "has type \"" + field->typeName + "\", which is not supported");
      }
      if (field->rule == ProtobufRule::Repeated) {
        Repeated(message, *field, value, depth);
      } else {
        Tag(*field);
        Value(message, *field, value, depth);
      }
    }
    // The loop above sees only members that are present, so absent required fields need this
    // second pass. Bytes already appended are dropped when the exception leaves Encode.
    for (const auto& field : message.fields) {
      if (field.rule != ProtobufRule::Required) continue;
      const JsonValue* value = object.Find(field.name);
      if (!value || value->IsNull()) FailField(message, field, "is required but missing");
    }
  }

 private:
  static const ProtobufField* FieldNamed(const ProtobufMessage& message, std::string_view name) {
    for (const auto& field : message.fields) {
      if (field.name == name) return &field;
    }
    return nullptr;
  }

  // Tag 1 of type string gives 1 << 3 | 2, the single byte 0A.
  void Tag(const ProtobufField& field) { PutVarint(out_, (uint64_t{field.tag} << 3) | WireOf(field.type)); }

  void Repeated(const ProtobufMessage& message, const ProtobufField& field, const JsonValue& value, int depth) {
    const JsonArray* items = value.ArrayRaw();
    if (!items) FailField(message, field, "is repeated but the value is not an array");
    // An empty array writes nothing, so the decoded object will not have that member.
    if (items->empty()) return;
    if (IsNumber(field.type)) {
      // For an int32 field with tag 3, the array [1, -1] becomes 18 02 02 01: key, count, then the
      // two zigzag values.
      Tag(field);
      PutVarint(out_, items->size());
      for (const auto& item : *items) Value(message, field, item, depth);
    } else {
      for (const auto& item : *items) {
        Tag(field);
        Value(message, field, item, depth);
      }
    }
  }

  // Writes the payload alone; the key is the caller's job, because a run of numbers has one key
  // for many values.
  void Value(const ProtobufMessage& message, const ProtobufField& field, const JsonValue& value, int depth) {
    switch (field.type) {
      case ProtobufType::UInt32: {
        int64_t n = Integer(message, field, value);
        // Checked after the fraction is cut, so -0.5 passes as 0 while -1 is refused.
        if (n < 0) FailField(message, field, "is unsigned but the value is negative");
        PutVarint(out_, static_cast<uint64_t>(n));
        break;
      }
      case ProtobufType::SInt32:
      case ProtobufType::Int32: PutVarint(out_, ZigZag(Integer(message, field, value))); break;
      case ProtobufType::Float: {
        float f = static_cast<float>(Number(message, field, value));
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        PutFixed(out_, bits, 4);
        break;
      }
      case ProtobufType::Double: {
        double d = Number(message, field, value);
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        PutFixed(out_, bits, 8);
        break;
      }
      case ProtobufType::String: {
        const std::string* text = value.String();
        if (!text) FailField(message, field, "needs a text value");
        // The length counts bytes, not characters.
        PutVarint(out_, text->size());
        out_ += *text;
        break;
      }
      case ProtobufType::Message: {
        const JsonObject* object = value.ObjectRaw();
        if (!object) FailField(message, field, "needs an object value");
        // One byte for the length, widened afterwards in the rare case it needs more.
        size_t start = out_.size();
        out_.push_back('\0');
        Message(*field.message, *object, depth + 1);
        // The body starts one byte after `start`. With 300 bytes the width is 2, so the body moves
        // up by one and the length is written as AC 02. `start` is an offset because out_ may
        // reallocate as it grows.
        size_t length = out_.size() - start - 1;
        size_t width = VarintSize(length);
        if (width > 1) out_.insert(start + 1, width - 1, '\0');
        for (size_t i = 0; i < width; ++i, length >>= 7) {
          out_[start + i] = static_cast<char>((length & 0x7F) | (i + 1 < width ? 0x80 : 0));
        }
        break;
      }
      case ProtobufType::Unsupported: break;  // refused by the caller
    }
  }

  static double Number(const ProtobufMessage& message, const ProtobufField& field, const JsonValue& value) {
    if (!value.IsNumber()) FailField(message, field, "needs a number, not " + std::string(JsonKindName(value.kind())));
    return value.NumberAsDouble();
  }

  // Whole numbers as they are; fractions are cut toward zero, as the server's encoder does.
  static int64_t Integer(const ProtobufMessage& message, const ProtobufField& field, const JsonValue& value) {
    // Integer kinds are returned before any use of double, which cannot hold 9007199254740993
    // exactly.
    if (auto v = value.If<int64_t>()) return *v;
    if (auto v = value.If<int32_t>()) return *v;
    if (auto v = value.If<uint32_t>()) return *v;
    double d = Number(message, field, value);
    // Written as a negated comparison so that NaN fails as well as infinities and values of 2^63
    // or more in size. The cast below would be undefined for them.
    if (!(std::fabs(d) < 9223372036854775808.0)) FailField(message, field, "has a number out of the integer range");
    return static_cast<int64_t>(d);
  }

  std::string& out_;
};

// A single cursor, p_, moves through the whole input, and nested messages differ only in the `end`
// they are given. Reads check against `end` before advancing, so p_ does not pass it.
class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : begin_(bytes.data()), p_(bytes.data()) {}

  JsonObjectPtr Message(const ProtobufMessage& message, const char* end, int depth) {
    if (depth > ProtobufSchema::MAX_DEPTH) Fail(message, "messages nest deeper than the limit");
    auto object = MakeObject();
    while (p_ < end) {
      size_t at = Offset();
      uint64_t key = Varint(message, end);
      const ProtobufField* field = FieldTagged(message, key >> 3);
      // Unknown tags are an error here, not skipped. The tag is compared in 64 bits, so an
      // oversized one cannot wrap round to a known field.
      if (!field) Fail(message, "unknown field tag " + std::to_string(key >> 3) + At(at));
      if (field->type == ProtobufType::Unsupported) {
        FailField(message, *field, "has type \"" + field->typeName + "\", which is not supported");
      }
      if ((key & 7) != WireOf(field->type)) {
        FailField(message, *field, "arrives with wire type " + std::to_string(key & 7) + At(at));
      }
      if (field->rule != ProtobufRule::Repeated) {
        object->Set(field->name, Value(message, *field, end, depth));
        continue;
      }
      // The array is looked up for each key, so later items or runs of the same field are added to
      // the one already there. A run with count 0 still leaves an empty array.
      JsonValue* slot = object->Find(field->name);
      if (!slot) {
        object->Add(field->name, MakeArray());
        slot = object->Find(field->name);
      }
      JsonArray& items = *slot->ArrayRaw();
      if (!IsNumber(field->type)) {
        items.push_back(Value(message, *field, end, depth));
        continue;
      }
      uint64_t count = Varint(message, end);
      // The fewest bytes one element can take. Dividing the remaining bytes by it avoids the
      // overflow that multiplying a huge count could cause: with 20 bytes left, at most 2 doubles
      // are accepted.
      size_t least = field->type == ProtobufType::Double ? 8 : field->type == ProtobufType::Float ? 4 : 1;
      if (count > static_cast<uint64_t>(end - p_) / least) {
        FailField(message, *field, "claims " + std::to_string(count) + " elements past the end" + At(at));
      }
      for (uint64_t i = 0; i < count; ++i) items.push_back(Value(message, *field, end, depth));
    }
    for (const auto& field : message.fields) {
      if (field.rule == ProtobufRule::Required && !object->Contains(field.name)) {
        FailField(message, field, "is required but missing");
      }
    }
    return object;
  }

 private:
  static const ProtobufField* FieldTagged(const ProtobufMessage& message, uint64_t tag) {
    for (const auto& field : message.fields) {
      if (field.tag == tag) return &field;
    }
    return nullptr;
  }

  size_t Offset() const { return static_cast<size_t>(p_ - begin_); }
  static std::string At(size_t offset) { return " at byte " + std::to_string(offset); }

  uint64_t Varint(const ProtobufMessage& message, const char* end) {
    size_t at = Offset();
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (p_ == end) Fail(message, "truncated varint" + At(at));
      auto b = static_cast<uint8_t>(*p_++);
      // Nine bytes have filled 63 bits, so the tenth may add only the top one. A continuation bit
      // there is refused by the same test.
      if (shift == 63 && b > 1) Fail(message, "varint longer than 64 bits" + At(at));
      // AC 02 gives 0x2C | 2 << 7, which is 300.
      v |= uint64_t{b & 0x7Fu} << shift;
      if (b < 0x80) return v;
    }
    Fail(message, "varint longer than 64 bits" + At(at));
  }

  uint64_t Fixed(const ProtobufMessage& message, const ProtobufField& field, const char* end, size_t size) {
    if (static_cast<size_t>(end - p_) < size) FailField(message, field, "is cut short" + At(Offset()));
    uint64_t bits = 0;
    for (size_t i = 0; i < size; ++i) bits |= uint64_t{static_cast<uint8_t>(p_[i])} << (8 * i);
    p_ += size;
    return bits;
  }

  std::string_view Bytes(const ProtobufMessage& message, const ProtobufField& field, const char* end) {
    size_t at = Offset();
    uint64_t length = Varint(message, end);
    // Compared as unsigned 64-bit numbers before the length is added to p_, so a huge length
    // cannot move the cursor outside the input.
    if (length > static_cast<uint64_t>(end - p_)) {
      FailField(message, field, "claims " + std::to_string(length) + " bytes past the end" + At(at));
    }
    std::string_view bytes(p_, static_cast<size_t>(length));
    p_ += length;
    return bytes;
  }

  JsonValue Value(const ProtobufMessage& message, const ProtobufField& field, const char* end, int depth) {
    switch (field.type) {
      case ProtobufType::UInt32: {
        size_t at = Offset();
        uint64_t v = Varint(message, end);
        // The result is an int64, so the upper half of the unsigned range would turn negative.
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
          FailField(message, field, "holds a number past the integer range" + At(at));
        }
        return static_cast<int64_t>(v);
      }
      case ProtobufType::SInt32:
      case ProtobufType::Int32: return UnZigZag(Varint(message, end));
      case ProtobufType::Float: {
        auto bits = static_cast<uint32_t>(Fixed(message, field, end, 4));
        float f;
        std::memcpy(&f, &bits, 4);
        // Widening keeps the float's rounding: 0.1 sent as a float comes back as about
        // 0.10000000149.
        return static_cast<double>(f);
      }
      case ProtobufType::Double: {
        uint64_t bits = Fixed(message, field, end, 8);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
      }
      case ProtobufType::String: {
        size_t at = Offset();
        std::string_view text = Bytes(message, field, end);
        if (!IsValidUtf8(text)) FailField(message, field, "holds text that is not UTF-8" + At(at));
        return text;
      }
      case ProtobufType::Message: {
        std::string_view body = Bytes(message, field, end);
        // Bytes has already moved the cursor past the body, so it is set back. The nested call
        // returns with p_ at the body's end, where the outer message continues.
        p_ = body.data();  // the nested message is read in place, up to its own end
        return Message(*field.message, body.data() + body.size(), depth + 1);
      }
      case ProtobufType::Unsupported: break;  // refused by the caller
    }
    return {};
  }

  const char* begin_;
  const char* p_;
};

}  // namespace

std::string ProtobufSchema::Encode(std::string_view name, const JsonObject& value) const {
  PATCHABLE(Encode, name, value);
  const ProtobufMessage* message = Find(name);
  if (!message) throw ProtobufError("protobuf: no message \"" + std::string(name) + "\" in the schema");
  std::string out;
  Encoder(out).Message(*message, value, 0);
  return out;
}

JsonObjectPtr ProtobufSchema::Decode(std::string_view name, std::string_view bytes) const {
  PATCHABLE(Decode, name, bytes);
  const ProtobufMessage* message = Find(name);
  if (!message) throw ProtobufError("protobuf: no message \"" + std::string(name) + "\" in the schema");
  // The whole input is taken as one message, so bytes after the last expected field are read as
  // further keys. Empty input gives an empty object unless a field is required.
  return Decoder(bytes).Message(*message, bytes.data() + bytes.size(), 0);
}

}  // namespace qemo::net
