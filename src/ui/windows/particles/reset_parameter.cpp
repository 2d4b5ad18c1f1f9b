/*
 * Works as a one-shot switch: a true set elsewhere lasts only until the state with this behaviour
 * is entered.
 */
#include "ui/windows/particles/reset_parameter.h"

#include "core/patch_slot.h"

#define PATCH_CLASS ResetParameter

namespace qemo {

void ResetParameter::Bind(engine::ClassBinder<ResetParameter>& c) { c.Field("Key", &ResetParameter::Key); }

void ResetParameter::OnStateEnter(engine::Animator& animator) {
  PATCHABLE_VOID(OnStateEnter, &animator);
  animator.SetBool(Key, false);
}

}  // namespace qemo
