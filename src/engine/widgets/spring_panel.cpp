/*
 * Eases an object towards a target each frame and carries the clip offset along. Begin sets up or
 * reuses the spring, Update moves it, and on arrival it turns itself off before running the
 * callback.
 */
#include "engine/widgets/spring_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/scroll_view.h"

namespace qemo::engine {

void SpringPanel::Bind(ClassBinder<SpringPanel>& c) {
  c.Field("target", &SpringPanel::target_).Field("strength", &SpringPanel::strength_);
}

SpringPanel* SpringPanel::Begin(GameObject* object, Vector3 target, float strength) {
  if (!object || object->IsDestroyed()) return nullptr;
  SpringPanel* spring = object->GetComponent<SpringPanel>();
  if (!spring) spring = object->AddComponent<SpringPanel>();
  if (!spring) return nullptr;
  spring->target_ = target;
  spring->strength_ = strength;
  // A reused spring drops its old callback, so a caller must set onFinished after Begin returns.
  spring->onFinished = nullptr;
  spring->SetEnabled(true);
  return spring;
}

void SpringPanel::Update() {
  GameObject* object = gameObject();
  const double delta = std::min(object->runtime().UnscaledDeltaTime(), 1.0);
  const Vector3 before = object->LocalPosition();
  // With strength 10 and a step of 0.1 s the share is 1 - e^-1, about 0.63. Two steps of 0.05 s
  // cover the same way, so the frame rate does not change the motion. A negative strength counts
  // as 0 and moves nothing.
  const float share = 1.0f - static_cast<float>(std::exp(-std::max(strength_, 0.0f) * delta));
  Vector3 after = before + (target_ - before) * share;
  const Vector3 rest = target_ - after;
  const bool arrived = std::sqrt(rest.x * rest.x + rest.y * rest.y + rest.z * rest.z) < 0.01f;
  if (arrived) after = target_;

  const Vector3 moved = after - before;
  // The scroll view's MoveRelative already shifts the panel, so the panel is moved directly only
  // when there is no view; doing both would shift the clip twice.
  if (ScrollView* view = object->GetComponent<ScrollView>()) {
    view->MoveRelative({moved.x, moved.y});
    object->SetLocalPosition(after);  // exactly there, whatever the float sums
  } else {
    object->SetLocalPosition(after);
    if (Panel* panel = object->GetComponent<Panel>()) panel->SetClipOffset(panel->ClipOffset() - Vector2{moved.x, moved.y});
  }

  if (arrived) {
    // Disabling comes before the callback, so a spring begun inside it stays enabled.
    SetEnabled(false);
    if (onFinished) {
      // The callback may begin a new spring; take it first.
      std::function<void()> finished = std::move(onFinished);
      onFinished = nullptr;
      Log::Guarded("spring panel finished", finished);
    }
  }
}

}  // namespace qemo::engine
