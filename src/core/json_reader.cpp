// Reading JSON text with RapidJSON's SAX reader into our value type: the reader that
// names every error exactly, and the one for the texts the fast reader leaves to it
// (see json_fast_reader.cpp). It runs iteratively, so nesting depth is bounded by memory
// only, never by the stack.
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <iterator>

#include "core/json.h"
#include "core/json_reader.h"

namespace qemo {

namespace {

// Why a handler call stopped the reader, when it did.
enum class Refusal { None, NumberTooBig, LoneSurrogate };

// Whether a number that does not fit a double is huge (true) or tiny. The text is
// valid JSON number syntax: -?digits(.digits)?([eE][+-]?digits)?
bool IsHuge(std::string_view t) {
  size_t i = t[0] == '-' ? 1 : 0;
  // Decimal position of the first significant digit, relative to the point.
  int64_t lead = 0;
  bool found = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    if (found) {
      ++lead;
    } else if (t[i] != '0') {
      found = true;
    }
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      if (found) continue;
      --lead;
      found = t[i] != '0';
    }
  }
  int64_t exp = 0;
  if (i < t.size()) {  // 'e' or 'E'
    bool minus = t[++i] == '-';
    if (t[i] == '-' || t[i] == '+') ++i;
    for (; i < t.size(); ++i) exp = std::min<int64_t>(exp * 10 + (t[i] - '0'), int64_t{1} << 40);
    if (minus) exp = -exp;
  }
  return lead + exp >= 0;
}

}  // namespace

// Builds the tree bottom-up: the items of open containers wait on two stacks and each
// container is made, at its exact size, when it closes.
class JsonTreeBuilder {
 public:
  JsonTreeBuilder() {
    // Enough for a typical message without regrowing.
    frames_.reserve(16);
    members_.reserve(64);
    items_.reserve(64);
  }

  bool Null() { return Put(); }
  bool Bool(bool b) { return Put(b); }
  bool Int(int) { return false; }  // numbers arrive as text, see RawNumber
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }
  // Our own conversion: exact for every input, where RapidJSON's full-precision one
  // returns wrong values for some (0e300, 1e-324) and infinity for others.
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    const char* end = s + n;
    if (std::find_if(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
      int64_t i = 0;
      if (std::from_chars(s, end, i).ec == std::errc()) return Put(i);
      // Integers past int64 are read as doubles.
    }
    double d = 0;
    if (std::from_chars(s, end, d).ec == std::errc()) return Put(d);
    if (IsHuge(std::string_view(s, n))) {
      refusal_ = Refusal::NumberTooBig;
      return false;
    }
    return Put(*s == '-' ? -0.0 : 0.0);
  }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    if (HasSurrogate(s, n)) return RefuseSurrogate();
    return Put(std::string_view(s, n));
  }
  // Decoded in place, the key stays valid in the reader's buffer until the end.
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    if (HasSurrogate(s, n)) return RefuseSurrogate();
    key_ = std::string_view(s, n);
    return true;
  }
  bool StartObject() {
    frames_.push_back({true, members_.size(), key_});
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    Frame& top = frames_.back();
    auto node = std::make_shared<JsonObject>();
    auto first = members_.begin() + static_cast<std::ptrdiff_t>(top.start);
    node->members_.reserve(members_.size() - top.start);
    for (auto it = first; it != members_.end(); ++it) {
      // A repeated key keeps its first position and takes the last value.
      size_t i = node->IndexOf(it->first);
      if (i != JsonObject::npos) {
        node->members_[i].second = std::move(it->second);
      } else {
        node->members_.emplace_back(std::piecewise_construct, std::forward_as_tuple(it->first),
                                    std::forward_as_tuple(std::move(it->second)));
        node->IndexInsert(node->members_.size() - 1);
      }
    }
    members_.erase(first, members_.end());
    return Close(std::move(node));
  }
  bool StartArray() {
    frames_.push_back({false, items_.size(), key_});
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    auto first = items_.begin() + static_cast<std::ptrdiff_t>(frames_.back().start);
    auto node = std::make_shared<JsonArray>(std::make_move_iterator(first), std::make_move_iterator(items_.end()));
    items_.erase(first, items_.end());
    return Close(std::move(node));
  }

  JsonValue TakeRoot() { return std::move(root_); }
  Refusal refusal() const { return refusal_; }

 private:
  struct Frame {
    bool object;
    size_t start;          // its first item or member on the stack
    std::string_view key;  // the key it is the value of, in an enclosing object
  };

  // RapidJSON decodes an escaped low surrogate without a high one before it into
  // the three bytes of a surrogate code point, which is not UTF-8 (raw ones in the
  // text are refused by its validation, so only escapes get here).
  static bool HasSurrogate(const char* s, size_t n) {
    // Mostly short texts: a plain loop beats a call to memchr.
    for (size_t i = 0; i + 1 < n; ++i) {
      if (static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
    }
    return false;
  }
  bool RefuseSurrogate() {
    refusal_ = Refusal::LoneSurrogate;
    return false;
  }

  template <class Node>
  bool Close(std::shared_ptr<Node> node) {
    key_ = frames_.back().key;
    frames_.pop_back();
    return Put(std::move(node));
  }

  // Makes the value in place where it belongs.
  template <class... Args>
  bool Put(Args&&... args) {
    if (frames_.empty()) {
      root_ = JsonValue(std::forward<Args>(args)...);
    } else if (frames_.back().object) {
      members_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key_),
                            std::forward_as_tuple(std::forward<Args>(args)...));
    } else {
      items_.emplace_back(std::forward<Args>(args)...);
    }
    return true;
  }

  JsonValue root_;
  std::vector<Frame> frames_;
  std::vector<std::pair<std::string_view, JsonValue>> members_;
  std::vector<JsonValue> items_;
  std::string_view key_;
  Refusal refusal_ = Refusal::None;
};

