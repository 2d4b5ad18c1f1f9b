// ParseJson: simdjson reads and validates the text, and our tree is built from its
// document at each container's final size. Whatever simdjson refuses (errors, nesting
// past its depth limit, integers past 64 bits) goes to the exact reader, which names the
// error as it always has or reads the text simdjson cannot; so do the few numbers the exact
// reader refuses and simdjson reads.
#include <simdjson.h>

#include <optional>

#include "core/json.h"
#include "core/json_reader.h"

namespace qemo {

namespace {

// The parser keeps its buffers between documents; past this size a text gets a parser of
// its own, so that one huge document does not stay in memory for the thread's lifetime.
constexpr size_t kKeptParserLimit = size_t{4} << 20;

// Numbers the exact reader refuses as too big although they fit a double, which must stay
// refused: a positive exponent past 308 (even on a zero: "0e400"), and integer parts of
// some 309 digits and more. Those with an exponent are found in the text (an 'e' inside a
// string only sends the text to the exact reader for nothing), the others by their value
// (see kHuge).
constexpr size_t kLongIntegerPart = 300;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool HasRefusedExponent(std::string_view text) {
  for (size_t i = text.find_first_of("eE"); i != std::string_view::npos; i = text.find_first_of("eE", i + 1)) {
    size_t b = i;
    while (b > 0 && IsDigit(text[b - 1])) --b;
    if (b > 0 && text[b - 1] == '.') {
      size_t point = --b;
      while (b > 0 && IsDigit(text[b - 1])) --b;
      if (point - b >= kLongIntegerPart) return true;
    } else if (i - b >= kLongIntegerPart) {
      return true;
    }
    size_t d = i + 1;
    if (d < text.size() && text[d] == '+') ++d;
    while (d < text.size() && text[d] == '0') ++d;
    size_t digits = 0;
    int exponent = 0;
    for (; d < text.size() && IsDigit(text[d]) && digits < 4; ++d, ++digits) {
      exponent = exponent * 10 + (text[d] - '0');
    }
    if (exponent > 308) return true;
  }
  return false;
}

// A read double at least this large may have had an integer part that long.
constexpr double kHuge = 1e300;

}  // namespace

// Builds our nodes from simdjson's document, top down: each value is made in place
// where it belongs (`put` emplaces it there), each container at its final size. simdjson
// has checked the nesting against its depth limit, so the recursion is bounded.
class JsonTapeBuilder {
 public:
  // Whether a double read so far may be one the exact reader refuses.
  bool huge = false;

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
        if (d >= kHuge || d <= -kHuge) huge = true;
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
  thread_local simdjson::dom::parser kept;
  std::optional<simdjson::dom::parser> own;
  simdjson::dom::parser& parser = text.size() <= kKeptParserLimit ? kept : own.emplace();
  simdjson::dom::element root;
  if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS || HasRefusedExponent(text)) {
    return ParseJsonExact(text);
  }
  JsonValue result;
  JsonTapeBuilder builder;
  builder.Read(root, JsonTapeBuilder::SlotPut{&result});
  if (builder.huge) return ParseJsonExact(text);
  return result;
}

JsonObjectPtr ParseJsonObject(std::string_view text) {
  JsonValue v = ParseJson(text);
  if (!v.IsObject()) throw JsonParseError("The document root must be an object.", 0);
  return v.Object();
}

}  // namespace qemo
