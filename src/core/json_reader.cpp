// Reading JSON text with RapidJSON's SAX reader into our value type. The reader runs
// iteratively, so nesting depth is bounded by memory only, never by the stack.
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <limits>

#include "core/json.h"

namespace qemo {

namespace {

class TreeBuilder {
 public:
  bool Null() { return Put(JsonValue()); }
  bool Bool(bool b) { return Put(JsonValue(b)); }
  bool Int(int i) { return Put(JsonValue(static_cast<int64_t>(i))); }
  bool Uint(unsigned u) { return Put(JsonValue(static_cast<int64_t>(u))); }
  bool Int64(int64_t i) { return Put(JsonValue(i)); }
  bool Uint64(uint64_t u) {
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Put(JsonValue(static_cast<int64_t>(u)));
    return Put(JsonValue(static_cast<double>(u)));
  }
  bool Double(double d) { return Put(JsonValue(d)); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
  bool String(const char* s, rapidjson::SizeType n, bool) { return Put(JsonValue(std::string(s, n))); }
  bool StartObject() {
    auto node = std::make_shared<JsonObject>();
    JsonObject* raw = node.get();
    if (!Put(JsonValue(std::move(node)))) return false;
    stack_.push_back({raw, nullptr});
    return true;
  }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    key_.assign(s, n);
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    stack_.pop_back();
    return true;
  }
  bool StartArray() {
    auto node = std::make_shared<JsonArray>();
    JsonArray* raw = node.get();
    if (!Put(JsonValue(std::move(node)))) return false;
    stack_.push_back({nullptr, raw});
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    stack_.pop_back();
    return true;
  }

  JsonValue TakeRoot() { return std::move(root_); }

 private:
  struct Frame {
    JsonObject* object;
    JsonArray* array;
  };

  bool Put(JsonValue v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Frame& top = stack_.back();
    if (top.array) {
      top.array->push_back(std::move(v));
    } else {
      // A repeated key keeps its first position and takes the last value.
      top.object->Set(std::move(key_), std::move(v));
      key_.clear();
    }
    return true;
  }

  JsonValue root_;
  std::vector<Frame> stack_;
  std::string key_;
};

constexpr unsigned kFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

}  // namespace

JsonValue ParseJson(std::string_view text) {
  TreeBuilder builder;
  rapidjson::Reader reader;
  rapidjson::MemoryStream stream(text.data(), text.size());
  // MemoryStream yields '\0' at the end; an embedded NUL byte must not end the text early.
  rapidjson::ParseResult ok = reader.Parse<kFlags>(stream, builder);
  if (!ok) throw JsonParseError(rapidjson::GetParseError_En(ok.Code()), ok.Offset());
  if (stream.Tell() < text.size()) throw JsonParseError("The document root must not be followed by other values.", stream.Tell());
  return builder.TakeRoot();
}

JsonObjectPtr ParseJsonObject(std::string_view text) {
  JsonValue v = ParseJson(text);
  if (!v.IsObject()) throw JsonParseError("The document root must be an object.", 0);
  return v.Object();
}

}  // namespace qemo
