// Our reader against RapidJSON's Document on the same bytes: both accept or both refuse;
// refusals name the same offset and text; accepted texts give the same tree, with the
// duplicate-key rule (first position, last value) applied to the Document's members and
// every number checked against its own text (int64 when whole and in range, else the
// correctly rounded double of glibc's strtod).
//
// Known, intended differences: a NUL byte ends RapidJSON's text but is trailing garbage
// to us; we refuse escaped low surrogates without a high one (RapidJSON writes them as
// surrogate bytes) and numbers past the double range (RapidJSON's conversion may return
// infinity for some).
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.h"

namespace {

using Document = rapidjson::Document;
using Value = rapidjson::Value;

// Not the full-precision conversion: RapidJSON 1.1.0's crashes on some texts, and the
// values are checked against their texts anyway.
constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
// The same reading with every number handed over as its text, at the same place.
constexpr unsigned kTextFlags = kFlags | rapidjson::kParseNumbersAsStringsFlag;

[[noreturn]] void Differ() { __builtin_trap(); }

// The value a number's text must become.
qemo::JsonValue Expected(std::string_view text) {
  if (text.find_first_of(".eE") == std::string_view::npos) {
    int64_t i = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), i).ec == std::errc()) return i;
  }
  return std::strtod(std::string(text).c_str(), nullptr);
}

bool SameNumber(const qemo::JsonValue& ours, const qemo::JsonValue& expected) {
  if (ours.kind() != expected.kind()) return false;
  if (const int64_t* i = ours.If<int64_t>()) return *i == *expected.If<int64_t>();
  double a = *ours.If<double>();
  double b = *expected.If<double>();
  return std::memcmp(&a, &b, sizeof a) == 0;  // -0.0 is not 0.0 here
}

struct Step {
  const qemo::JsonValue* ours;
  const Value* shape;  // kinds and texts
  const Value* text;   // numbers as their texts
};

// Iterative: fuzzed texts nest deeper than the call stack allows.
void CompareTrees(const qemo::JsonValue& ours, const Value& shape, const Value& text) {
  std::vector<Step> stack{{&ours, &shape, &text}};
  while (!stack.empty()) {
    auto [o, s, t] = stack.back();
    stack.pop_back();
    if (s->IsNull()) {
      if (!o->IsNull()) Differ();
    } else if (s->IsBool()) {
      if (!o->IsBool() || *o->If<bool>() != s->GetBool()) Differ();
    } else if (s->IsNumber()) {
      if (!t->IsString()) Differ();
      if (!SameNumber(*o, Expected(std::string_view(t->GetString(), t->GetStringLength())))) Differ();
    } else if (s->IsString()) {
      const std::string* str = o->String();
      if (!str || *str != std::string_view(s->GetString(), s->GetStringLength())) Differ();
    } else if (s->IsArray()) {
      const qemo::JsonArray* a = o->ArrayRaw();
      if (!a || a->size() != s->Size() || !t->IsArray() || t->Size() != s->Size()) Differ();
      for (rapidjson::SizeType i = 0; i < s->Size(); ++i) stack.push_back({&(*a)[i], &(*s)[i], &(*t)[i]});
    } else {
      const qemo::JsonObject* obj = o->ObjectRaw();
      if (!obj || !t->IsObject() || t->MemberCount() != s->MemberCount()) Differ();
      // A repeated key keeps its first position and takes the last value.
      std::vector<size_t> order;  // member index in the Document, by our position
      std::unordered_map<std::string_view, size_t> position;
      for (auto m = s->MemberBegin(); m != s->MemberEnd(); ++m) {
        std::string_view key(m->name.GetString(), m->name.GetStringLength());
        size_t index = static_cast<size_t>(m - s->MemberBegin());
        auto [it, added] = position.emplace(key, order.size());
        if (added) {
          order.push_back(index);
        } else {
          order[it->second] = index;
        }
      }
      if (obj->size() != order.size()) Differ();
      for (size_t i = 0; i < order.size(); ++i) {
        const auto& ms = s->MemberBegin()[order[i]];
        const auto& mt = t->MemberBegin()[order[i]];
        if (obj->at(i).first != std::string_view(ms.name.GetString(), ms.name.GetStringLength())) Differ();
        stack.push_back({&obj->at(i).second, &ms.value, &mt.value});
      }
    }
  }
}

