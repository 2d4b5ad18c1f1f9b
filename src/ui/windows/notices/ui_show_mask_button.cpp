/*
 * Turns a click into a "ShowMask" message on the root store, carrying Key and Content as "key" and
 * "text". The button holds no mask itself: an enabled mask controller that knows the key shows it,
 * and if none does, no mask appears.
 */
#include "ui/windows/notices/ui_show_mask_button.h"

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "store/store.h"
#include "ui/windows/notices/ui_mask_controller.h"

#define PATCH_CLASS UIShowMaskButton

namespace qemo {

ENGINE_CLASS(UIShowMaskButton, engine::Component, "Qemo.UIShowMaskButton");

UIShowMaskButton::~UIShowMaskButton() = default;

void UIShowMaskButton::Bind(engine::ClassBinder<UIShowMaskButton>& c) {
  c.Field("Key", &UIShowMaskButton::Key)
      .Field("Content", &UIShowMaskButton::Content)
      .Method("OnClick", &UIShowMaskButton::OnClick);
}

void UIShowMaskButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  JsonObjectPtr context = MakeObject();
  JsonUtil::Append(context, "key", Key);
  JsonUtil::Append(context, "text", Content);
  Store::Root()->Do(UIMaskController::SHOW_MASK, context);
}

}  // namespace qemo
