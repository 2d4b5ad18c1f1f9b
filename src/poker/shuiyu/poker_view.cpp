/*
 * Shows one card either as a 2D sprite, whose name follows from the id and the state, or as a 3D
 * mesh copied by PokerCreater. SetPokerView changes the card and ends in SetPokerState, which
 * applies the state without animation; SwitchState flips a 2D card to its other side. ShowSprite
 * draws from PokerID, so the id has to be stored before it runs.
 */
#include "poker/shuiyu/poker_view.h"

#include "core/patch_slot.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tweens.h"
#include "poker/shuiyu/poker_creater.h"

#define PATCH_CLASS PokerView

namespace qemo::poker {

namespace {

// The x scale of the sprite's object, from where it is to `to`.
engine::TweenPtr ScaleX(engine::GameObject& object, float to) {
  return engine::Tweens::To(
      &object, [&object] { return object.LocalScale().x; },
      [&object](float x) {
        // The scale is read afresh at each step, so changes made to y and z during the tween
        // survive.
        engine::Vector3 s = object.LocalScale();
        s.x = x;
        object.SetLocalScale(s);
      },
      to, PokerView::FLIP_HALF_SECONDS);
}

}  // namespace

void PokerView::Bind(engine::ClassBinder<PokerView>& c) {
  c.Field("Is3DView", &PokerView::Is3DView)
      .Field("PokerMesh", &PokerView::PokerMesh)
      .Field("View2D", &PokerView::View2D)
      .Field("PokerID", &PokerView::PokerID)
      .Field("CurrentViewState", &PokerView::CurrentViewState);
}

std::string PokerView::FaceSprite(int32_t id) {
  PATCHABLE_STATIC(FaceSprite, id);
  // Division drops the last digit of the id: 1203 gives the prefix followed by 120.
  return SPRITE_PREFIX + std::to_string(id / 10);
}

void PokerView::SetPokerView(int32_t id) {
  PATCHABLE_VOID(SetPokerView, id);
  SetPokerView(id, CurrentViewState);
}

void PokerView::SetPokerView(int32_t id, State state) {
  PATCHABLE_VOID(SetPokerView/2, id, state);
  if (!Is3DView) {
    PokerID = id;
    if (engine::Sprite* sprite = View2D.Get()) {
      sprite->SetSpriteName(state == State::Back ? BACK_SPRITE : FaceSprite(id));
      sprite->MakePixelPerfect();
    }
  } else if (id != PokerID) {
    // An unchanged id skips this branch and keeps the existing mesh.
    PokerID = id;
    if (engine::GameObject* old = PokerMesh.Get(); old && engine::Runtime::Current()) {
      engine::Runtime::Current()->Destroy(old);
    }
    PokerMesh = PokerCreater::CreatePokerMesh(id, gameObject());
  }
  // On a 2D card this sets the sprite name once more, now from the stored id.
  SetPokerState(state);
}

void PokerView::SetPokerState(State state) {
  PATCHABLE_VOID(SetPokerState, state);
  CurrentViewState = state;
  // A 3D card only has its state recorded; its mesh is not turned here.
  if (!Is3DView) ShowSprite(state);
}

void PokerView::ShowSprite(State state) {
  PATCHABLE_VOID(ShowSprite, state);
  if (engine::Sprite* sprite = View2D.Get()) sprite->SetSpriteName(state == State::Back ? BACK_SPRITE : FaceSprite(PokerID));
}

void PokerView::SwitchState(State state) {
  PATCHABLE_VOID(SwitchState, state);
  if (state == CurrentViewState) return;
  // Recorded at once, so a second call for the same state during the flip does nothing.
  CurrentViewState = state;
  if (Is3DView) return;
  engine::Sprite* sprite = View2D.Get();
  if (!sprite) return;
  engine::GameObject& object = *sprite->gameObject();
  // Lets the callback find out whether the card still exists when the first half of the flip ends.
  engine::Handle<PokerView> self(this);
  // The name is swapped while the sprite has no width, so the change of face is not seen.
  ScaleX(object, 0)->OnComplete([self, &object, state] {
    // The face of the id the card has now, which a reveal may have set during the squeeze.
    if (self) self->ShowSprite(state);
    // Widens to a fixed 1, whatever the x scale was before the flip.
    ScaleX(object, 1);
  });
}

void PokerView::SetDepth(int32_t depth) {
  PATCHABLE_VOID(SetDepth, depth);
  // Only the 2D sprite takes a depth; without one the call does nothing.
  if (engine::Sprite* sprite = View2D.Get()) sprite->SetDepth(depth);
}

engine::GameObject* PokerView::MeshTrans() const {
  PATCHABLE(MeshTrans);
  return PokerMesh.Get();
}

}  // namespace qemo::poker
