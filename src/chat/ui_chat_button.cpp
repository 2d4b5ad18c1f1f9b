/*
 * Ties one borrowed quick-chat entry to a view and, when clicked, sends that entry's key to the
 * root store, leaving sound and bubble to others.
 */
#include "chat/ui_chat_button.h"

#include "board/board_keys.h"
#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "store/store.h"

#define PATCH_CLASS UIChatButton

namespace qemo {

UIChatButton::~UIChatButton() = default;

void UIChatButton::Bind(engine::ClassBinder<UIChatButton>& c) {
  c.Field("View", &UIChatButton::View).Method("OnClick", &UIChatButton::OnClick);
}

void UIChatButton::SetData(const ChatData* entry) {
  PATCHABLE_VOID(SetData, entry);
  // Stored before the early return, so a null entry turns later clicks into no-ops while the view
  // keeps its last look. The pointer is not owned: the entry must outlive its use by this button.
  _data = entry;
  engine::GameObject* view = View.Get();
  if (!entry || !view) return;
  if (entry->Type == ChatData::DataType::Sound) {
    if (auto* label = view->GetComponent<engine::Label>()) label->SetText(entry->Text);
  } else if (entry->Type == ChatData::DataType::Emoticon) {
    if (auto* sprite = view->GetComponent<engine::Sprite>()) sprite->SetSpriteName(entry->SpriteName);
  }
}

void UIChatButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  if (!_data) return;
  engine::Log::Info("Emote key:" + _data->Key);
  Store::Root()->Do(BoardKeys::EMOTE, MakeObject({{"key", JsonValue(_data->Key)}}));
}

}  // namespace qemo
