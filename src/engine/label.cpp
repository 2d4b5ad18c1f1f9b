/*
 * Registers Label with the engine and binds its text and font size by name.
 */
#include "engine/label.h"

namespace qemo::engine {

ENGINE_CLASS(Label, Widget, "Engine.Label");

Label::~Label() = default;

void Label::Bind(ClassBinder<Label>& c) { c.Field("text", &Label::text_).Field("fontSize", &Label::fontSize_); }

}  // namespace qemo::engine
