#include "engine/widgets/panel.h"

namespace qemo::engine {

ENGINE_CLASS(Panel, Component, "Engine.Panel");

Panel::~Panel() = default;

void Panel::Bind(ClassBinder<Panel>& c) {
  c.Field("depth", &Panel::depth_)
      .Field("alpha", &Panel::alpha_)
      .Field("clipOffset", &Panel::clipOffset_)
      .Field("clipRegion", &Panel::clipRegion_);
}

}  // namespace qemo::engine
