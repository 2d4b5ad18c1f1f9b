#include "engine/widgets/texture_widget.h"

namespace qemo::engine {

ENGINE_CLASS(TextureWidget, Widget, "Engine.TextureWidget");

TextureWidget::~TextureWidget() = default;

void TextureWidget::Bind(ClassBinder<TextureWidget>& c) { c.Field("mainTexture", &TextureWidget::mainTexture_); }

}  // namespace qemo::engine
