// A text widget. Text is kept, not drawn; colour tags ("[FF7F00FF]") stay in the text.
#pragma once

#include <string>
#include <utility>

#include "engine/widget.h"

namespace qemo::engine {

class Label : public Widget {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~Label() override;
  static void Bind(ClassBinder<Label>& c);

  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size) { fontSize_ = size; }

 private:
  std::string text_;
  int fontSize_ = 16;
};

}  // namespace qemo::engine
