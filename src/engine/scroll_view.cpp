/*
 * Scrolls by shifting the object and its panel's clip offset by opposite amounts.
 */
#include "engine/scroll_view.h"

#include "engine/game_object.h"
#include "engine/panel.h"

namespace qemo::engine {

ENGINE_CLASS(ScrollView, Component, "Engine.ScrollView");

ScrollView::~ScrollView() = default;

void ScrollView::MoveRelative(Vector2 delta) {
  GameObject* object = gameObject();
  if (!object) return;
  contentOffset_ = contentOffset_ + delta;
  const Vector3 position = object->LocalPosition();
  object->SetLocalPosition({position.x + delta.x, position.y + delta.y, position.z});
  // A move by (0, 30) takes 30 off the clip y; without a panel only the object moves.
  if (Panel* panel = object->GetComponent<Panel>()) panel->SetClipOffset(panel->ClipOffset() - delta);
}

}  // namespace qemo::engine
