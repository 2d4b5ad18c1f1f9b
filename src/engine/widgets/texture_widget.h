// A widget showing a whole texture (a downloaded picture, a render result).
#pragma once

#include <utility>

#include "engine/resources/texture.h"
#include "engine/widgets/widget.h"

namespace qemo::engine {

class TextureWidget : public Widget {
 public:
  static void Bind(ClassBinder<TextureWidget>& c);

  // Null when it shows nothing.
  const TexturePtr& MainTexture() const { return mainTexture_; }
  void SetMainTexture(TexturePtr texture) { mainTexture_ = std::move(texture); }

 private:
  TexturePtr mainTexture_;
};

}  // namespace qemo::engine
