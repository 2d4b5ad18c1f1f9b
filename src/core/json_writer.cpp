// Compact JSON text from our value type.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/hex.h"
#include "core/json.h"

namespace qemo {

namespace {

// Writes straight into the string's buffer: one capacity check per value instead of
// one per character, and no per-append bookkeeping.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out), used_(out.size()) {}
  ~Sink() { out_.resize(used_); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // Room for at least n more bytes at the write position, which it returns.
  char* Reserve(size_t n) {
    if (out_.size() - used_ < n) out_.resize(std::max(out_.size() * 2, used_ + n + 256));
    return out_.data() + used_;
  }
  void Commit(char* end) { used_ = static_cast<size_t>(end - out_.data()); }
  void Put(char c) {
    *Reserve(1) = c;
    ++used_;
  }
  void Put(const char* s, size_t n) {
    std::memcpy(Reserve(n), s, n);
    used_ += n;
  }

 private:
  std::string& out_;
  size_t used_;  // bytes written; the string's size is only its capacity in use
};

// What each byte becomes inside a string: 0 itself, 'u' a \u00XX escape, else the
// letter after the backslash.
struct EscapeTable {
  char code[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) code[c] = 'u';
    const char pairs[][2] = {{'"', '"'}, {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};
    for (const auto& p : pairs) code[static_cast<unsigned char>(p[0])] = p[1];
  }
};
constexpr EscapeTable kEscape;

void WriteString(const std::string& s, Sink& sink) {
  const char* src = s.data();
  const char* end = src + s.size();
  // Room for the text unescaped and both quotes; each escape asks for its extra bytes.
  char* p = sink.Reserve(s.size() + 2);
  *p++ = '"';
  while (src < end) {
    const char* run = src;
    while (src < end && kEscape.code[static_cast<unsigned char>(*src)] == 0) ++src;
    std::memcpy(p, run, static_cast<size_t>(src - run));
    p += src - run;
    if (src == end) break;
    unsigned char c = static_cast<unsigned char>(*src++);
    sink.Commit(p);
    p = sink.Reserve(static_cast<size_t>(end - src) + 7);
    char code = kEscape.code[c];
    *p++ = '\\';
    *p++ = code;
    if (code == 'u') {
      *p++ = '0';
      *p++ = '0';
      *p++ = kHexDigitsUpper[c >> 4];
      *p++ = kHexDigitsUpper[c & 0xF];
    }
  }
  *p++ = '"';
  sink.Commit(p);
}

template <class F>
void WriteFloating(F value, Sink& sink) {
  if (!std::isfinite(value)) {
    sink.Put("null", 4);
    return;
  }
  char* p = sink.Reserve(32);
  char* end = std::to_chars(p, p + 32, value).ptr;
  // Keep the value a floating one when read back: 5.0 must not become the integer 5.
  bool integral = true;
  for (const char* q = p; q < end; ++q) {
    if (*q == '.' || *q == 'e') {
      integral = false;
      break;
    }
  }
  if (integral) {
    *end++ = '.';
    *end++ = '0';
  }
  sink.Commit(end);
}

template <class I>
void WriteInteger(I value, Sink& sink) {
  char* p = sink.Reserve(24);
  sink.Commit(std::to_chars(p, p + 24, value).ptr);
}

struct Frame {
  const JsonValue* container;
  size_t next;
};

}  // namespace

void WriteJson(const JsonValue& root, std::string& out) {
  Sink sink(out);
  // An explicit stack: deep trees must not overflow the call stack.
  std::vector<Frame> stack;
  const JsonValue* value = &root;
  for (;;) {
    if (value) {
      switch (value->kind()) {
        case JsonKind::Null: sink.Put("null", 4); break;
        case JsonKind::Bool:
          if (*value->If<bool>()) {
            sink.Put("true", 4);
          } else {
            sink.Put("false", 5);
          }
          break;
        case JsonKind::Int32: WriteInteger(*value->If<int32_t>(), sink); break;
        case JsonKind::UInt32: WriteInteger(*value->If<uint32_t>(), sink); break;
        case JsonKind::Int64: WriteInteger(*value->If<int64_t>(), sink); break;
        case JsonKind::Float: WriteFloating(*value->If<float>(), sink); break;
        case JsonKind::Double: WriteFloating(*value->If<double>(), sink); break;
        case JsonKind::String: WriteString(*value->String(), sink); break;
        case JsonKind::Object:
          sink.Put('{');
          stack.push_back({value, 0});
          break;
        case JsonKind::Array:
          sink.Put('[');
          stack.push_back({value, 0});
          break;
      }
      value = nullptr;
    }
    if (stack.empty()) return;
    Frame& top = stack.back();
    if (const JsonObject* obj = top.container->ObjectRaw()) {
      if (top.next == obj->size()) {
        sink.Put('}');
        stack.pop_back();
        continue;
      }
      if (top.next > 0) sink.Put(',');
      const auto& m = obj->at(top.next++);
      WriteString(m.first, sink);
      sink.Put(':');
      value = &m.second;
    } else {
      const JsonArray& arr = *top.container->ArrayRaw();
      if (top.next == arr.size()) {
        sink.Put(']');
        stack.pop_back();
        continue;
      }
      if (top.next > 0) sink.Put(',');
      value = &arr[top.next++];
    }
  }
}

std::string WriteJson(const JsonValue& value) {
  std::string out;
  WriteJson(value, out);
  return out;
}

}  // namespace qemo
