// A sprite atlas of the widget toolkit: named sprites with their natural sizes. As an
// asset it is JSON: {"name": "Common", "sprites": [{"name": "btn_ok", "width": 120,
// "height": 48}]}.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qemo::engine {

class Atlas {
 public:
  struct Sprite {
    std::string name;
    int width = 0;
    int height = 0;
  };
  // Null with the reason in *error for text that is not an atlas.
  static std::shared_ptr<Atlas> Parse(std::string_view json, std::string* error);

  const std::string& Name() const { return name_; }
  const std::vector<Sprite>& Sprites() const { return sprites_; }
  // Null for an unknown name.
  const Sprite* Find(std::string_view spriteName) const;

 private:
  std::string name_;
  std::vector<Sprite> sprites_;
};
using AtlasPtr = std::shared_ptr<Atlas>;

}  // namespace qemo::engine
