/*
 * Opens the window named in the scene data and remembers it. The first click builds _data from
 * Items if HasData is set and asks for the window, and the callback keeps its object in _window.
 * While that object lives, a click shows it again if it is inactive and otherwise does nothing;
 * once it is gone, the next click builds the data afresh and creates a new window.
 */
#include "ui/windows/controller/ui_open_window_button.h"

#include <stdexcept>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS UIOpenWindowButton

namespace qemo {

ENGINE_CLASS(UIOpenWindowButton, engine::Component, "Qemo.UIOpenWindowButton");

namespace {

// Items in scene data: [{"Key": text, "Value": text}, ...].
JsonValue ItemsToJson(const std::vector<BaseArg>& items) {
  JsonArrayPtr array = MakeArray();
  for (const BaseArg& item : items) array->push_back(MakeObject({{"Key", item.Key}, {"Value", item.Value}}));
  return array;
}

std::vector<BaseArg> ItemsFromJson(const JsonValue& value) {
  // Filled locally and returned whole, so when a bad entry throws, the button keeps its previous
  // Items.
  std::vector<BaseArg> items;
  if (value.IsNull()) return items;
  if (!value.IsArray()) throw std::invalid_argument("Items must be an array of {\"Key\", \"Value\"}");
  for (const JsonValue& entry : *value.Array()) {
    JsonObjectPtr object = entry.Object();
    if (!object) throw std::invalid_argument("an entry of Items must be an object with \"Key\" and \"Value\"");
    items.push_back({JsonUtil::Get<std::string>(object, "Key"), JsonUtil::Get<std::string>(object, "Value")});
  }
  return items;
}

}  // namespace

UIOpenWindowButton::~UIOpenWindowButton() = default;

void UIOpenWindowButton::Bind(engine::ClassBinder<UIOpenWindowButton>& c) {
  c.Field("HasData", &UIOpenWindowButton::HasData)
      .Field("WindowName", &UIOpenWindowButton::WindowName)
      .Field(
          "Items", [](const UIOpenWindowButton& b) { return ItemsToJson(b.Items); },
          [](UIOpenWindowButton& b, const JsonValue& v) { b.Items = ItemsFromJson(v); })
      .Method("OnClick", &UIOpenWindowButton::OnClick);
}

void UIOpenWindowButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  if (WindowName.empty()) return;
  if (engine::GameObject* window = _window.Get()) {
    // A hidden, kept window is shown again with the data it was opened with.
    if (!window->ActiveSelf()) {
      UIWindowController::SetWindowState(WindowName, UIWindowState::Show, UIWindowController::DataOf(_data));
    }
    return;
  }
  if (HasData) {
    // A new object for each creation, so data handed to an earlier window is not altered. Without
    // HasData, _data stays as it was.
    _data = MakeObject();
    for (const BaseArg& item : Items) JsonUtil::Set(_data, item.Key, item.Value);
  }
  // The callback holds a handle instead of this because the button may be destroyed before the
  // window is ready. If creation yields no window, _window is left unset and the next click tries
  // again.
  engine::Handle<UIOpenWindowButton> self(this);
  UIWindowController::CreateWindow(WindowName, UIWindowState::Show, UIWindowController::DataOf(_data),
                                   [self](UIWindow* window) {
                                     if (self && window) self->_window = window->gameObject();
                                   });
}

}  // namespace qemo
