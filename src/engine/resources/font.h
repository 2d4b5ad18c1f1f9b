// A font of the widget toolkit. Text is measured, not drawn, so a font is its name and its
// default size; as an asset it is JSON: {"name": "Fzy4", "size": 26}.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qemo::engine {

class Font {
 public:
  // Null with the reason in *error for text that is not a font.
  static std::shared_ptr<Font> Parse(std::string_view json, std::string* error);

  const std::string& Name() const { return name_; }
  int Size() const { return size_; }

 private:
  std::string name_;
  int size_ = 0;
};
using FontPtr = std::shared_ptr<Font>;

}  // namespace qemo::engine
