/*
 * Runs the room dissolving vote window. SetWindowData fills the texts, the voters and the two
 * buttons from the voting context, and notes when the countdown began. While the window is
 * enabled, a store observer passes the viewing player's vote to OnSetButton, which switches
 * between the buttons and the countdown. Update rewrites the remaining seconds from the total and
 * start time that SetWindowData stored.
 */
#include "table_windows/ui_delete_room_window.h"

#include <string>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS UIDeleteRoomWindow

namespace qemo {

void UIDeleteRoomWindow::Bind(engine::ClassBinder<UIDeleteRoomWindow>& c) {
  c.Field("Title", &UIDeleteRoomWindow::Title)
      .Field("Content", &UIDeleteRoomWindow::Content)
      .Field("Players", &UIDeleteRoomWindow::Players)
      .Field("PlayerContainer", &UIDeleteRoomWindow::PlayerContainer)
      .Field("ButtonContainer", &UIDeleteRoomWindow::ButtonContainer)
      .Field("ButtonYes", &UIDeleteRoomWindow::ButtonYes)
      .Field("ButtonNo", &UIDeleteRoomWindow::ButtonNo)
      .Field("TimeRemainLabel", &UIDeleteRoomWindow::TimeRemainLabel)
      .Method("SetWindowData", &UIDeleteRoomWindow::SetWindowData);
}

int32_t UIDeleteRoomWindow::MaxPlayersCount() {
  PATCHABLE_STATIC(MaxPlayersCount);
  return BoardInfo::MaxPlayerCount();
}

void UIDeleteRoomWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // The callback captures this, so the registration must not outlive the window; OnDisable removes
  // it using the same owner.
  Store::Root()->Updated(this, BoardKeys::MY_VOTE, [this](Store*, ObserverCallbackEventArgs& e) { OnSetButton(e.Context.Json()); }, 0);
}

void UIDeleteRoomWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIDeleteRoomWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  _data = json ? json->Object() : nullptr;
  if (!_data) {
    engine::Log::Error("DeleteRoomWindow: the window data is no object");
    return;
  }
  if (const JsonArrayPtr info = JsonUtil::GetArray(_data, "info")) {
    // Either text may be missing: a list with one entry sets the title and leaves the content
    // alone.
    if (Title && !info->empty()) Title->SetText(DataUtil::ToText((*info)[0]));
    if (Content && info->size() > 1) Content->SetText(DataUtil::ToText((*info)[1]));
  }

  const JsonArrayPtr seats = Store::Root()->GetArray(StorePath::BOARD_PLAYERS);
  const size_t n = seats ? seats->size() : 0;
  for (size_t i = 0; i < Players.size(); ++i) {
    UIPlayerVote* voter = Players[i].target.Get();
    if (!voter) continue;
    const std::string key = BoardTree::SeatPath(i);
    // Voter i belongs to seat i. It takes part when the seat exists, its uid is at least 1 and its
    // vote is not -1; the other voters are hidden and not initialised.
    const bool takesPart = i < n && BoardRead::IntOf(Store::Root()->GetObj(key + ".uid")) >= 1 &&
                           BoardRead::IntOf(Store::Root()->GetObj(key + ".vote")) != -1;
    voter->gameObject()->SetActive(takesPart);
    if (takesPart) voter->Init(key);
  }
  if (PlayerContainer) PlayerContainer->Reposition();

  const std::string id = DataUtil::ToText(JsonUtil::Get<JsonValue>(_data, "id"));
  if (const JsonArrayPtr options = JsonUtil::GetArray(_data, "options")) {
    for (const JsonValue& entry : *options) {
      const JsonObjectPtr option = entry.Object();
      if (!option) continue;
      // Value 1 is the agreeing option; an option with another value goes to the refuse button.
      // Both buttons receive the same vote id.
      if (BoardRead::Int(option, "value") == 1) {
        if (ButtonYes) ButtonYes->SetData(id, option);
        // "auto" is the length of the countdown in seconds, and it runs from the moment this data
        // arrives, not from the player's vote. Zero means no countdown: the label is cleared here
        // and Update leaves it alone.
        _totalSecends = JsonUtil::Get<double>(option, "auto");
        if (_totalSecends != 0) _startTime = gameObject()->runtime().Now();
        else if (TimeRemainLabel) TimeRemainLabel->SetText("");
      } else if (ButtonNo) {
        ButtonNo->SetData(id, option);
      }
    }
  }
}

void UIDeleteRoomWindow::OnSetButton(const JsonValue& vote) {
  PATCHABLE_VOID(OnSetButton, vote);
  // Without a numeric vote the countdown is hidden and the buttons keep their state.
  if (!vote.IsNumber()) {
    if (TimeRemainLabel) TimeRemainLabel->gameObject()->SetActive(false);
    return;
  }
  const int32_t v = BoardRead::IntOf(vote);
  // Vote 0 means not voted yet: buttons shown, countdown hidden. Any other number, such as 1,
  // reverses both.
  if (ButtonContainer) ButtonContainer->SetActive(v == 0);
  if (TimeRemainLabel) TimeRemainLabel->gameObject()->SetActive(v != 0);
}

void UIDeleteRoomWindow::Update() {
  PATCHABLE_VOID(Update);
  // A zero total must stop here, or the text cleared by SetWindowData would be overwritten.
  if (!TimeRemainLabel || _totalSecends == 0) return;
  TimeRemainLabel->SetText(
      std::to_string(UIVoteButton::SecondsLeft(_totalSecends, _startTime, gameObject()->runtime().Now())));
}

}  // namespace qemo
