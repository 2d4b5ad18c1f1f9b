/*
 * Passes the seat in Index to the emoji window as its data when clicked; Index is read at the
 * click, so a value changed before then is the one that counts.
 */
#include "chat/ui_open_emoji_window_button.h"

#include "chat/ui_emoji_window.h"
#include "core/patch_slot.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS UIOpenEmojiWindowButton

namespace qemo {

UIOpenEmojiWindowButton::~UIOpenEmojiWindowButton() = default;

void UIOpenEmojiWindowButton::Bind(engine::ClassBinder<UIOpenEmojiWindowButton>& c) {
  c.Field("Index", &UIOpenEmojiWindowButton::Index).Method("OnClick", &UIOpenEmojiWindowButton::OnClick);
}

void UIOpenEmojiWindowButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  UIWindowController::CreateWindow(UIEmojiWindow::WINDOW_NAME, UIWindowState::Show, engine::Argument(Index));
}

}  // namespace qemo
