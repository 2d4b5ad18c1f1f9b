/*
 * Carries a call from compiled code into a patch object's method. The lookup is put off until the
 * first forward, and its outcome is kept whether or not a method was found, so an object without
 * one is not searched again.
 */
#include "patch/patch_instance_adaptor.h"

#include "core/patch_slot.h"

#define PATCH_CLASS PatchInstanceAdaptor.Adaptor

namespace qemo {

PatchInstanceAdaptor::Adaptor::Adaptor(std::shared_ptr<LogicInstance> patchObject)
    : instance(patchObject), domain(patchObject ? patchObject->Domain() : nullptr) {
  PATCHABLE_VOID(Adaptor, patchObject);
}

ScriptValue PatchInstanceAdaptor::Adaptor::GetTarget() const {
  PATCHABLE(GetTarget);
  return instance ? instance->PatchObject() : ScriptValue();
}

void PatchInstanceAdaptor::Adaptor::InitPatchInstanceBase(const ScriptValue& baseInstance) {
  PATCHABLE_VOID(InitPatchInstanceBase, baseInstance);
  if (!mMethodGot) {
    if (instance && domain) mInitMethod = LogicInstance::FindPatchMethod(instance, INIT_PATCH_INSTANCE_BASE, 1);
    mMethodGot = true;
  }
  if (!mInitMethod || isMethodInvoking) return;
  isMethodInvoking = true;
  param1[0] = baseInstance;
  try {
    mInitMethod->Invoke(param1);
  } catch (...) {
    // Cleared on the error path too; a flag left set would turn later calls into no-ops.
    isMethodInvoking = false;
    throw;
  }
  isMethodInvoking = false;
}

}  // namespace qemo
