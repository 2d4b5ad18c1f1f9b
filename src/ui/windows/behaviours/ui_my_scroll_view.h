// The toolkit's scroll view with a tweened relative move, used to bring an entry into
// view.
#pragma once

#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/scroll_view.h"

namespace qemo {

class UIMyScrollView : public engine::ScrollView {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~UIMyScrollView() override;

  // Moves the content by relative (in the view's local space) over duration seconds while
  // the clip region stays in place. A move still running stops where it is.
  void MoveRelative(engine::Vector3 relative, float duration);
  // Back to where the view started.
  void ResetClippingPosition();

 private:
  // Stops the running moves of the transform and the panel, without completing them.
  void StopMoves();

  // How far the tweened moves have taken the transform; the panel's clip offset has moved
  // by as much the other way.
  engine::Vector3 _moved;
};

}  // namespace qemo
