#include "ui/windows/behaviours/ui_my_scroll_view.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/tween/tweens.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/spring_panel.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIMyScrollView

namespace qemo {

ENGINE_CLASS(UIMyScrollView, engine::ScrollView, "Qemo.UIMyScrollView");

UIMyScrollView::~UIMyScrollView() = default;

void UIMyScrollView::StopMoves() {
  PATCHABLE_VOID(StopMoves);
  engine::GameObject* object = gameObject();
  engine::Tweens::Kill(object, false);
  if (engine::Panel* panel = object->GetComponent<engine::Panel>()) engine::Tweens::Kill(panel, false);
}

void UIMyScrollView::MoveRelative(engine::Vector3 relative, float duration) {
  PATCHABLE_VOID(MoveRelative, relative, duration);
  engine::GameObject* object = gameObject();
  if (!object || IsDestroyed()) return;
  StopMoves();
  // A spring would pull the view back to where it was aiming.
  if (engine::SpringPanel* spring = object->GetComponent<engine::SpringPanel>()) spring->SetEnabled(false);
  engine::Panel* panel = object->GetComponent<engine::Panel>();
  if (!panel) {
    engine::Log::Error("UIMyScrollView: " + Describe() + " has no panel to move");
    return;
  }
  // A relative move of the local position, counted so that a reset can undo it.
  engine::Tweens::To(
      object, [this] { return _moved; },
      [this, object](engine::Vector3 moved) {
        object->SetLocalPosition(object->LocalPosition() + (moved - _moved));
        _moved = moved;
      },
      relative, duration)
      ->SetRelative(true);
  engine::Handle<UIMyScrollView> self(this);
  GameHelper::DoMoveClipOffset(panel, {-relative.x, -relative.y}, duration)->OnComplete([self] {
    if (UIMyScrollView* view = self.Get()) view->UpdateScrollbars(false);
  });
}

void UIMyScrollView::ResetClippingPosition() {
  PATCHABLE_VOID(ResetClippingPosition);
  engine::GameObject* object = gameObject();
  if (!object) return;
  // The toolkit's reset knows only its own moves; the tweened ones are undone here first.
  StopMoves();
  object->SetLocalPosition(object->LocalPosition() - _moved);
  if (engine::Panel* panel = object->GetComponent<engine::Panel>()) {
    panel->SetClipOffset(panel->ClipOffset() + engine::Vector2{_moved.x, _moved.y});
  }
  _moved = {};
  ResetPosition();
}

}  // namespace qemo
