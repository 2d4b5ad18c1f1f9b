// The base of the toolkit's visible elements: a size in pixels and a colour whose alpha
// is the widget's alpha. State only; nothing is drawn.
#pragma once

#include "engine/class_registry.h"
#include "engine/color.h"
#include "engine/component.h"

namespace qemo::engine {

class Widget : public Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~Widget() override;
  static void Bind(ClassBinder<Widget>& c);

  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width; }
  int Height() const { return height_; }
  void SetHeight(int height) { height_ = height; }
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  float Alpha() const { return color_.a; }
  void SetAlpha(float alpha) { color_.a = alpha; }

 private:
  int width_ = 100;
  int height_ = 100;
  Color color_ = Color::White();
};

}  // namespace qemo::engine
