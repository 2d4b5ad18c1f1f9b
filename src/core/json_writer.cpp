// Compact JSON text from our value type.
#include <charconv>
#include <cmath>

#include "core/json.h"

namespace qemo {

namespace {

void WriteString(const std::string& s, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  out.push_back('"');
  const char* p = s.data();
  const char* end = p + s.size();
  const char* run = p;
  for (; p < end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(run, p);
    run = p + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default: {
        char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(esc, 6);
      }
    }
  }
  out.append(run, end);
  out.push_back('"');
}

template <class F>
void WriteFloating(F value, std::string& out) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  out.append(text);
  // Keep the value a floating one when read back: 5.0 must not become the integer 5.
  if (text.find_first_of(".eEn") == std::string_view::npos) out.append(".0");
}

template <class I>
void WriteInteger(I value, std::string& out) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

struct Frame {
  const JsonValue* container;
  size_t next;
};

}  // namespace

void WriteJson(const JsonValue& root, std::string& out) {
  // An explicit stack: deep trees must not overflow the call stack.
  std::vector<Frame> stack;
  const JsonValue* value = &root;
  for (;;) {
    if (value) {
      switch (value->kind()) {
        case JsonKind::Null: out.append("null"); break;
        case JsonKind::Bool: out.append(*value->If<bool>() ? "true" : "false"); break;
        case JsonKind::Int32: WriteInteger(*value->If<int32_t>(), out); break;
        case JsonKind::UInt32: WriteInteger(*value->If<uint32_t>(), out); break;
        case JsonKind::Int64: WriteInteger(*value->If<int64_t>(), out); break;
        case JsonKind::Float: WriteFloating(*value->If<float>(), out); break;
        case JsonKind::Double: WriteFloating(*value->If<double>(), out); break;
        case JsonKind::String: WriteString(*value->String(), out); break;
        case JsonKind::Object:
          out.push_back('{');
          stack.push_back({value, 0});
          break;
        case JsonKind::Array:
          out.push_back('[');
          stack.push_back({value, 0});
          break;
      }
      value = nullptr;
    }
    if (stack.empty()) return;
    Frame& top = stack.back();
    if (const JsonObject* obj = top.container->ObjectRaw()) {
      if (top.next == obj->size()) {
        out.push_back('}');
        stack.pop_back();
        continue;
      }
      if (top.next > 0) out.push_back(',');
      const auto& m = obj->at(top.next++);
      WriteString(m.first, out);
      out.push_back(':');
      value = &m.second;
    } else {
      const JsonArray& arr = *top.container->ArrayRaw();
      if (top.next == arr.size()) {
        out.push_back(']');
        stack.pop_back();
        continue;
      }
      if (top.next > 0) out.push_back(',');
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
