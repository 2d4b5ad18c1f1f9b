/*
 * Links one tab's toggle to the activities window: SetData stores the window and the entry, and a
 * toggle that goes on sends that entry to the window.
 */
#include "lobby/windows/ui_activity_button.h"

#include <string>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/messages.h"

#define PATCH_CLASS UIActivityButton

namespace qemo {

UIActivityButton::~UIActivityButton() = default;

void UIActivityButton::Bind(engine::ClassBinder<UIActivityButton>& c) {
  c.Field("Text", &UIActivityButton::Text)
      .Field("Toggle", &UIActivityButton::Toggle)
      .Method("OnClickToggle", &UIActivityButton::OnClickToggle);
}

void UIActivityButton::SetData(engine::GameObject* window, JsonObjectPtr entry) {
  PATCHABLE_VOID(SetData, window, entry);
  _window = window;
  _entry = std::move(entry);
  // Reads the member, since the parameter has just been moved from.
  if (engine::Label* text = Text.Get()) text->SetText(JsonUtil::Get<std::string>(_entry, "title"));
}

void UIActivityButton::OnClickToggle() {
  PATCHABLE_VOID(OnClickToggle);
  engine::Toggle* toggle = Toggle.Get();
  engine::GameObject* window = _window.Get();
  // A radio group change reaches the tab going off as well; only the one now on may send.
  if (!toggle || !toggle->Value() || !window) return;
  engine::SendMessage(window, SET_ACTIVITY, JsonValue(_entry), false);
}

JsonObjectPtr UIActivityButton::Entry() const {
  PATCHABLE(Entry);
  return _entry;
}

}  // namespace qemo
