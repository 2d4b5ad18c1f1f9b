// Places its object at a side or corner of the screen (or of a container widget), plus a
// share of that area's size (relativeOffset) and design pixels (pixelOffset). The screen
// is the interface root's visible area in design units, centred on the root. It places
// the object in each Update; with runOnlyOnce (the default) it does so once and then
// disables itself, and enabling it again places the object again (after a resize).
#pragma once

#include "engine/math/vector2.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/pivot.h"
#include "engine/widgets/widget.h"

namespace qemo::engine {

class Anchor : public Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~Anchor() override;
  static void Bind(ClassBinder<Anchor>& c);

  Pivot Side() const { return side_; }
  void SetSide(Pivot side) { side_ = side; }
  Vector2 RelativeOffset() const { return relativeOffset_; }
  void SetRelativeOffset(Vector2 offset) { relativeOffset_ = offset; }
  Vector2 PixelOffset() const { return pixelOffset_; }
  void SetPixelOffset(Vector2 offset) { pixelOffset_ = offset; }
  bool RunOnlyOnce() const { return runOnlyOnce_; }
  void SetRunOnlyOnce(bool once) { runOnlyOnce_ = once; }
  Widget* Container() const { return container_.Get(); }
  void SetContainer(Widget* widget) { container_ = widget; }

  // Places the object now.
  void UpdateAnchor();

 protected:
  void Update() override;

 private:
  Pivot side_ = Pivot::Center;
  Vector2 relativeOffset_;
  Vector2 pixelOffset_;
  bool runOnlyOnce_ = true;
  Handle<Widget> container_;
};

}  // namespace qemo::engine
