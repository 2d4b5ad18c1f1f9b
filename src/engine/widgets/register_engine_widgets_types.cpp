/*
 * Registers the widget classes in one call, pairing each C++ class with its base class and the
 * name that data uses for it. A class added to this library needs its header included above and a
 * line in the function below.
 */
#include "engine/widgets/register_engine_widgets_types.h"

#include "engine/runtime/class_registry.h"
#include "engine/widgets/anchor.h"
#include "engine/widgets/box_collider.h"
#include "engine/widgets/button.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/input_field.h"
#include "engine/widgets/label.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/progress_bar.h"
#include "engine/widgets/scroll_bar.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/spring_panel.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/sprite_animation.h"
#include "engine/widgets/texture_widget.h"
#include "engine/widgets/toggle.h"
#include "engine/widgets/ui_root.h"
#include "engine/widgets/widget.h"
#include "engine/widgets/wrap_content.h"

namespace qemo::engine {

void RegisterEngineWidgetsTypes() {
  // The arguments are the class, its direct base and its registered name. Scene data and templates
  // refer to the name, so changing one breaks the data that uses it.
  ENGINE_CLASS(Anchor, Component, "Engine.Anchor");
  ENGINE_CLASS(BoxCollider, Component, "Engine.BoxCollider");
  ENGINE_CLASS(Button, Component, "Engine.Button");
  ENGINE_CLASS(Grid, Component, "Engine.Grid");
  ENGINE_CLASS(InputField, Component, "Engine.InputField");
  // The list is alphabetical, so Label, Sprite and TextureWidget stand before Widget, their base;
  // nothing here puts bases first.
  ENGINE_CLASS(Label, Widget, "Engine.Label");
  ENGINE_CLASS(Panel, Component, "Engine.Panel");
  ENGINE_CLASS(ProgressBar, Component, "Engine.ProgressBar");
  ENGINE_CLASS(ScrollBar, Component, "Engine.ScrollBar");
  ENGINE_CLASS(ScrollView, Component, "Engine.ScrollView");
  // Slider names ProgressBar as its base, matching its C++ parent, and declares no Bind of its
  // own.
  ENGINE_CLASS(Slider, ProgressBar, "Engine.Slider");
  ENGINE_CLASS(SpringPanel, Component, "Engine.SpringPanel");
  ENGINE_CLASS(Sprite, Widget, "Engine.Sprite");
  ENGINE_CLASS(SpriteAnimation, Component, "Engine.SpriteAnimation");
  ENGINE_CLASS(TextureWidget, Widget, "Engine.TextureWidget");
  ENGINE_CLASS(Toggle, Component, "Engine.Toggle");
  ENGINE_CLASS(UIRoot, Component, "Engine.UIRoot");
  ENGINE_CLASS(Widget, Component, "Engine.Widget");
  ENGINE_CLASS(WrapContent, Component, "Engine.WrapContent");
}

}  // namespace qemo::engine
