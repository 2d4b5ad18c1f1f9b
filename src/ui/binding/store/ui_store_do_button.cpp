/*
 * Connects a click to an action on the root store. Key is read at each click, so a change to it
 * takes effect from the next click without any rebinding.
 */
#include "ui/binding/store/ui_store_do_button.h"

#include "core/patch_slot.h"
#include "store/store.h"

#define PATCH_CLASS UIStoreDoButton

namespace qemo {

ENGINE_CLASS(UIStoreDoButton, engine::Component, "Qemo.UIStoreDoButton");

UIStoreDoButton::~UIStoreDoButton() = default;

void UIStoreDoButton::Bind(engine::ClassBinder<UIStoreDoButton>& c) {
  c.Field("Key", &UIStoreDoButton::Key).Method("OnClick", &UIStoreDoButton::OnClick);
}

void UIStoreDoButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  Store::Root()->Do(Key);
}

}  // namespace qemo
