#include "engine/widget.h"

namespace qemo::engine {

ENGINE_CLASS(Widget, Component, "Engine.Widget");

Widget::~Widget() = default;

void Widget::Bind(ClassBinder<Widget>& c) {
  // "alpha" is the colour's alpha; it is bound after "color" so that both may be given.
  c.Field("width", &Widget::width_)
      .Field("height", &Widget::height_)
      .Field("color", &Widget::color_)
      .Field(
          "alpha", [](const Widget& w) { return w.Alpha(); },
          [](Widget& w, const JsonValue& v) { w.SetAlpha(FromJson<float>(v)); });
}

}  // namespace qemo::engine
