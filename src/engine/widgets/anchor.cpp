/*
 * Reduces the area to anchor in, either a container widget's box or the visible screen, to one
 * world-space rectangle, so that a single formula at the end of UpdateAnchor places the object in
 * both cases. Update runs that placement and then disables the component when runOnlyOnce_ is set.
 */
#include "engine/widgets/anchor.h"

#include "engine/runtime/game_object.h"
#include "engine/runtime/screen.h"
#include "engine/widgets/ui_root.h"

namespace qemo::engine {

void Anchor::Bind(ClassBinder<Anchor>& c) {
  c.Field("side", &Anchor::side_)
      .Field("relativeOffset", &Anchor::relativeOffset_)
      .Field("pixelOffset", &Anchor::pixelOffset_)
      .Field("runOnlyOnce", &Anchor::runOnlyOnce_)
      .Field("container", &Anchor::container_);
}

void Anchor::Update() {
  UpdateAnchor();
  if (runOnlyOnce_) SetEnabled(false);
}

void Anchor::UpdateAnchor() {
  GameObject* object = gameObject();
  if (!object) return;
  const UIRoot* root = object->GetComponentInParent<UIRoot>();
  // Without a root the origin is zero and the scale 1, so a design pixel equals a world unit.
  const Vector3 origin = root ? root->gameObject()->WorldPosition() : Vector3{};
  const Vector3 unit = root ? root->gameObject()->WorldScale() : Vector3{1, 1, 1};

  // The area in world space: left, bottom, width, height.
  float left = 0;
  float bottom = 0;
  float width = 0;
  float height = 0;
  if (const Widget* widget = container_.Get(); widget && widget->gameObject()) {
    const GameObject* box = widget->gameObject();
    const Vector3 position = box->WorldPosition();
    const Vector3 scale = box->WorldScale();
    width = static_cast<float>(widget->Width()) * scale.x;
    height = static_cast<float>(widget->Height()) * scale.y;
    // The pivot tells where in the box its position lies: with pivot.x 0.5, width 200 and
    // position.x 300, left is 200.
    const Vector2 pivot = PivotOffset(widget->GetPivot());
    left = position.x - pivot.x * width;
    bottom = position.y - pivot.y * height;
  } else {
    const float designHeight = root ? root->ActiveHeight() : static_cast<float>(Screen::Height());
    // The height is given and the width follows the screen's aspect: design height 720 on a
    // 1920x1080 screen gives 1280.
    const float designWidth = designHeight * static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
    width = designWidth * unit.x;
    height = designHeight * unit.y;
    left = origin.x - width / 2;
    bottom = origin.y - height / 2;
  }

  const Vector2 side = PivotOffset(side_);
  Vector3 position = object->WorldPosition();
  // With left -640, width 1280, side.x 1 and relative offset -0.1, x is 512 before the pixel
  // offset. That offset uses the root's scale even inside a container; z is kept.
  position.x = left + (side.x + relativeOffset_.x) * width + pixelOffset_.x * unit.x;
  position.y = bottom + (side.y + relativeOffset_.y) * height + pixelOffset_.y * unit.y;
  object->SetWorldPosition(position);
}

}  // namespace qemo::engine
