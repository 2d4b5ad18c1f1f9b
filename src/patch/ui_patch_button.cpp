/*
 * Resolves a tap's target in Awake and runs it from OnClickHandle. Awake leaves a flag that a
 * compiled class matched and a pointer to its method; the flag is tested first, so a matched class
 * without a usable method ends the tap there, and only an unmatched name goes on to the patch
 * domain.
 */
#include "patch/ui_patch_button.h"

#include "core/patch_slot.h"
#include "patch/patch_domain.h"

#define PATCH_CLASS UIPatchButton

namespace qemo {

void UIPatchButton::Bind(engine::ClassBinder<UIPatchButton>& c) {
  c.Field("HotfixClass", &UIPatchButton::HotfixClass)
      .Field("HotfixMethod", &UIPatchButton::HotfixMethod)
      .Field("StaticMethod", &UIPatchButton::StaticMethod)
      .Method("OnClickHandle", &UIPatchButton::OnClickHandle);
}

void UIPatchButton::Awake() {
  PATCHABLE_VOID(Awake);
  isCompiledClass = false;
  const LogicClass* compiled = LogicClasses::Find(HotfixClass);
  if (!compiled) compiled = LogicClasses::Find(std::string(LogicInstance::PATCH_NAMESPACE) + "." + HotfixClass);
  if (!compiled) return;
  isCompiledClass = true;
  const LogicMethod* method = compiled->FindMethod(HotfixMethod);
  // An instance method counts as missing, since a tap has no object to run it on.
  methodInfo = method && method->isStatic ? method : nullptr;
}

void UIPatchButton::OnTapped() {
  PATCHABLE_VOID(OnTapped);
  OnClickHandle();
}

void UIPatchButton::OnClickHandle() {
  PATCHABLE_VOID(OnClickHandle);
  if (isCompiledClass) {
    if (methodInfo) {
      LogicObject none;
      methodInfo->invoke(none, {});
    }
    return;
  }
  PatchDomain::Instance()->InvokeMethod(HotfixClass, HotfixMethod, {}, {});
}

void UIPatchButton::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  methodInfo = nullptr;
}

}  // namespace qemo
