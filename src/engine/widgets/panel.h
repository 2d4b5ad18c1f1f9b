// A panel of the widget toolkit: it orders the widgets below it by depth, fades them with
// its alpha and may clip them to a region moved by its clip offset. State only; nothing
// is drawn. Listeners hear every change of the clip offset (a scroll moving the region).
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class Panel : public Component {
 public:
  static void Bind(ClassBinder<Panel>& c);

  int Depth() const { return depth_; }
  void SetDepth(int depth) { depth_ = depth; }
  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = alpha; }
  Vector2 ClipOffset() const { return clipOffset_; }
  // A change runs the move listeners, in the order they were added.
  void SetClipOffset(Vector2 offset);
  // Centre (x, y) and size (z, w); all zero when the panel does not clip.
  Vector4 ClipRegion() const { return clipRegion_; }
  void SetClipRegion(Vector4 region) { clipRegion_ = region; }
  // The region where it is now: its centre moved by the clip offset.
  Vector4 FinalClipRegion() const {
    return {clipRegion_.x + clipOffset_.x, clipRegion_.y + clipOffset_.y, clipRegion_.z, clipRegion_.w};
  }
  // The move of the content (in this panel's own space, as a scroll view moves it) that
  // brings the rectangle [min, max] inside the final clip region, or, for a rectangle
  // larger than the region along an axis, makes it cover the region there. Zero along an
  // axis where nothing has to move, and everywhere when the panel does not clip. Given
  // one point as both corners: zero exactly where the point is in view.
  Vector2 ConstrainOffset(Vector2 min, Vector2 max) const;
  // The final region's corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> WorldCorners() const;

  // The listener lives as long as its owner; an owner may add several.
  void AddMoveListener(Object* owner, std::function<void(Panel&)> listener);
  void RemoveMoveListeners(const Object* owner);

 private:
  struct MoveListener {
    Handle<Object> owner;
    std::function<void(Panel&)> listener;
  };

  int depth_ = 0;
  float alpha_ = 1;
  Vector2 clipOffset_;
  Vector4 clipRegion_;
  std::vector<MoveListener> moveListeners_;
};

}  // namespace qemo::engine
