/*
 * Switches a button between opening a window and sending an advert command, following a boolean in
 * the root store while it is enabled. The store callback passes valid values to SetValue, which
 * records them in _value and updates the picture, and OnClick reads _value to choose the action.
 * The window path keeps the created object in _window, so later clicks reuse it while it lives.
 */
#include "ui/windows/controller/ui_open_window_button_for_app_store.h"

#include <string>
#include <utility>

#include "content/resource_keys.h"
#include "core/json_util.h"
#include "engine/runtime/log.h"
#include "net/commands/command_controller.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"

namespace qemo {

ENGINE_CLASS(UIOpenWindowButtonForAppStore, engine::Component, "Qemo.UIOpenWindowButtonForAppStore");

UIOpenWindowButtonForAppStore::~UIOpenWindowButtonForAppStore() = default;

void UIOpenWindowButtonForAppStore::Bind(engine::ClassBinder<UIOpenWindowButtonForAppStore>& c) {
  c.Field("View", &UIOpenWindowButtonForAppStore::View)
      .Field("NormalName", &UIOpenWindowButtonForAppStore::NormalName)
      .Field("SpName", &UIOpenWindowButtonForAppStore::SpName)
      .Field("WindowName", &UIOpenWindowButtonForAppStore::WindowName)
      .Method("OnClick", &UIOpenWindowButtonForAppStore::OnClick);
}

void UIOpenWindowButtonForAppStore::OnEnable() {
  // The callback captures a raw this, so OnDisable must unregister the same owner. A disabled
  // button keeps its last value.
  Store::Root()->Updated(this, ResourceKeys::APP_STORE_REVIEWING_PATH, [this](Store*, ObserverCallbackEventArgs& e) {
    // An absent value leaves the picture and the action as they are.
    const JsonValue& value = e.Context.Json();
    if (value.IsNull()) return;
    if (!value.IsBool()) {
      engine::Log::Warning(std::string(ResourceKeys::APP_STORE_REVIEWING_PATH) + " is not a boolean; " + Describe() +
                           " stays as it is");
      return;
    }
    SetValue(*value.If<bool>());
  });
}

void UIOpenWindowButtonForAppStore::OnDisable() { Store::Root()->Unregister(this); }

void UIOpenWindowButtonForAppStore::SetValue(bool value) {
  // Stored before the sprite check, so the click action switches even when no sprite is bound.
  _value = value;
  engine::Sprite* view = View.Get();
  if (!view) return;
  view->SetSpriteName(value ? SpName : NormalName);
  // Follows the name change so that it works on the newly chosen sprite.
  view->MakePixelPerfect();
}

// Used at the next creation or re-show; a window that is already active is not updated.
void UIOpenWindowButtonForAppStore::SetButtonData(engine::Argument data) { _data = std::move(data); }

void UIOpenWindowButtonForAppStore::OnClick() {
  if (_value) {
    // This path does not read WindowName, so it also works when no window is configured.
    Store::Root()->Do(CommandController::ADS_SHOW, JsonUtil::CreateIdentity());
    return;
  }
  OpenWindow();
}

void UIOpenWindowButtonForAppStore::OpenWindow() {
  if (WindowName.empty()) return;
  if (engine::GameObject* window = _window.Get()) {
    // A hidden, kept window is shown again with the stored data.
    if (!window->ActiveSelf()) UIWindowController::SetWindowState(WindowName, UIWindowState::Show, _data);
    return;
  }
  // A handle, since the button may be gone by the time the window is created.
  engine::Handle<UIOpenWindowButtonForAppStore> self(this);
  UIWindowController::CreateWindow(WindowName, UIWindowState::Show, _data, [self](UIWindow* window) {
    if (self && window) self->_window = window->gameObject();
  });
}

}  // namespace qemo
