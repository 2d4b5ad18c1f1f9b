/*
 * Overrides the per-frame update so that the animation advances by the runtime's DeltaTime().
 */
#include "ui/windows/adaptation/ui_sa_improve.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"

#define PATCH_CLASS UISAImprove

namespace qemo {

void UISAImprove::Update() {
  PATCHABLE_VOID(Update);
  Advance(gameObject()->runtime().DeltaTime());
}

}  // namespace qemo