namespace {

// The offset of the first lone low surrogate escape in the string that ends just before
// `end` (the reader stops there when it refuses the string).
size_t LoneSurrogateOffset(std::string_view text, size_t end) {
  // Inside a string every quote is escaped, i.e. follows an odd run of backslashes.
  size_t open = end - 1;
  for (;;) {
    open = text.rfind('"', open - 1);
    size_t backslashes = 0;
    while (backslashes < open && text[open - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) break;
  }
  auto hex4 = [&](size_t at) {
    unsigned unit = 0;
    std::from_chars(text.data() + at, text.data() + at + 4, unit, 16);
    return unit;
  };
  for (size_t i = open + 1; i < end; ++i) {
    if (text[i] != '\\') continue;
    if (text[i + 1] == 'u') {
      unsigned unit = hex4(i + 2);
      if (unit >= 0xDC00 && unit <= 0xDFFF) return i;
      if (unit >= 0xD800 && unit <= 0xDBFF) i += 6;  // its low half follows
      i += 4;
    }
    ++i;
  }
  return end;
}

// In place: strings are decoded and numbers handed over inside our own copy of the
// text, with none of the reader's per-character copying onto its stack.
constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                            rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;

}  // namespace

JsonValue ParseJsonExact(std::string_view text) {
  JsonTreeBuilder builder;
  rapidjson::Reader reader;
  // The reader may step up to three bytes past the terminating NUL inside a truncated
  // UTF-8 sequence; the padding keeps those reads inside the buffer.
  std::string buffer;
  buffer.reserve(text.size() + 3);
  buffer.append(text).append(3, '\0');
  rapidjson::InsituStringStream stream(buffer.data());
  // The reader stops at a NUL byte; one inside the text must not end it early.
  rapidjson::ParseResult ok = reader.Parse<kFlags>(stream, builder);
  if (!ok) {
    switch (builder.refusal()) {
      case Refusal::None: break;
      case Refusal::NumberTooBig:
        // Reported at the number's start, as RapidJSON's own range error is.
        throw JsonParseError(rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig), ok.Offset());
      case Refusal::LoneSurrogate:
        throw JsonParseError("A low surrogate without a high one before it in string.",
                             LoneSurrogateOffset(text, ok.Offset()));
    }
    throw JsonParseError(rapidjson::GetParseError_En(ok.Code()), ok.Offset());
  }
  if (stream.Tell() < text.size()) throw JsonParseError("The document root must not be followed by other values.", stream.Tell());
  return builder.TakeRoot();
}

}  // namespace qemo
