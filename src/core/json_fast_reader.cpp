// ParseJson: simdjson reads and validates the text, and our tree is built from its
// document at each container's final size. Whatever simdjson refuses (errors, nesting
// past its depth limit, integers past 64 bits) goes to the exact reader, which names the
// error as it always has or reads the text simdjson cannot.
#include <simdjson.h>

#include <optional>

#include "core/json.h"
#include "core/json_reader.h"

namespace qemo {

namespace {

// The parser keeps its buffers between documents; past this size a text gets a parser of
// its own, so that one huge document does not stay in memory for the thread's lifetime.
constexpr size_t kKeptParserLimit = size_t{4} << 20;

}  // namespace

// Builds our nodes from simdjson's document, top down: each value is made in place
// where it belongs (`put` emplaces it there), each container at its final size. simdjson
// has checked the nesting against its depth limit, so the recursion is bounded.
class JsonTapeBuilder {
 public:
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
  static void Read(simdjson::dom::element e, const Put& put) {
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
      case simdjson::dom::element_type::DOUBLE: put(e.get_double().value_unsafe()); return;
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
  if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return ParseJsonExact(text);
  JsonValue result;
  JsonTapeBuilder::Read(root, JsonTapeBuilder::SlotPut{&result});
  return result;
}

JsonObjectPtr ParseJsonObject(std::string_view text) {
  JsonValue v = ParseJson(text);
  if (!v.IsObject()) throw JsonParseError("The document root must be an object.", 0);
  return v.Object();
}

}  // namespace qemo
