/*
 * Switches the object and its descendants off at Start and on again in DelayFunc, which Invoke
 * calls by name. The name given to Invoke must therefore match the one registered in Bind.
 */
#include "ui/windows/behaviours/delay.h"

#include "core/patch_slot.h"
#include "engine/runtime/messages.h"

#define PATCH_CLASS Delay

namespace qemo {

void Delay::Bind(engine::ClassBinder<Delay>& c) {
  c.Field("delayTime", &Delay::delayTime).Method("DelayFunc", &Delay::DelayFunc);
}

void Delay::Start() {
  PATCHABLE_VOID(Start);
  SetActiveRecursively(gameObject(), false);
  // Delayed calls run on inactive objects too.
  engine::Invoke(this, "DelayFunc", delayTime);
}

void Delay::DelayFunc() {
  PATCHABLE_VOID(DelayFunc);
  SetActiveRecursively(gameObject(), true);
}

void Delay::SetActiveRecursively(engine::GameObject* object, bool active) {
  PATCHABLE_STATIC_VOID(SetActiveRecursively, object, active);
  if (!object) return;
  // Sets each descendant's own flag without remembering it, so children that were inactive before
  // the delay come back active too.
  for (engine::GameObject* child : object->Children()) SetActiveRecursively(child, active);
  object->SetActive(active);
}

}  // namespace qemo
