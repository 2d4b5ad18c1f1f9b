// A text widget. Text is kept, not drawn; colour tags ("[FF7F00FF]", "[-]") stay in the
// text and take no room. The printed size comes from fixed metrics so that layout is
// testable: an ASCII character is half the font size wide, any other character the font
// size; a line is the font size high. With the overflow ResizeHeight the text wraps at
// the width (after the last blank that fits, else before the character that does not)
// and the height follows the text; with ResizeFreely the width and height do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/widgets/widget.h"

namespace qemo::engine {

enum class Overflow : uint8_t { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };

template <>
struct JsonConvert<Overflow> {
  static Overflow From(const JsonValue& value);
  static JsonValue To(Overflow overflow);
};

class Label : public Widget {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~Label() override;
  static void Bind(ClassBinder<Label>& c);

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size);
  Overflow GetOverflow() const { return overflow_; }
  void SetOverflow(Overflow overflow);

  // The text as printed: without colour tags.
  static std::string StripColorTags(std::string_view text);
  // The printed lines: colour tags removed, wrapped at the width for ResizeHeight.
  std::vector<std::string> PrintedLines() const;
  // The size of the printed lines (width of the widest, lines × font size).
  Vector2 PrintedSize() const;
  // One line's width in the fixed metrics.
  static float TextWidth(std::string_view line, int fontSize);

 protected:
  void Awake() override { FitSize(); }
  void OnResize() override { FitSize(); }

 private:
  // Resizes the widget to the text as the overflow asks.
  void FitSize();

  std::string text_;
  int fontSize_ = 16;
  Overflow overflow_ = Overflow::ShrinkContent;
};

}  // namespace qemo::engine
