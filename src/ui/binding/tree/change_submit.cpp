/*
 * Reports a widget's change to the window's DataBehaviour, which passes it to its logic class.
 */
#include "ui/binding/tree/change_submit.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "ui/binding/tree/data_behaviour.h"

#define PATCH_CLASS ChangeSubmit

namespace qemo {

void ChangeSubmit::After(BaseDataBinding& binding, bool enabled, engine::Handle<DataBehaviour>& target) {
  PATCHABLE_STATIC_VOID(After, &binding, enabled, target);
  if (!enabled) return;
  // The caller's handle receives the result, so later changes skip the search and a preset target
  // wins.
  if (!target) target = binding.gameObject()->GetComponentInParent<DataBehaviour>();
  if (DataBehaviour* behaviour = target.Get()) behaviour->SubmitData(binding.gameObject()->Name(), binding.FinalKey());
}

}  // namespace qemo
