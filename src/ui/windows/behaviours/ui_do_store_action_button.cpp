/*
 * Drives a chain of store events that ends in a window. The click, OnGot and OnCallBack never call
 * one another: each only reacts to the root store, which carries the context from step to step.
 * The observers exist only between OnEnable and OnDisable, so a disabled button takes no part in
 * the chain.
 */
#include "ui/windows/behaviours/ui_do_store_action_button.h"

#include "core/patch_slot.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS UIDoStoreActionButton

namespace qemo {

ENGINE_CLASS(UIDoStoreActionButton, engine::Component, "Qemo.UIDoStoreActionButton");

namespace {
constexpr const char* kGet = "get";
constexpr const char* kGot = "got";
}  // namespace

UIDoStoreActionButton::~UIDoStoreActionButton() = default;

void UIDoStoreActionButton::Bind(engine::ClassBinder<UIDoStoreActionButton>& c) {
  c.Field("DoActionKey", &UIDoStoreActionButton::DoActionKey)
      .Field("CallBackKey", &UIDoStoreActionButton::CallBackKey)
      .Field("WindowName", &UIDoStoreActionButton::WindowName)
      .Method("OnClick", &UIDoStoreActionButton::OnClick);
}

void UIDoStoreActionButton::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store* root = Store::Root();
  root->Register(this, kGot, [this](Store* s, ObserverCallbackEventArgs& e) { OnGot(s, e); });
  // CallBackKey has to be set before the button is enabled, because the observer is registered
  // under the value it holds here.
  root->Register(this, CallBackKey, [this](Store* s, ObserverCallbackEventArgs& e) { OnCallBack(s, e); });
}

void UIDoStoreActionButton::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // Both registrations were made with this as their owner, so one call drops them. Their lambdas
  // capture this and must not outlive the button.
  Store::Root()->Unregister(this);
}

void UIDoStoreActionButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  Store::Root()->Do(kGet, DoActionKey);
}

void UIDoStoreActionButton::OnGot(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGot, sender, e.Context);
  Store::Root()->Do(DoActionKey, e.Context);
}

void UIDoStoreActionButton::OnCallBack(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnCallBack, sender, e.Context);
  UIWindowController::CreateWindow(WindowName, UIWindowState::Show, UIWindowController::DataOf(e.Context.Object()),
                                   nullptr);
}

}  // namespace qemo
