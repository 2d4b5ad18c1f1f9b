// The bindings of the toolkit's pictures: a sprite takes its name, depth, pivot and size
// from an object value; a texture widget loads the image named by the value (a URL or a
// file path). Without a value their object shrinks to nothing.
#pragma once

#include "engine/runtime/object.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/texture_widget.h"
#include "ui/binding/tree/base_data_binding.h"

namespace qemo {

class UISpriteDataBinding : public BaseDataBinding {
 public:
  ~UISpriteDataBinding() override;

  // The members "spriteName", "depth", "pivot" (a name, "Center" for anything else) and
  // "snap" (the image's own size), each only when present.
  void RefreshData() override;

 protected:
  void SetUp() override;

 private:
  engine::Handle<engine::Sprite> sprite;
};

class UITextureDataBinding : public BaseDataBinding {
 public:
  ~UITextureDataBinding() override;

  // The texture is cleared at once and set when the image arrives (GameHelper::SetTexture).
  void RefreshData() override;

 protected:
  void SetUp() override;

 private:
  engine::Handle<engine::TextureWidget> texture;
};

}  // namespace qemo
