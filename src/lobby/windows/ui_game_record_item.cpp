/*
 * Shows one finished room in a row and loads its rounds when the row is opened. The list calls
 * OnUpdateItem with an index, which fetches the record from the window and passes it to SetData.
 * OnClickOpen flips the state, tells the window and, on opening, asks the root store for the
 * rounds under a new identity; OnRounds accepts only that answer and builds the inner list.
 * Closing empties the inner list again, so each opening loads afresh.
 */
#include "lobby/windows/ui_game_record_item.h"

#include <algorithm>
#include <string>

#include "board/player_stream_data.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/widgets/panel.h"
#include "lobby/services/records_controller.h"
#include "lobby/windows/open_item_message.h"
#include "lobby/windows/ui_game_records_window.h"
#include "store/store.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIGameRecordItem

namespace qemo {

void UIGameRecordItem::Bind(engine::ClassBinder<UIGameRecordItem>& c) {
  c.Field("BG", &UIGameRecordItem::BG)
      .Field("Players", &UIGameRecordItem::Players)
      .Field("RoomType", &UIGameRecordItem::RoomType)
      .Field("PlayTime", &UIGameRecordItem::PlayTime)
      .Field("OpenButtonLabel", &UIGameRecordItem::OpenButtonLabel)
      .Field("ScrollView", &UIGameRecordItem::ScrollView)
      .Field("Template", &UIGameRecordItem::Template)
      .Field("DragObject", &UIGameRecordItem::DragObject)
      .Field("MinHeight", &UIGameRecordItem::MinHeight)
      .Field("MaxHeight", &UIGameRecordItem::MaxHeight)
      .Method("OnClickOpen", &UIGameRecordItem::OnClickOpen)
      .Method("OnClickShare", &UIGameRecordItem::OnClickShare)
      .Method("OnUpdateItem", &UIGameRecordItem::OnUpdateItem)
      .Method(MsgEvent::MESSAGE, &UIGameRecordItem::MessageForwarding);
}

void UIGameRecordItem::Awake() {
  PATCHABLE_VOID(Awake);
  // The template sits in the row itself, so it is hidden and only its copies are seen.
  if (mahjong::UIGameRound* round = Template.Get()) round->gameObject()->SetActive(false);
  SetIsOpen(false);
}

void UIGameRecordItem::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // The root store's answer reaches every enabled row, whichever one asked; OnRounds picks out its
  // own by identity.
  Store::Root()->Register(this, RecordsController::GOT_RECORD_ROUNDS,
                          [this](Store*, ObserverCallbackEventArgs& e) { OnRounds(e.Context.Object()); });
}

void UIGameRecordItem::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIGameRecordItem::MessageForwarding(const MsgEvent& message) {
  PATCHABLE_VOID(MessageForwarding, message);
  // The handler is made with the first message, so rows that never get one do without it.
  if (!_msg) _msg.emplace(this);
  _msg->Invoke(message);
}

void UIGameRecordItem::SetData(UIGameRecordsWindow* target, JsonObjectPtr record) {
  PATCHABLE_VOID(SetData, target, record);
  if (target) _target = target;
  // A call with a window and no record is valid: it only ties a new row to its window, and the
  // record follows through OnUpdateItem.
  if (!record) return;
  _record = record;
  const JsonArrayPtr players = JsonUtil::GetArray(record, "players");
  // Goes by the cells, not the players. With four cells and three players the last cell is
  // cleared, so nobody from the row's earlier record stays visible; players beyond the cells are
  // not shown.
  for (size_t i = 0; i < Players.size(); ++i) {
    mahjong::UIPlayerStream* cell = Players[i].Get();
    if (!cell) continue;
    const JsonObjectPtr player = players && i < players->size() ? (*players)[i].Object() : nullptr;
    if (player) cell->SetData(PlayerStreamData(player));
    else cell->Clear();
  }
  if (RoomType) RoomType->SetText(JsonUtil::Get<std::string>(record, "game"));
  if (PlayTime) PlayTime->SetText(JsonUtil::Get<std::string>(record, "updateTime"));
}

