/*
 * Turns a widget's size, pivot and local transform into its rectangle, and keeps that rectangle
 * still when the pivot changes. SetPivot and RectAt share the same pivot offsets, fractions of the
 * scaled size from the left and bottom edges, so they must stay in step.
 */
#include "engine/widgets/widget.h"

#include "engine/runtime/game_object.h"

namespace qemo::engine {

void Widget::Bind(ClassBinder<Widget>& c) {
  // "alpha" is the colour's alpha; it is bound after "color" so that both may be given.
  c.Field("width", &Widget::width_)
      .Field("height", &Widget::height_)
      .Field("depth", &Widget::depth_)
      .Field("pivot", &Widget::pivot_)
      .Field("color", &Widget::color_)
      .Field(
          "alpha", [](const Widget& w) { return w.Alpha(); },
          [](Widget& w, const JsonValue& v) { w.SetAlpha(FromJson<float>(v)); });
}

void Widget::SetWidth(int width) {
  width_ = width;
  OnResize();
}

void Widget::SetHeight(int height) {
  height_ = height;
  OnResize();
}

void Widget::SetPivot(Pivot pivot) {
  if (pivot == pivot_) return;
  GameObject* object = gameObject();
  // Without an object there is no position to correct, and only the pivot is stored.
  if (object) {
    const Vector2 from = PivotOffset(pivot_);
    const Vector2 to = PivotOffset(pivot);
    const Vector3 scale = object->LocalScale();
    Vector3 position = object->LocalPosition();
    // From offset 0.5 to 0 at width 100 and scale 2, x moves by -100, onto the old left edge.
    position.x += (to.x - from.x) * static_cast<float>(width_) * scale.x;
    position.y += (to.y - from.y) * static_cast<float>(height_) * scale.y;
    object->SetLocalPosition(position);
  }
  pivot_ = pivot;
}

Rect Widget::LocalRect() const {
  const GameObject* object = gameObject();
  // Without an object, the origin and unit scale stand in.
  return RectAt(object ? object->LocalPosition() : Vector3{}, object ? object->LocalScale() : Vector3{1, 1, 1});
}

Rect Widget::RectAt(Vector3 position, Vector3 scale) const {
  const float w = static_cast<float>(width_) * scale.x;
  const float h = static_cast<float>(height_) * scale.y;
  const Vector2 offset = PivotOffset(pivot_);
  const float left = position.x - offset.x * w;
  const float bottom = position.y - offset.y * h;
  return {left, bottom, left + w, bottom + h};
}

}  // namespace qemo::engine
