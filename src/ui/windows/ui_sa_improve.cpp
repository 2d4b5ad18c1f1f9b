/*
 * Moves the sprite animation on at each Update by the frame time of the runtime its own game
 * object belongs to.
 */
#include "ui/windows/ui_sa_improve.h"

#include "core/patch_slot.h"
#include "engine/game_object.h"
#include "engine/runtime.h"

#define PATCH_CLASS UISAImprove

namespace qemo {

ENGINE_CLASS(UISAImprove, engine::SpriteAnimation, "Qemo.UISAImprove");

UISAImprove::~UISAImprove() = default;

void UISAImprove::Update() {
  PATCHABLE_VOID(Update);
  Advance(gameObject()->runtime().DeltaTime());
}

}  // namespace qemo
