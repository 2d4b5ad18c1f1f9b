#include "ui/windows/controller/ui_message_box_button.h"

#include <utility>

#include "core/patch_slot.h"
#include "engine/runtime/messages.h"
#include "ui/windows/controller/ui_message_box.h"

#define PATCH_CLASS UIMessageBoxButton

namespace qemo {

ENGINE_CLASS(UIMessageBoxButton, engine::Component, "Qemo.UIMessageBoxButton");

UIMessageBoxButton::~UIMessageBoxButton() = default;

void UIMessageBoxButton::Bind(engine::ClassBinder<UIMessageBoxButton>& c) {
  c.Field("Content", &UIMessageBoxButton::content_)
      .Field("Sprite", &UIMessageBoxButton::sprite_)
      .Method("OnClick", &UIMessageBoxButton::OnClick);
}

const char* UIMessageBoxButton::SpriteNameOf(int32_t level) {
  PATCHABLE_STATIC(SpriteNameOf, level);
  switch (level) {
    case -1:
      return kSpriteCancel;
    case 1:
      return kSpriteConfirm;
    default:
      return kSpriteDefault;
  }
}

bool UIMessageBoxButton::SetData(engine::GameObject* messageBox, std::shared_ptr<ButtonData> data) {
  PATCHABLE(SetData, messageBox, data);
  _messageBox = messageBox;
  if (!data) return false;
  _currentData = std::move(data);
  if (engine::Label* label = content_.Get()) label->SetText(_currentData->Text);
  if (engine::Sprite* sprite = sprite_.Get()) sprite->SetSpriteName(SpriteNameOf(_currentData->Level));
  return true;
}

void UIMessageBoxButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  // A box takes one answer: once any of its buttons asked it to close, or it is closing
  // for any other reason, its buttons no longer act.
  if (_isQuit) return;
  if (engine::GameObject* box = _messageBox.Get()) {
    auto* behaviour = box->GetComponent<UIMessageBox>();
    if (behaviour && behaviour->IsClosing()) return;
  }
  if (_currentData && _currentData->Callback) _currentData->Callback();
  // The action may have closed or destroyed the box itself.
  engine::GameObject* box = _messageBox.Get();
  if (!box) return;
  _isQuit = true;
  engine::SendMessage(box, "CloseMessageBox");
}

}  // namespace qemo
