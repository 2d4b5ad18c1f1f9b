// A widget showing one named sprite of an atlas. Scene data names the atlas; the atlas
// itself is set in code once loaded.
#pragma once

#include <string>
#include <utility>

#include "engine/resources/atlas.h"
#include "engine/widgets/widget.h"

namespace qemo::engine {

class Sprite : public Widget {
 public:
  static void Bind(ClassBinder<Sprite>& c);

  const AtlasPtr& GetAtlas() const { return atlas_; }
  // Also takes the atlas's name; null keeps the name.
  void SetAtlas(AtlasPtr atlas);
  const std::string& AtlasName() const { return atlasName_; }
  void SetAtlasName(std::string name) { atlasName_ = std::move(name); }
  const std::string& SpriteName() const { return spriteName_; }
  void SetSpriteName(std::string name) { spriteName_ = std::move(name); }
  // The sprite's natural size from the atlas; nothing without an atlas or for a name the
  // atlas does not have.
  void MakePixelPerfect();
  // The share of the sprite drawn, 0 to 1 (a filled bar); 1 at start.
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount) { fillAmount_ = amount; }

 private:
  std::string atlasName_;
  AtlasPtr atlas_;
  std::string spriteName_;
  float fillAmount_ = 1;
};

}  // namespace qemo::engine