void UIGameRecordItem::OnUpdateItem(int32_t index) {
  PATCHABLE_VOID(OnUpdateItem, index);
  UIGameRecordsWindow* window = _target.Get();
  // Before the window has any records, or for an index outside them, the row keeps what it shows.
  if (!window || !window->Records() || index < 0 || index >= static_cast<int32_t>(window->Records()->size())) return;
  SetData(window, (*window->Records())[static_cast<size_t>(index)]);
}

void UIGameRecordItem::SetIsOpen(bool open) {
  PATCHABLE_VOID(SetIsOpen, open);
  _isOpen = open;
  if (BG) BG->SetHeight(open ? MaxHeight : MinHeight);
  if (OpenButtonLabel) OpenButtonLabel->SetText(open ? CLOSE_TEXT : OPEN_TEXT);
  // Both the data and the row objects are dropped, since OnRounds adds new rows without removing
  // old ones.
  if (!open) {
    if (DragObject) DragObject->SetActive(false);
    SetDatas(std::vector<JsonObjectPtr>{});
    if (UIScrollList* list = Container.Get()) list->Clear();
  }
  if (ScrollView) ScrollView->gameObject()->SetActive(open);
}

void UIGameRecordItem::OnClickOpen() {
  PATCHABLE_VOID(OnClickOpen);
  SetIsOpen(!_isOpen);
  if (UIGameRecordsWindow* window = _target.Get()) {
    // Sent after the flip, so the message carries the new state. Closing is reported too, because
    // the window has to undo what it did on opening.
    window->OnOpenItem(OpenItemMessage{gameObject(), gameObject()->WorldPosition(), _isOpen, InstanceId()});
  }
  if (!_isOpen) return;
  _identity = DataUtil::GenerateIdentity();
  Store::Root()->Do(RecordsController::GET_RECORD_ROUNDS,
                    MakeObject({{JsonUtil::IDENTITY_KEY, _identity}, {"record", _record}}));
}

void UIGameRecordItem::OnClickShare() {
  PATCHABLE_VOID(OnClickShare);
  if (UIGameRecordsWindow* window = _target.Get()) window->OnShare(_record);
}

void UIGameRecordItem::OnRounds(const JsonObjectPtr& answer) {
  PATCHABLE_VOID(OnRounds, answer);
  // Drops answers meant for other rows or earlier openings, and one that arrives after the row was
  // closed again.
  if (!JsonUtil::IsIdentity(answer, _identity) || !_isOpen) return;
  std::vector<JsonObjectPtr> rounds;
  if (const JsonArrayPtr all = JsonUtil::GetArray(answer, "rounds")) {
    for (const JsonValue& r : *all) {
      if (JsonObjectPtr round = r.Object()) rounds.push_back(round);
    }
  }
  // Descending by number: rounds 1, 2, 3 are listed as 3, 2, 1. Equal numbers keep the order of
  // the answer.
  std::stable_sort(rounds.begin(), rounds.end(), [](const JsonObjectPtr& a, const JsonObjectPtr& b) {
    return JsonUtil::Get<int32_t>(a, "round") > JsonUtil::Get<int32_t>(b, "round");
  });
  SetDatas(rounds);
  UIScrollList* list = Container.Get();
  if (!list) return;
  const engine::Panel* panel = list->gameObject()->GetComponentInParent<engine::Panel>();
  const int height = panel ? static_cast<int>(panel->ClipRegion().w) : 0;
  // Whole rows that fit: a height of 400 and an item size of 90 give 4. A missing panel or an item
  // size of 0 gives 0 instead of a division by zero.
  const size_t visible = list->ItemSize() > 0 ? static_cast<size_t>(std::max(0, height / list->ItemSize())) : 0;
  if (DragObject) DragObject->SetActive(visible < rounds.size());
  // Only the visible rows and two more are created, so with 4 visible and 10 rounds there are 6
  // row objects; the full set of rounds was handed to SetDatas above.
  for (size_t i = 0; i < rounds.size() && i < visible + 2; ++i) {
    if (mahjong::UIGameRound* row = GameHelper::CreateChild(list->gameObject(), Template.Get())) {
      row->SetData(this, rounds[i]);
    }
  }
  list->SortBasedOnScrollMovement();
  if (ScrollView) ScrollView->ResetPosition();
}

}  // namespace qemo
