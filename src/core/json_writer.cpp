// Compact JSON text from our value type.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <dragonbox/dragonbox.h>

#include "core/hex.h"
#include "core/json.h"

namespace qemo {

namespace {

// Writes straight into the string's buffer through a cursor: one capacity check per
// value instead of one per character, and no per-append bookkeeping.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out), p_(out.data() + out.size()), limit_(p_) {}
  ~Sink() { out_.resize(static_cast<size_t>(p_ - out_.data())); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // Room for at least n more bytes at the cursor, which it returns.
  char* Reserve(size_t n) {
    if (static_cast<size_t>(limit_ - p_) < n) Grow(n);
    return p_;
  }
  void Commit(char* end) { p_ = end; }
  void Put(char c) { *Reserve(1) = c; ++p_; }
  template <size_t N>
  void Put(const char (&s)[N]) {
    std::memcpy(Reserve(N - 1), s, N - 1);
    p_ += N - 1;
  }

 private:
  [[gnu::noinline]] void Grow(size_t n) {
    size_t used = static_cast<size_t>(p_ - out_.data());
    out_.resize(std::max(out_.size() * 2, used + n + 256));
    p_ = out_.data() + used;
    limit_ = out_.data() + out_.size();
  }

  std::string& out_;
  char* p_;      // the write position; the string's size is only its capacity in use
  char* limit_;  // the end of the string's buffer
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

// Whether any of the eight bytes needs an escape: a control byte, '"' or '\\'. Each
// test sets a byte's high bit where the byte matches; bytes of 0x80 and above never do.
inline bool AnyEscape(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  uint64_t quote = x ^ (kOnes * '"');
  uint64_t backslash = x ^ (kOnes * '\\');
  return (((x - kOnes * 0x20) & ~x) | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash)) & kHigh;
}

void WriteString(const std::string& s, Sink& sink) {
  const char* src = s.data();
  const char* end = src + s.size();
  // Room for the text unescaped and both quotes; each escape asks for its extra bytes.
  char* p = sink.Reserve(s.size() + 2);
  *p++ = '"';
  for (;;) {
    // Eight plain bytes at a time, then byte by byte up to the next escape.
    while (end - src >= 8) {
      uint64_t chunk;
      std::memcpy(&chunk, src, 8);
      if (AnyEscape(chunk)) break;
      std::memcpy(p, &chunk, 8);
      src += 8;
      p += 8;
    }
    while (src < end && kEscape.code[static_cast<unsigned char>(*src)] == 0) *p++ = *src++;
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

// The shortest digits that read back as the value (Dragonbox), laid out as std::to_chars
// lays out its shortest form: plain or with an exponent, whichever is shorter, plain on
// a tie. Returns the end, or null for the one layout left to std::to_chars: a plain
// whole number with zeros after the digits, which it prints as the exact value.
template <class F>
char* LayOutShortest(F value, char* p) {
  auto decimal = jkj::dragonbox::to_decimal(value);
  char digits[20];
  char* digitsEnd = std::to_chars(digits, digits + sizeof digits, decimal.significand).ptr;
  const int n = static_cast<int>(digitsEnd - digits);
  const int e = decimal.exponent;  // value = digits * 10^e
  const int exponent = e + n - 1;  // of the form d.ddd
  const int absExponent = exponent < 0 ? -exponent : exponent;
  const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + (absExponent >= 100 ? 3 : 2);
  const int plainLength = e >= 0 ? n + e : (n + e > 0 ? n + 1 : 2 - e);
  if (decimal.is_negative) *p++ = '-';
  if (plainLength <= scientificLength) {
    if (e > 0) return nullptr;
    if (e == 0) {
      std::memcpy(p, digits, static_cast<size_t>(n));
      p += n;
      *p++ = '.';
      *p++ = '0';
    } else if (n + e > 0) {
      std::memcpy(p, digits, static_cast<size_t>(n + e));
      p += n + e;
      *p++ = '.';
      std::memcpy(p, digits + n + e, static_cast<size_t>(-e));
      p += -e;
    } else {
      *p++ = '0';
      *p++ = '.';
      std::memset(p, '0', static_cast<size_t>(-(n + e)));
      p += -(n + e);
      std::memcpy(p, digits, static_cast<size_t>(n));
      p += n;
    }
    return p;
  }
  *p++ = digits[0];
  if (n > 1) {
    *p++ = '.';
    std::memcpy(p, digits + 1, static_cast<size_t>(n - 1));
    p += n - 1;
  }
  *p++ = 'e';
  *p++ = exponent < 0 ? '-' : '+';
  if (absExponent >= 100) *p++ = static_cast<char>('0' + absExponent / 100);
  *p++ = static_cast<char>('0' + absExponent / 10 % 10);
  *p++ = static_cast<char>('0' + absExponent % 10);
  return p;
}

template <class F>
void WriteFloating(F value, Sink& sink) {
  if (!std::isfinite(value)) {
    sink.Put("null");
    return;
  }
  char* p = sink.Reserve(40);
  char* end = value != 0 ? LayOutShortest(value, p) : nullptr;
  if (!end) {
    end = std::to_chars(p, p + 32, value).ptr;
    // Keep the value a floating one when read back: 5.0 must not become the integer 5.
    if (std::find_if(p, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
      *end++ = '.';
      *end++ = '0';
    }
  }
  sink.Commit(end);
}

template <class I>
void WriteInteger(I value, Sink& sink) {
  char* p = sink.Reserve(24);
  sink.Commit(std::to_chars(p, p + 24, value).ptr);
}

// Past this size the thread's scratch buffer is let go after the text is copied out.
constexpr size_t kKeptScratchLimit = size_t{4} << 20;

// An open container: the next of its members or items, and the end.
struct Frame {
  const JsonObject::Member* member;
  const JsonObject::Member* memberEnd;
  const JsonValue* item;
  const JsonValue* itemEnd;
};

// Writes a value other than a non-empty container; true for those, which the caller opens.
inline bool WriteLeaf(const JsonValue& value, Sink& sink) {
  switch (value.kind()) {
    case JsonKind::Null: sink.Put("null"); return false;
    case JsonKind::Bool:
      if (*value.If<bool>()) {
        sink.Put("true");
      } else {
        sink.Put("false");
      }
      return false;
    case JsonKind::Int32: WriteInteger(*value.If<int32_t>(), sink); return false;
    case JsonKind::UInt32: WriteInteger(*value.If<uint32_t>(), sink); return false;
    case JsonKind::Int64: WriteInteger(*value.If<int64_t>(), sink); return false;
    case JsonKind::Float: WriteFloating(*value.If<float>(), sink); return false;
    case JsonKind::Double: WriteFloating(*value.If<double>(), sink); return false;
    case JsonKind::String: WriteString(*value.String(), sink); return false;
    case JsonKind::Object:
      if (value.ObjectRaw()->empty()) {
        sink.Put("{}");
        return false;
      }
      return true;
    case JsonKind::Array:
      if (value.ArrayRaw()->empty()) {
        sink.Put("[]");
        return false;
      }
      return true;
  }
  return false;
}

}  // namespace

void WriteJson(const JsonValue& root, std::string& out) {
  Sink sink(out);
  // An explicit stack: deep trees must not overflow the call stack.
  std::vector<Frame> stack;
  stack.reserve(16);
  const JsonValue* value = &root;
  for (;;) {
    if (value && WriteLeaf(*value, sink)) {
      // A non-empty container: open it and go on with its first member or item.
      if (const JsonObject* obj = value->ObjectRaw()) {
        const JsonObject::Member* first = obj->members().data();
        stack.push_back({first + 1, first + obj->size(), nullptr, nullptr});
        sink.Put('{');
        WriteString(first->first, sink);
        sink.Put(':');
        value = &first->second;
      } else {
        const JsonArray& arr = *value->ArrayRaw();
        stack.push_back({nullptr, nullptr, arr.data() + 1, arr.data() + arr.size()});
        sink.Put('[');
        value = arr.data();
      }
      continue;
    }
    // The value is written: go on with the next in the innermost open container.
    value = nullptr;
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.member != top.memberEnd) {
        sink.Put(',');
        WriteString(top.member->first, sink);
        sink.Put(':');
        value = &(top.member++)->second;
        break;
      }
      if (top.item != top.itemEnd) {
        sink.Put(',');
        value = top.item++;
        break;
      }
      sink.Put(top.item ? ']' : '}');
      stack.pop_back();
    }
    if (!value) return;
  }
}

std::string WriteJson(const JsonValue& value) {
  // Written into a buffer the thread keeps, then copied once at the exact size: no
  // regrowing and no zero-filling of a fresh string for every text.
  thread_local std::string scratch;
  scratch.clear();
  WriteJson(value, scratch);
  std::string out(scratch);
  if (scratch.capacity() > kKeptScratchLimit) std::string().swap(scratch);
  return out;
}

}  // namespace qemo
