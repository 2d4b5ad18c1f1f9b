// The base of the toolkit's visible elements: a size in pixels, a pivot (where its
// transform position sits on its rectangle), a depth among the widgets of its panel and
// a colour whose alpha is the widget's alpha. State only; nothing is drawn.
#pragma once

#include "engine/math/color.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/pivot.h"

namespace qemo::engine {

// A rectangle in the parent's space, y up.
struct Rect {
  float left = 0;
  float bottom = 0;
  float right = 0;
  float top = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

class Widget : public Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~Widget() override;
  static void Bind(ClassBinder<Widget>& c);

  int Width() const { return width_; }
  void SetWidth(int width);
  int Height() const { return height_; }
  void SetHeight(int height);
  int Depth() const { return depth_; }
  void SetDepth(int depth) { depth_ = depth; }
  Pivot GetPivot() const { return pivot_; }
  // Keeps the rectangle where it is: the local position moves to the new pivot point.
  void SetPivot(Pivot pivot);
  // The pivot changes and the rectangle moves with it; the local position stays.
  void SetRawPivot(Pivot pivot) { pivot_ = pivot; }
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  float Alpha() const { return color_.a; }
  void SetAlpha(float alpha) { color_.a = alpha; }

  // The rectangle in the parent's space: the size scaled by the local scale, placed so
  // that the pivot point is at the local position. Needs the object (Awake on).
  Rect LocalRect() const;
  // The size scaled by scale, placed so that the pivot point is at position.
  Rect RectAt(Vector3 position, Vector3 scale) const;

 protected:
  // After the width or height was set; a label sizes itself to its text here.
  virtual void OnResize() {}
  // Sets the size without OnResize.
  void SetSizeRaw(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  int width_ = 100;
  int height_ = 100;
  int depth_ = 0;
  Pivot pivot_ = Pivot::Center;
  Color color_ = Color::White();
};

}  // namespace qemo::engine
