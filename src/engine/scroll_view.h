// A scrolled area: its object moves by the content offset and the clip offset of its
// panel (on the same object) moves the opposite way, so the clip region stays where it is
// while the content slides through it. Drags on it or its descendants move it.
#pragma once

#include "engine/class_registry.h"
#include "engine/component.h"
#include "engine/vector2.h"

namespace qemo::engine {

class ScrollView : public Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~ScrollView() override;

  // How far the content has moved from where it was authored.
  Vector2 ContentOffset() const { return contentOffset_; }
  void SetContentOffset(Vector2 offset) { MoveRelative(offset - contentOffset_); }
  void MoveRelative(Vector2 delta);
  // Back to the authored place.
  void ResetPosition() { SetContentOffset({}); }

 private:
  Vector2 contentOffset_;
};

}  // namespace qemo::engine
