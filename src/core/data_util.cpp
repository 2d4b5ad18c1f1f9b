/*
 * Turns values into other forms for the rest of the program: text to hashes, timestamps to local
 * dates and back, numbers to display text, and raw strings to a yes or no on whether they are URLs
 * or plain names. Date conversions go through UTC ticks counted from the Unix epoch, and the text
 * overload of ParseDateTime leans on the numeric one for range checks. ToText picks a form by JSON
 * kind and hands fractions to FormatGeneral. The state kept between calls is the identity counter,
 * which is atomic, and the device id, worked out on first use.
 */
#include "core/data_util.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/file_util.h"
#include "core/json.h"
#include "core/time_zone.h"

// data_util.h undefines this name at its end, so it is defined again here.
#define PATCH_CLASS DataUtil

namespace qemo {

std::atomic<int32_t> DataUtil::_identity{0};

namespace {

namespace fs = std::filesystem;

// Appends the UTF-16 code units of UTF-8 text. Each byte that does not belong to a
// well-formed sequence becomes one U+FFFD.
void AppendUtf16(std::string_view text, std::u16string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  // The bound is tested before the byte is read, so a sequence cut off at the end of the text
  // counts as malformed and nothing past the end is touched.
  auto continuation = [&](size_t i) { return i < n && (s[i] & 0xC0) == 0x80; };
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    char32_t cp = 0xFFFD;
    size_t length = 1;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b <= 0xDF && continuation(i + 1)) {
      cp = (char32_t(b & 0x1F) << 6) | (s[i + 1] & 0x3F);
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
      const unsigned char b1 = s[i + 1];
      // After E0 a second byte below A0 would be an overlong form, and after ED one from A0 up
      // would encode a surrogate. Both keep U+FFFD and length 1.
      if ((b != 0xE0 || b1 >= 0xA0) && (b != 0xED || b1 < 0xA0)) {
        cp = (char32_t(b & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | (s[i + 2] & 0x3F);
        length = 3;
      }
    } else if (b >= 0xF0 && b <= 0xF4 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
      const unsigned char b1 = s[i + 1];
      // The same guard for four bytes: F0 needs 90 or more to avoid an overlong form, F4 needs
      // less than 90 to stay within U+10FFFF.
      if ((b != 0xF0 || b1 >= 0x90) && (b != 0xF4 || b1 < 0x90)) {
        cp = (char32_t(b & 0x07) << 18) | (char32_t(b1 & 0x3F) << 12) | (char32_t(s[i + 2] & 0x3F) << 6) |
             (s[i + 3] & 0x3F);
        length = 4;
      }
    }
    if (cp >= 0x10000) {
      // Code points above the 16-bit range become a surrogate pair: U+1F600 leaves F600, which
      // gives D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    // Still 1 after a malformed byte, so the next byte is examined afresh and may start a valid
    // sequence.
    i += length;
  }
}

double RoundHalfEven(double value) {
  const double rounded = std::round(value);  // halves away from zero
  // Halving, rounding and doubling lands on the even neighbour: 2.5 gives 2 * round(1.25) = 2, and
  // 3.5 gives 2 * round(1.75) = 4.
  if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
  return rounded;
}

// UTC ticks of a date: a UTC date as it is, any other read as the device's local time.
int64_t UtcTicks(const DateTime& date) {
  return date.kind == DateTimeKind::Utc ? date.ticks : TimeZone::Local().ToUtc(date).ticks;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Takes the first line of the machine id file, or the host name when the file is missing or that
// line is blank. The result is empty if both fail.
std::string MachineIdText() {
  std::ifstream file("/etc/machine-id");
  std::string id;
  if (file) std::getline(file, id);
  id = std::string(TrimBlanks(id));
  if (!id.empty()) return id;
  char host[256] = {};
  // One byte less than the buffer is offered, so a name cut to fit still ends in the zero set
  // above.
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return host;
}

bool IsSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

// Only the first text is lowered, so the second must be passed in lower case. Letters outside
// ASCII have to match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

bool IsValidPort(std::string_view port) {
  if (port.empty()) return true;  // "host:" keeps the scheme's default port
  // Five digits at most keep the sum below from overflowing; 99999 still fits and then fails the
  // final comparison.
  if (port.size() > 5) return false;
  int value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= 65535;
}

}  // namespace

int32_t DataUtil::GenerateIdentity() {
  PATCHABLE_STATIC(GenerateIdentity);
  int32_t current = _identity.load(std::memory_order_relaxed);
  for (;;) {
    // A stored 0 stands for 1, both at the start and after the counter has climbed from -1 back to
    // 0. That is how 0 is never handed out.
    int32_t value = current == 0 ? 1 : current;
    // The wrap is spelled out because overflow of a signed integer is undefined.
    int32_t next = value == std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::min() : value + 1;
    // A failed exchange puts the latest counter in current, so the loop retries without another
    // load. Relaxed order is enough, since the counter guards no other data.
    if (_identity.compare_exchange_weak(current, next, std::memory_order_relaxed)) return value;
  }
}

void DataUtil::SetIdentityForTest(int32_t next) {
  PATCHABLE_STATIC_VOID(SetIdentityForTest, next);
  _identity.store(next, std::memory_order_relaxed);
}

uint32_t DataUtil::GetStringHash(std::string_view value) {
  PATCHABLE_STATIC(GetStringHash, value);
  std::u16string units;
  // UTF-16 never needs more units than UTF-8 has bytes, so this reserves enough.
  units.reserve(value.size());
  AppendUtf16(value, units);
  uint32_t hash = 5381;
  // Runs from the last unit to the first, modulo 2^32. For "abc" the hash goes from 5381 to 177606
  // after c, 5861092 after b and 193415941 after a; a forward walk would give other values.
  for (auto it = units.rbegin(); it != units.rend(); ++it) hash = (hash * 33u) ^ static_cast<uint32_t>(*it);
  return hash;
}

DateTime DataUtil::ParseDateTime(double timestamp) {
  PATCHABLE_STATIC(ParseDateTime, timestamp);
  const double ticks = RoundHalfEven(timestamp * static_cast<double>(DateTime::kTicksPerMillisecond));
  // Anything this large is far outside the date range; the bound keeps the cast defined.
  if (!std::isfinite(ticks) || std::fabs(ticks) > 9.0e18) {
    throw std::out_of_range("timestamp out of the date range");
  }
  const int64_t offset = static_cast<int64_t>(ticks);
  // The limits are shifted by the epoch, not the offset, so the addition below happens only once
  // the sum is known to fit.
  if (offset < -DateTime::kUnixEpochTicks || offset > DateTime::kMaxTicks - DateTime::kUnixEpochTicks) {
    throw std::out_of_range("timestamp out of the date range");
  }
  return TimeZone::Local().ToLocal(DateTime{DateTime::kUnixEpochTicks + offset, DateTimeKind::Utc});
}

std::optional<DateTime> DataUtil::ParseDateTime(const std::optional<std::string>& timestamp) {
  PATCHABLE_STATIC(ParseDateTime/text, timestamp);
  if (!timestamp) return std::nullopt;
  std::string_view text = TrimBlanks(*timestamp);
  // from_chars refuses a leading plus, so it is removed by hand. What follows must not be a minus,
  // or "+-5" would be read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // Stopping short of the end means trailing characters, so "12ab" gives no value, just like empty
  // text or a number too large for a double.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  // from_chars also accepts "inf" and "nan"; those reach the numeric overload, which raises, and
  // end up as no value here.
  try {
    return ParseDateTime(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

double DataUtil::ToTimestamp(const DateTime& date) {
  PATCHABLE_STATIC(ToTimestamp, date);
  // The subtraction is done on whole ticks before the conversion, and fractions of a millisecond
  // are kept.
  return static_cast<double>(UtcTicks(date) - DateTime::kUnixEpochTicks) /
         static_cast<double>(DateTime::kTicksPerMillisecond);
}

std::string DataUtil::ToTimestampString(const DateTime& date) {
  PATCHABLE_STATIC(ToTimestampString, date);
  // Rounded on the whole ticks, so large dates round exactly.
  const int64_t ticks = UtcTicks(date) - DateTime::kUnixEpochTicks;
  // Division truncates toward zero and the remainder takes the sign of ticks, so at most one of
  // the two corrections applies. Halves move away from zero: 1.5 ms gives 2, and -1.5 ms gives -2.
  int64_t milliseconds = ticks / DateTime::kTicksPerMillisecond;
  const int64_t rest = ticks % DateTime::kTicksPerMillisecond;
  if (rest >= DateTime::kTicksPerMillisecond / 2) ++milliseconds;
  if (rest <= -DateTime::kTicksPerMillisecond / 2) --milliseconds;
  return std::to_string(milliseconds);
}

double DataUtil::Distance(double lat1, double lon1, double lat2, double lon2) {
  PATCHABLE_STATIC(Distance, lat1, lon1, lat2, lon2);
  constexpr double k = 0.01745329238474369;
  const double dLat = std::sin((lat2 - lat1) * k / 2);
  const double dLon = std::sin((lon2 - lon1) * k / 2);
  // Haversine formula: a is the squared sine of half the angle between the points. Equal points
  // give 0, and one degree of latitude comes to about 111195 metres.
  const double a = dLat * dLat + std::cos(lat1 * k) * std::cos(lat2 * k) * dLon * dLon;
  return 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * 6371000;
}

std::string DataUtil::ToVersionString(int32_t versionCode) {
  PATCHABLE_STATIC(ToVersionString, versionCode);
  // The last two parts take two decimal digits each, so 123456 gives "12.34.56"; a part above 99
  // would spill into the one before it.
  return std::to_string(versionCode / 10000) + "." + std::to_string(versionCode / 100 % 100) + "." +
         std::to_string(versionCode % 100);
}

float DataUtil::CalculateProgress(int32_t processCount, int32_t processIndex, float processProgress) {
  PATCHABLE_STATIC(CalculateProgress, processCount, processIndex, processProgress);
  // The index counts from zero: step 1 of 4, half done, gives (1 + 0.5) / 4 = 0.375. Converting to
  // float first avoids an integer division.
  return (static_cast<float>(processIndex) + processProgress) / static_cast<float>(processCount);
}

std::string DataUtil::GetDeviceId() {
  PATCHABLE_STATIC(GetDeviceId);
  // A digest, so the machine's own id never leaves the device.
  static const std::string id = [] {
    // The suffix is part of the digest; changing it would give the same device a new id.
    const std::string text = MachineIdText() + "qemo";
    const Bytes bytes(text.begin(), text.end());
    return *FileUtil::GetMD5Hash(&bytes);
  }();
  return id;
}

bool DataUtil::IsPlainIdentifier(std::string_view name) {
  PATCHABLE_STATIC(IsPlainIdentifier, name);
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

bool DataUtil::IsUrl(std::string_view value) {
  PATCHABLE_STATIC(IsUrl, value);
  const size_t colon = value.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view scheme = value.substr(0, colon);
  for (char c : scheme) {
    if (!IsSchemeChar(c)) return false;
  }
  if (!EqualsIgnoreCase(scheme, "http") && !EqualsIgnoreCase(scheme, "https")) return false;
  if (value.substr(colon, 3) != "://") return false;
  std::string_view authority = value.substr(colon + 3);
  // The authority ends at the first of these characters, or runs to the end of the text when there
  // is none.
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  // Anything up to the last '@' is user information, so in "user:pw@host:80" only "host:80" is
  // examined.
  const size_t at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  std::string_view port;
  // An IPv6 address holds colons of its own, so the port is looked for after the bracket:
  // "[::1]:8080" splits into "[::1]" and "8080".
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    std::string_view after = host.substr(close + 1);
    if (!after.empty() && after.front() != ':') return false;
    port = after.empty() ? after : after.substr(1);
    host = host.substr(0, close + 1);
    if (host.size() <= 2) return false;
  } else if (const size_t portColon = host.rfind(':'); portColon != std::string_view::npos) {
    port = host.substr(portColon + 1);
    host = host.substr(0, portColon);
  }
  if (host.empty() || !IsValidPort(port)) return false;
  for (char c : host) {
    // The cast keeps bytes of 0x80 and up from turning negative where char is signed, so host
    // names with non-ASCII letters pass while blanks and control characters fail.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  }
  return true;
}

void DataUtil::ValidateDirectory(const std::string& filePath) {
  PATCHABLE_STATIC_VOID(ValidateDirectory, filePath);
  const fs::path folder = fs::path(filePath).parent_path();
  // A bare file name has no parent path, so there is nothing to create. A failure to create the
  // folder raises.
  if (folder.empty() || fs::is_directory(folder)) return;
  fs::create_directories(folder);
}

void DataUtil::ClearDirectory(const std::string& directoryPath) {
  PATCHABLE_STATIC_VOID(ClearDirectory, directoryPath);
  // Paths are gathered before anything is deleted, because it is unspecified whether a directory
  // iterator notices changes made while it runs.
  std::vector<fs::path> files;
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(directoryPath)) {
    // A link to a folder is removed as a link; what it points at stays.
    if (fs::is_directory(entry.symlink_status())) {
      folders.push_back(entry.path());
    } else {
      files.push_back(entry.path());
    }
  }
  for (const fs::path& file : files) fs::remove(file);
  for (const fs::path& folder : folders) fs::remove_all(folder);
}

namespace {

void StripTrailingZeros(std::string& digits) {
  // Without a point the zeros are significant: "100" must not shrink to "1". With one, "1.500"
  // gives "1.5" and "2.000" gives "2".
  if (digits.find('.') == std::string::npos) return;
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
}

}  // namespace

std::string DataUtil::FormatGeneral(double value, int significantDigits) {
  PATCHABLE_STATIC(FormatGeneral, value, significantDigits);
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // Covers negative zero too, which would otherwise print with a minus sign.
  if (value == 0) return "0";
  if (significantDigits < 1) significantDigits = 1;
  // The exponent after rounding to the digits kept (9.9999999 with 7 digits is 1E+01).
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", significantDigits - 1, value);
  std::string scientific = buffer;
  const size_t e = scientific.find('E');
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  // With 7 digits, 12345678 has exponent 7 and becomes "1.234568E+07", while 0.00001 has exponent
  // -5 and stays in fixed form.
  if (exponent >= significantDigits || exponent < -5) {
    std::string mantissa = scientific.substr(0, e);
    StripTrailingZeros(mantissa);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    return mantissa + "E" + (exponent < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
  }
  // The decimals are what the digits before the point leave over: 1234.5 with 7 digits has
  // exponent 3, prints as "1234.500" and is stripped to "1234.5".
  std::snprintf(buffer, sizeof buffer, "%.*f", significantDigits - 1 - exponent, value);
  std::string fixed = buffer;
  StripTrailingZeros(fixed);
  return fixed;
}

std::string DataUtil::ToText(const JsonValue& value) {
  PATCHABLE_STATIC(ToText, value);
  switch (value.kind()) {
    case JsonKind::Null:
      return {};
    case JsonKind::Bool:
      return *value.If<bool>() ? "True" : "False";
    case JsonKind::Int32:
      return std::to_string(*value.If<int32_t>());
    case JsonKind::UInt32:
      return std::to_string(*value.If<uint32_t>());
    case JsonKind::Int64:
      return std::to_string(*value.If<int64_t>());
    case JsonKind::Float:
      // Seven digits hide the noise of widening to double: 0.1f is about 0.10000000149 and shows
      // as "0.1".
      return FormatGeneral(*value.If<float>(), 7);
    case JsonKind::Double:
      return FormatGeneral(*value.If<double>(), 15);
    case JsonKind::String:
      return *value.String();
    case JsonKind::Object:
    case JsonKind::Array:
      return WriteJson(value);
  }
  return {};
}

}  // namespace qemo