// Whether a string anywhere in the tree holds an encoded surrogate (0xED 0xA0-0xBF).
bool HasSurrogateBytes(const Value& root) {
  std::vector<const Value*> stack{&root};
  auto has = [](const Value& v) {
    const char* s = v.GetString();
    for (rapidjson::SizeType i = 0; i + 1 < v.GetStringLength(); ++i) {
      if (static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
    }
    return false;
  };
  while (!stack.empty()) {
    const Value* v = stack.back();
    stack.pop_back();
    if (v->IsString() && has(*v)) return true;
    if (v->IsArray()) {
      for (const auto& item : v->GetArray()) stack.push_back(&item);
    } else if (v->IsObject()) {
      for (const auto& m : v->GetObject()) {
        if (has(m.name)) return true;
        stack.push_back(&m.value);
      }
    }
  }
  return false;
}

// Whether a number's text in the tree lies past the double range.
bool HasHugeNumber(const Value& shape, const Value& text) {
  std::vector<std::pair<const Value*, const Value*>> stack{{&shape, &text}};
  while (!stack.empty()) {
    auto [s, t] = stack.back();
    stack.pop_back();
    if (s->IsNumber() && std::isinf(std::strtod(t->GetString(), nullptr))) return true;
    if (s->IsArray()) {
      for (rapidjson::SizeType i = 0; i < s->Size(); ++i) stack.push_back({&(*s)[i], &(*t)[i]});
    } else if (s->IsObject()) {
      for (rapidjson::SizeType i = 0; i < s->MemberCount(); ++i) {
        stack.push_back({&s->MemberBegin()[i].value, &t->MemberBegin()[i].value});
      }
    }
  }
  return false;
}

std::string ErrorText(size_t offset, const char* reason) {
  return "Invalid JSON at offset " + std::to_string(offset) + ": " + reason;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qemo::JsonValue ours;
  std::string refusal;
  size_t refusalOffset = 0;
  try {
    ours = qemo::ParseJson(bytes);
  } catch (const qemo::JsonParseError& e) {
    refusal = e.what();
    refusalOffset = e.offset();
  }
  // Read as a NUL-terminated string: RapidJSON's reader for a sized text drops the bytes
  // of a byte order mark one by one wherever they start it, which we never do. Inside a
  // UTF-8 sequence cut short it reads up to three bytes past the NUL: padding.
  std::string terminated(bytes);
  terminated.append(3, '\0');
  Document shape;
  shape.Parse<kFlags>(terminated.c_str());
  Document text;
  text.Parse<kTextFlags>(terminated.c_str());

  const size_t nul = bytes.find('\0');
  if (!shape.HasParseError()) {
    if (text.HasParseError()) Differ();
    if (refusal.empty() && nul == std::string_view::npos) {
      CompareTrees(ours, shape, text);
      return 0;
    }
    // RapidJSON stopped at a NUL after the root.
    if (nul != std::string_view::npos &&
        refusal == ErrorText(nul, "The document root must not be followed by other values.")) {
      return 0;
    }
    if (refusal.find(": A low surrogate without a high one before it in string.") != std::string::npos &&
        HasSurrogateBytes(text)) {
      return 0;
    }
    if (refusal == ErrorText(refusalOffset, rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig)) &&
        HasHugeNumber(shape, text)) {
      return 0;
    }
    Differ();
  }
  // RapidJSON refused: so must we, at the same offset with the same reason, unless the
  // reason is ours alone (it comes first in the text then).
  if (refusal.empty()) Differ();
  const size_t offset = shape.GetErrorOffset();
  if (refusal == ErrorText(offset, rapidjson::GetParseError_En(shape.GetParseError()))) return 0;
  if (refusalOffset <= offset &&
      (refusal.find(": A low surrogate without a high one before it in string.") != std::string::npos ||
       refusal == ErrorText(refusalOffset, rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig)))) {
    return 0;
  }
  Differ();
}
