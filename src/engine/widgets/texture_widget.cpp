/*
 * Registers the texture widget's one scene field, mainTexture, with the class binder.
 */
#include "engine/widgets/texture_widget.h"

namespace qemo::engine {

void TextureWidget::Bind(ClassBinder<TextureWidget>& c) { c.Field("mainTexture", &TextureWidget::mainTexture_); }

}  // namespace qemo::engine
