// ParseJson: simdjson reads and validates the text, and our tree is built from its
// document at each container's final size. Whatever simdjson refuses (errors, nesting
// past its depth limit, integers past 64 bits) goes to the exact reader, which names the
// error as it always has or reads the text simdjson cannot; so do the few numbers the exact
// reader refuses and simdjson reads.
#include <simdjson.h>

#include <cstring>
#include <optional>

#include "core/json.h"
#include "core/json_reader.h"

namespace qemo {

namespace {

// The parser keeps its buffers between documents; past this size a text gets a parser of
// its own, so that one huge document does not stay in memory for the thread's lifetime.
constexpr size_t kKeptParserLimit = size_t{4} << 20;

// Numbers the exact reader refuses as too big although simdjson reads them, which must
// stay refused. It checks the digits, not the value: a positive exponent past 308 (with
// any other digits the value is past the double range and simdjson refuses it too, so
// only a zero matters: "0e400"), and an integer part of some 309 digits before a fraction
// or an exponent (only a negative exponent brings that back into range, or a value just
// below the largest double: texts with a value that large go to the exact reader). They
// are looked for only in texts that hold such a value; a match inside a string only sends
// the text to the exact reader for nothing.
constexpr size_t kLongIntegerPart = 300;
constexpr double kNearMax = 1e308;

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Each position of `c` in the text, until `f` returns true.
template <class F>
bool AnyAt(std::string_view text, char c, F f) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p))));
       ++p) {
    if (f(static_cast<size_t>(p - begin))) return true;
  }
  return false;
}

// A zero written with an exponent past 308.
bool HasZeroPast308(std::string_view text) {
  auto past308 = [text](size_t e) {
    if (e == 0 || !IsDigit(text[e - 1])) return false;
    size_t i = e + 1;
    if (i < text.size() && text[i] == '+') ++i;
    while (i < text.size() && text[i] == '0') ++i;
    int exponent = 0;
    for (size_t digits = 0; i < text.size() && IsDigit(text[i]) && digits < 4; ++i, ++digits) {
      exponent = exponent * 10 + (text[i] - '0');
    }
    return exponent > 308;
  };
  return AnyAt(text, 'e', past308) || AnyAt(text, 'E', past308);
}

// A negative exponent after an integer part of kLongIntegerPart digits and more.
bool HasLongIntegerPart(std::string_view text) {
  return AnyAt(text, '-', [text](size_t minus) {
    if (minus == 0 || (text[minus - 1] != 'e' && text[minus - 1] != 'E')) return false;
    const size_t e = minus - 1;
    size_t b = e;
    while (b > 0 && IsDigit(text[b - 1])) --b;
    size_t integerEnd = e;
    if (b > 0 && text[b - 1] == '.') {
      integerEnd = --b;
      while (b > 0 && IsDigit(text[b - 1])) --b;
    }
    return integerEnd - b >= kLongIntegerPart;
  });
}

}  // namespace

// Builds our nodes from simdjson's document, top down: each value is made in place
// where it belongs (`put` emplaces it there), each container at its final size. simdjson
// has checked the nesting against its depth limit, so the recursion is bounded.
class JsonTapeBuilder {
 public:
  // Whether a floating value was read, and whether a zero one.
  bool floating = false;
  bool floatingZero = false;
  bool nearMax = false;

  // Where a value goes: the end of an array, a new member, or a value replaced.
  struct ArrayPut {
    JsonArray* array;
    template <class... V>
    void operator()(V&&... v) const {
      array->emplace_back(std::forward<V>(v)...);
    }
  };
  struct MemberPut {
    JsonObject* object;
    std::string_view key;
    template <class... V>
    void operator()(V&&... v) const {
      object->members_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                    std::forward_as_tuple(std::forward<V>(v)...));
    }
  };
  struct SlotPut {
    JsonValue* slot;
    template <class... V>
    void operator()(V&&... v) const {
      *slot = JsonValue(std::forward<V>(v)...);
    }
  };

  template <class Put>
  void Read(simdjson::dom::element e, const Put& put) {
    switch (e.type()) {
      case simdjson::dom::element_type::ARRAY: {
        simdjson::dom::array a = e.get_array().value_unsafe();
        auto node = std::make_shared<JsonArray>();
        JsonArray* raw = node.get();
        put(std::move(node));
        raw->reserve(a.size());
        for (simdjson::dom::element item : a) {
          Read(item, ArrayPut{raw});
        }
        return;
      }
      case simdjson::dom::element_type::OBJECT: {
        simdjson::dom::object o = e.get_object().value_unsafe();
        auto node = std::make_shared<JsonObject>();
        JsonObject* raw = node.get();
        put(std::move(node));
        const size_t size = o.size();
        raw->members_.reserve(size);
        raw->ReserveIndex(size);
        for (simdjson::dom::key_value_pair member : o) {
          // A repeated key keeps its first position and takes the last value.
          size_t i = raw->IndexOf(member.key);
          if (i != JsonObject::npos) {
            Read(member.value, SlotPut{&raw->members_[i].second});
            continue;
          }
          Read(member.value, MemberPut{raw, member.key});
          raw->IndexInsert(raw->members_.size() - 1);
        }
        return;
      }
      case simdjson::dom::element_type::INT64: put(e.get_int64().value_unsafe()); return;
      // Whole numbers past int64 are read as doubles; the conversion rounds as reading
      // the digits would.
      case simdjson::dom::element_type::UINT64: put(static_cast<double>(e.get_uint64().value_unsafe())); return;
      case simdjson::dom::element_type::DOUBLE: {
        const double d = e.get_double().value_unsafe();
        floating = true;
        if (d == 0) floatingZero = true;
        if (d >= kNearMax || d <= -kNearMax) nearMax = true;
        put(d);
        return;
      }
      case simdjson::dom::element_type::STRING: put(e.get_string().value_unsafe()); return;
      case simdjson::dom::element_type::BOOL: put(e.get_bool().value_unsafe()); return;
      case simdjson::dom::element_type::NULL_VALUE: put(); return;
    }
  }
};

JsonValue ParseJson(std::string_view text) {
  // An empty text is an error the exact reader names; simdjson would copy from a null pointer.
  if (text.empty()) return ParseJsonExact(text);
  thread_local simdjson::dom::parser kept;
  std::optional<simdjson::dom::parser> own;
  simdjson::dom::parser& parser = text.size() <= kKeptParserLimit ? kept : own.emplace();
  simdjson::dom::element root;
  if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return ParseJsonExact(text);
  JsonValue result;
  JsonTapeBuilder builder;
  builder.Read(root, JsonTapeBuilder::SlotPut{&result});
  if (builder.nearMax || (builder.floatingZero && HasZeroPast308(text)) ||
      (builder.floating && HasLongIntegerPart(text))) {
    return ParseJsonExact(text);
  }
  return result;
}

JsonObjectPtr ParseJsonObject(std::string_view text) {
  JsonValue v = ParseJson(text);
  if (!v.IsObject()) throw JsonParseError("The document root must be an object.", 0);
  return v.Object();
}

}  // namespace qemo
