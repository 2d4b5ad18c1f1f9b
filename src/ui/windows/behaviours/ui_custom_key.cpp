/*
 * Resolves its target handle anew at each click, so a key whose target is unset or gone does
 * nothing.
 */
#include "ui/windows/behaviours/ui_custom_key.h"

#include "core/patch_slot.h"
#include "engine/runtime/messages.h"

#define PATCH_CLASS UICustomKey

namespace qemo {

void UICustomKey::Bind(engine::ClassBinder<UICustomKey>& c) {
  // The private _target is bound under the name "Target", so bound data can fill it without going
  // through SetTarget.
  c.Field("Key", &UICustomKey::Key).Field("Target", &UICustomKey::_target).Method("OnClick", &UICustomKey::OnClick);
}

engine::GameObject* UICustomKey::Target() const {
  PATCHABLE(Target);
  return _target.Get();
}

void UICustomKey::SetTarget(engine::GameObject* target) {
  PATCHABLE_VOID(SetTarget, target);
  _target = target;
}

void UICustomKey::OnClick() {
  PATCHABLE_VOID(OnClick);
  engine::GameObject* target = _target.Get();
  if (!target) return;
  // A target without a handler simply ignores the key.
  engine::SendMessage(target, "InputCode", Key, false);
}

}  // namespace qemo
