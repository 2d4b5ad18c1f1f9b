/*
 * Fills two grids with buttons from the sound player's lists when the component starts, then waits
 * for the table to echo an emote. Clicks are handled by the buttons themselves, so this class
 * never sends anything. The window is hidden by the echo and not by the click, which means it
 * stays open until the table has answered. The echo is observed only while the component is
 * active.
 */
#include "chat/ui_chat_window.h"

#include <algorithm>

#include "board/board_keys.h"
#include "board/board_tree.h"
#include "chat/sound_player.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIChatWindow

namespace qemo {

namespace {

// The grid places its children before the scroll view is reset, so that the reset works on the
// final layout. Either pointer may be null.
void Lay(engine::Grid* grid, engine::ScrollView* view) {
  if (grid) grid->Reposition();
  if (view) view->ResetPosition();
}

}  // namespace

UIChatWindow::~UIChatWindow() = default;

void UIChatWindow::Bind(engine::ClassBinder<UIChatWindow>& c) {
  c.Field("ScrollView", &UIChatWindow::ScrollView)
      .Field("Container", &UIChatWindow::Container)
      .Field("Template", &UIChatWindow::Template)
      .Field("EmoticonsScrollView", &UIChatWindow::EmoticonsScrollView)
      .Field("EmoticonsContainer", &UIChatWindow::EmoticonsContainer)
      .Field("EmoticonTemplate", &UIChatWindow::EmoticonTemplate)
      .Field("IgnoreKeys", &UIChatWindow::IgnoreKeys);
}

void UIChatWindow::Start() {
  PATCHABLE_VOID(Start);
  Init();
}

void UIChatWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Register(this, BoardKeys::EMOTED,
                          [this](Store*, ObserverCallbackEventArgs& e) { OnEmotedUpdated(e.Context.Json()); });
}

void UIChatWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

// Adds buttons without removing earlier ones, so a second call would show every entry twice.
void UIChatWindow::Init() {
  PATCHABLE_VOID(Init);
  const Sex sex = SoundPlayer::SexOf(Store::Root()->GetInt(BoardTree::SeatPath(0) + ".sex"));
  for (const ChatData* entry : SoundPlayer::GetSoundsBySex(sex)) {
    if (!Ignored(entry)) Create(entry);
  }
  Lay(Container.Get(), ScrollView.Get());
  for (const ChatData* entry : SoundPlayer::GetEmoticons()) {
    if (!Ignored(entry)) Create(entry);
  }
  Lay(EmoticonsContainer.Get(), EmoticonsScrollView.Get());
}

void UIChatWindow::Create(const ChatData* entry) {
  PATCHABLE_VOID(Create, entry);
  if (!entry) return;
  // Stays null for an entry type other than the two below, and no button is then filled.
  UIChatButton* button = nullptr;
  if (entry->Type == ChatData::DataType::Sound) {
    button = GameHelper::CreateChild<UIChatButton>(Container.Get(), Template.Get());
  } else if (entry->Type == ChatData::DataType::Emoticon) {
    button = GameHelper::CreateChild<UIChatButton>(EmoticonsContainer.Get(), EmoticonTemplate.Get());
  }
  if (button) button->SetData(entry);
}

void UIChatWindow::OnEmotedUpdated(const JsonValue& context) {
  PATCHABLE_VOID(OnEmotedUpdated, context);
  const JsonObjectPtr emote = context.Object();
  // An emote with index 2, for example, comes from another seat and leaves the window open.
  if (!emote || JsonUtil::Get<int32_t>(emote, "index") != 0) return;
  if (auto* window = gameObject()->GetComponent<UIWindow>()) window->HideWindow();
}

bool UIChatWindow::Ignored(const ChatData* entry) const {
  // Compares whole keys exactly, so an empty list hides nothing. The entry must not be null, as
  // its Key is read here.
  PATCHABLE(Ignored, entry);
  return std::find(IgnoreKeys.begin(), IgnoreKeys.end(), entry->Key) != IgnoreKeys.end();
}

}  // namespace qemo
