/*
 * Stores a label's text and estimates its printed size from character counts and the font size,
 * without font metrics. Each setter ends in FitSize, which in the resizing modes asks PrintedSize
 * for the extent. That in turn measures PrintedLines, where colour tags are removed, the text is
 * split at newlines and, for ResizeHeight, wrapped to the current width.
 */
#include "engine/widgets/label.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace qemo::engine {

namespace {

// In the order of the enum's values; both conversions use the position as the value.
constexpr std::array<const char*, 4> kOverflowNames = {"ShrinkContent", "ClampContent", "ResizeFreely",
                                                       "ResizeHeight"};

bool IsHex(std::string_view s) {
  // The cast matters: isxdigit is undefined for negative values, which a plain char above 0x7F may
  // have. An empty string passes, so the caller checks the length.
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The length of the UTF-8 sequence starting with that byte (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up are no valid lead and count as one
  // byte.
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The characters of a line as UTF-8 pieces.
std::vector<std::string_view> Characters(std::string_view line) {
  std::vector<std::string_view> characters;
  for (size_t i = 0; i < line.size();) {
    // Cut to what is left, so a sequence broken off at the end does not run past the line. The
    // pieces are views into the line, which must outlive them.
    const size_t n = std::min(SequenceLength(static_cast<unsigned char>(line[i])), line.size() - i);
    characters.push_back(line.substr(i, n));
    i += n;
  }
  return characters;
}

float CharacterWidth(std::string_view character, int fontSize) {
  const auto lead = static_cast<unsigned char>(character[0]);
  // ASCII counts as half the font size and everything else as the full size: at size 20, "a" is 10
  // wide and a Chinese character 20.
  return static_cast<float>(fontSize) * (lead < 0x80 ? 0.5f : 1.0f);
}

// Greedy wrapping of one line at the width.
void Wrap(std::string_view line, int fontSize, float width, std::vector<std::string>& out) {
  const std::vector<std::string_view> characters = Characters(line);
  std::string current;
  float currentWidth = 0;
  size_t lastBlank = std::string::npos;  // in current
  for (std::string_view c : characters) {
    const float w = CharacterWidth(c, fontSize);
    // The check for an empty line lets a character wider than the whole width still be placed, one
    // to a line, instead of breaking forever.
    if (!current.empty() && currentWidth + w > width) {
      if (c == " ") {
        // A blank at the break is dropped.
        out.push_back(current);
        current.clear();
        currentWidth = 0;
        lastBlank = std::string::npos;
        continue;
      }
      // Breaks at the last blank and carries the started word over. At size 20 and width 50, "ab
      // cde" overflows at "e": "ab" is written out and "cd" stays to become "cde". A word without
      // a blank before it is split where it overflows.
      if (lastBlank != std::string::npos) {
        out.push_back(current.substr(0, lastBlank));
        current = current.substr(lastBlank + 1);
      } else {
        out.push_back(current);
        current.clear();
      }
      // The carried part is measured afresh, and the old blank index no longer fits the shortened
      // string. No blank can be left in it, as the cut was at the last one.
      currentWidth = Label::TextWidth(current, fontSize);
      lastBlank = std::string::npos;
    }
    if (c == " ") lastBlank = current.size();
    current += c;
    currentWidth += w;
  }
  // Also pushed when empty, so an empty source line still counts as a line in the height.
  out.push_back(current);
}

}  // namespace

Overflow JsonConvert<Overflow>::From(const JsonValue& value) {
  return static_cast<Overflow>(NamedIndexFromJson(value, kOverflowNames, "overflow name", "overflow 0..3"));
}

JsonValue JsonConvert<Overflow>::To(Overflow overflow) {
  const auto index = static_cast<size_t>(overflow);
  // A value outside the enum is written as "ShrinkContent" instead of indexing past the table.
  return JsonValue(index < kOverflowNames.size() ? kOverflowNames[index] : "ShrinkContent");
}

void Label::Bind(ClassBinder<Label>& c) {
  c.Field("text", &Label::text_).Field("fontSize", &Label::fontSize_).Field("overflow", &Label::overflow_);
}

void Label::SetText(std::string text) {
  text_ = std::move(text);
  FitSize();
}

void Label::SetFontSize(int size) {
  fontSize_ = size;
  FitSize();
}

void Label::SetOverflow(Overflow overflow) {
  overflow_ = overflow;
  FitSize();
}

std::string Label::StripColorTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '[') {
      const size_t close = text.find(']', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view inner = text.substr(i + 1, close - i - 1);
        // Removes "[-]" and brackets around six or eight hex digits, such as "[ff0000]". Anything
        // else stays: just the "[" is copied and the scan goes on behind it, so "[[ff0000]" prints
        // as "[".
        if (inner == "-" || ((inner.size() == 6 || inner.size() == 8) && IsHex(inner))) {
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

float Label::TextWidth(std::string_view line, int fontSize) {
  float width = 0;
  for (std::string_view c : Characters(line)) width += CharacterWidth(c, fontSize);
  return width;
}

std::vector<std::string> Label::PrintedLines() const {
  // Tags go before splitting and wrapping, so they take up no width.
  const std::string printed = StripColorTags(text_);
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = printed.find('\n', start);
    // At the last line end is npos, which substr takes as "the rest". Text ending in a newline
    // gives a final empty line.
    const std::string_view line = std::string_view(printed).substr(start, end == std::string::npos ? end : end - start);
    if (overflow_ == Overflow::ResizeHeight) Wrap(line, fontSize_, static_cast<float>(Width()), lines);
    else lines.emplace_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

Vector2 Label::PrintedSize() const {
  // Without this, empty text would measure one line high, since PrintedLines returns at least one
  // entry.
  if (text_.empty()) return {0, 0};
  const std::vector<std::string> lines = PrintedLines();
  float width = 0;
  for (const std::string& line : lines) width = std::max(width, TextWidth(line, fontSize_));
  // Line height equals the font size: three lines at size 20 are 60 high.
  return {width, static_cast<float>(lines.size()) * static_cast<float>(fontSize_)};
}

void Label::FitSize() {
  // The other modes keep the size they were given.
  if (overflow_ != Overflow::ResizeHeight && overflow_ != Overflow::ResizeFreely) return;
  const Vector2 size = PrintedSize();
  // Rounded up so that the whole text fits: three ASCII characters at size 15 measure 22.5 and get
  // width 23 in ResizeFreely. ResizeHeight keeps the width, which the wrapping was based on.
  const int height = static_cast<int>(std::ceil(size.y));
  if (overflow_ == Overflow::ResizeFreely) SetSizeRaw(static_cast<int>(std::ceil(size.x)), height);
  else SetSizeRaw(Width(), height);
}

}  // namespace qemo::engine
