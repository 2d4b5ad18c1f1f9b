#include "net/session/command_url.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "core/decimal.h"
#include "core/hex.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "net/wire/utf8.h"

#define PATCH_CLASS CommandUrl

namespace qemo {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "+" is a blank and %XX a byte of UTF-8 text; a '%' without two hex digits stays as it is.
std::string UrlUnescape(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  return net::ToValidUtf8(bytes);
}


// A decimal number: blanks around it, a leading sign, ',' group separators in the whole
// part, one '.', an exponent. Words such as NaN or Infinity and numbers beyond the double
// range stay text: no command argument means either, and they have no JSON form.
std::optional<double> ReadDouble(std::string_view text) {
  text = TrimBlanks(text);
  std::string number;  // what from_chars reads: no '+', no separators
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool digits = false, point = false;
  int64_t magnitude = 0;  // the decimal exponent of the first significant digit, roughly
  bool significant = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      number += c;
      digits = true;
      if (c != '0') significant = true;
      if (significant && !point) ++magnitude;
      if (!significant && point) --magnitude;
    } else if (c == '.' && !point) {
      number += c;
      point = true;
    } else if (c == ',' && digits && !point) {
      // a group separator
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    if (j < text.size() && IsDigit(text[j])) {
      number += negativeExponent ? "e-" : "e";
      int64_t exponent = 0;
      for (; j < text.size() && IsDigit(text[j]); ++j) {
        number += text[j];
        if (exponent < 1'000'000) exponent = exponent * 10 + (text[j] - '0');
      }
      magnitude += negativeExponent ? -exponent : exponent;
      i = j;
    }
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range && magnitude < 0) return number.front() == '-' ? -0.0 : 0.0;
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

JsonValue ReadCommandValue(std::string_view escaped) {
  std::string text = UrlUnescape(escaped);
  if (auto i = ParseInt32(text)) return JsonValue(*i);
  if (auto d = ReadDouble(text)) return JsonValue(*d);
  return JsonValue(std::move(text));
}

}  // namespace

JsonObjectPtr CommandUrl::Parse(std::string_view url) {
  PATCHABLE_STATIC(Parse, url);
  // The type and the parameters: the first two non-empty pieces between "://".
  static constexpr std::string_view kSeparator = "://";
  std::string_view pieces[2];
  size_t count = 0;
  for (size_t start = 0; count < 2 && start <= url.size();) {
    size_t end = url.find(kSeparator, start);
    if (end == std::string_view::npos) end = url.size();
    if (end > start) pieces[count++] = url.substr(start, end - start);
    start = end + kSeparator.size();
  }
  if (count == 0) return nullptr;
  JsonObjectPtr dic = JsonUtil::CreateDic(pieces[0]);
  if (count == 1) return dic;

  std::string_view rest = pieces[1];
  for (;;) {
    const size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    // key=values; a segment without '=' adds nothing, text after a second '=' is ignored.
    const size_t equals = segment.find('=');
    if (equals != std::string_view::npos) {
      std::string_view key = segment.substr(0, equals);
      std::string_view values = segment.substr(equals + 1);
      values = values.substr(0, values.find('='));
      for (;;) {
        const size_t amp = values.find('&');
        JsonUtil::AddDicValue(dic, key, ReadCommandValue(values.substr(0, amp)));
        if (amp == std::string_view::npos) break;
        values.remove_prefix(amp + 1);
      }
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return dic;
}

}  // namespace qemo
