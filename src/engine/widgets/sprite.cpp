/*
 * Holds a sprite's atlas and name, and can size the widget to the sprite's natural size.
 */
#include "engine/widgets/sprite.h"

namespace qemo::engine {

void Sprite::Bind(ClassBinder<Sprite>& c) {
  c.Field("atlasName", &Sprite::atlasName_).Field("atlas", &Sprite::atlas_).Field("spriteName", &Sprite::spriteName_)
      .Field("fillAmount", &Sprite::fillAmount_);
}

void Sprite::MakePixelPerfect() {
  const Atlas::Sprite* natural = atlas_ ? atlas_->Find(spriteName_) : nullptr;
  if (!natural) return;
  SetWidth(natural->width);
  SetHeight(natural->height);
}

void Sprite::SetAtlas(AtlasPtr atlas) {
  // The name is read before the move below, which leaves the parameter empty.
  if (atlas) atlasName_ = atlas->Name();
  atlas_ = std::move(atlas);
}

}  // namespace qemo::engine
