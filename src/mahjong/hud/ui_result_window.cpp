/*
 * Shows one finished round and decides what the main button does next. SetWindowData keeps the
 * round's JSON, gathers the seated players, fills the boards and then selects one, which leads
 * through the board's toggle to OnClickToggle and the detail pane. The boards must be filled
 * before that selection, because the pane takes its data from the chosen board. OnClickReady later
 * relies on the same stored JSON and player list to choose between leaving, the final result and
 * another round.
 */
#include "mahjong/hud/ui_result_window.h"

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/composite_format.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"
#include "mahjong/table/game_table_data.h"
#include "store/store.h"
#include "store/store_path.h"
#include "ui/windows/controller/ui_window_controller.h"

#define PATCH_CLASS UIResultWindow

namespace qemo::mahjong {

void UIResultWindow::Bind(engine::ClassBinder<UIResultWindow>& c) {
  c.Field("ButtonText", &UIResultWindow::ButtonText)
      .Field("Step", &UIResultWindow::Step)
      .Field("Players", &UIResultWindow::Players)
      .Field("DetailInfo", &UIResultWindow::DetailInfo)
      .Field("QuitButton", &UIResultWindow::QuitButton)
      .Method("SetWindowData", &UIResultWindow::SetWindowData)
      .Method("OnClickToggle", static_cast<void (UIResultWindow::*)()>(&UIResultWindow::OnClickToggle))
      .Method("OnClickReturn", &UIResultWindow::OnClickReturn)
      .Method("OnClickReady", &UIResultWindow::OnClickReady);
}

std::string UIResultWindow::RoomDate() {
  PATCHABLE_STATIC(RoomDate);
  // A timestamp outside the date range is logged and gives an empty string, so callers can still
  // build the rest of their text.
  try {
    return DataUtil::ParseDateTime(Store::Root()->GetDouble(BoardKeys::TIMESTAMP)).ToString("yyyy-MM-dd HH:mm");
  } catch (const std::out_of_range& e) {
    engine::Log::Error(std::string(BoardKeys::TIMESTAMP) + " is no date: " + e.what());
    return "";
  }
}

UIPlayerResultBoard* UIResultWindow::Board(size_t k) const {
  PATCHABLE(Board, k);
  return k < Players.size() ? Players[k].Get() : nullptr;
}

void UIResultWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  // Kept beyond this call because OnClickReady reads "gameOver" from it.
  _data = json ? json->Object() : nullptr;
  if (!_data) {
    engine::Log::Error("ResultWindow: the window data is no object");
    return;
  }
  // Rooms of other types get an empty title, which also clears whatever text the label held.
  if (Step) {
    std::string title;
    if (BoardInfo::RoomType() == BoardType::Private) {
      title = "[78CDAF]房间号：" + Store::Root()->GetString(BoardKeys::ID) + " [-][FFE38E]【" +
              std::to_string(BoardRead::Int(_data, "round")) + "/" +
              std::to_string(BoardRead::Int(_data, "totalRound")) + "局】[-] [78CDAF]" + RoomDate() + "[-]";
    }
    Step->SetText(title);
  }

  // Each board keeps the player's seat on the board: the melds count seats that way, empty
  // ones included.
  players.clear();
  // Runs parallel to players. With seats 0, 2 and 3 occupied, players has indexes 0 to 2 and seats
  // holds 0, 2, 3, so board 1 is told seat 2.
  std::vector<int32_t> seats;
  if (const JsonArrayPtr all = JsonUtil::GetArray(_data, "players")) {
    for (size_t i = 0; i < all->size(); ++i) {
      JsonObjectPtr player = (*all)[i].Object();
      if (!player || BoardRead::Int(player, "uid") == 0) continue;
      players.push_back(player);
      seats.push_back(static_cast<int32_t>(i));
    }
  }
  for (size_t k = 0; k < Players.size(); ++k) {
    UIPlayerResultBoard* board = Board(k);
    if (!board) continue;
    board->gameObject()->SetActive(k < players.size());
    if (k < players.size()) board->SetData(players[k], seats[k]);
  }

  // The loop goes on after a hit: when several players won, each is selected in turn and the last
  // in seat order comes last.
  bool anyWinner = false;
  for (size_t k = 0; k < players.size() && k < Players.size(); ++k) {
    if (JsonUtil::Get<bool>(JsonUtil::GetObject(players[k], "result"), "isWinner")) {
      anyWinner = true;
      Select(k);
    }
  }
  if (anyWinner) return;
  // The value players.size() means none chosen yet, so the first score is taken even when it is
  // negative. Scores of -8, -3, -3 choose index 0, then 1; the tie at 2 does not replace it.
  size_t best = players.size();
  int32_t top = 0;
  for (size_t k = 0; k < players.size() && k < Players.size(); ++k) {
    const int32_t score = BoardRead::Int(JsonUtil::GetObject(players[k], "result"), "score");
    if (best == players.size() || score > top) {
      best = k;
      top = score;
    }
  }
  if (best < players.size()) Select(best);
}

// Works through the board's toggle instead of filling the pane directly, so the marked board and
// the pane show the same player. A board without a toggle can't be selected.
void UIResultWindow::Select(size_t k) {
  PATCHABLE_VOID(Select, k);
  UIPlayerResultBoard* board = Board(k);
  engine::Toggle* toggle = board ? board->gameObject()->GetComponent<engine::Toggle>() : nullptr;
  if (!toggle) return;
  if (toggle->Value()) {
    OnClickToggle(toggle);  // already on: no change would be notified
    return;
  }
  toggle->Set(true, true);
}

void UIResultWindow::OnClickToggle() {
  PATCHABLE_VOID(OnClickToggle);
  OnClickToggle(engine::Toggle::Current());
}

void UIResultWindow::OnClickToggle(engine::Toggle* toggle) {
  PATCHABLE_VOID(OnClickToggle/1, toggle);
  // Toggles that have just gone off are ignored; the pane keeps its content until one that is on
  // replaces it.
  if (!toggle || !toggle->Value()) return;
  for (size_t k = 0; k < Players.size(); ++k) {
    UIPlayerResultBoard* board = Board(k);
    // The toggle sits on the board's own game object, the same place Select looks for it, so
    // comparing game objects finds the board.
    if (!board || board->gameObject() != toggle->gameObject()) continue;
    if (board->Data() && DetailInfo) DetailInfo->SetData(board->Data());
    return;
  }
}

void UIResultWindow::Start() {
  PATCHABLE_VOID(Start);
  const bool isPrivate = BoardInfo::RoomType() == BoardType::Private;
  if (ButtonText) {
    // Replay is tested first, as in OnClickReady, so a replayed private round offers to leave
    // whatever its room's state.
    if (BoardInfo::IsReplay()) ButtonText->SetText(LEAVE_TEXT);
    else if (isPrivate && Store::Root()->GetBool(BoardKeys::GAME_OVER)) ButtonText->SetText(FINAL_TEXT);
    else ButtonText->SetText(CONTINUE_TEXT);
  }
  if (QuitButton) QuitButton->SetActive(!isPrivate);
}

void UIResultWindow::OnClickReturn() {
  PATCHABLE_VOID(OnClickReturn);
  Do(StorePath::USER_GO_BACK_LOBBY);
}

void UIResultWindow::OnClickReady() {
  PATCHABLE_VOID(OnClickReady);
  // Latched before the branches, so a second press can't send another leave, join or ready request
  // or open a second window. Nothing in this class clears it.
  if (_isClicked) return;
  _isClicked = true;
  const BoardType type = BoardInfo::RoomType();
  if (BoardInfo::IsReplay()) {
    Store::Root()->Do(BoardKeys::LEAVE);
    return;
  }
  if (type == BoardType::Private && JsonUtil::Get<bool>(_data, "gameOver")) {
    // Passes on just the seated players collected by SetWindowData, in the array form the final
    // window reads. The branch returns before the HideWindow message at the end.
    JsonArrayPtr shown = MakeArray();
    for (const JsonObjectPtr& player : players) shown->push_back(JsonValue(player));
    UIWindowController::CreateWindow(FINAL_RESULT_WINDOW, UIWindowState::Show, JsonValue(shown));
    return;
  }
  // The table is reset before the ready or join request goes out. A private room keeps its players
  // and only signals ready, while other rooms send a new join request, with type 2 for Gold and 3
  // for the rest.
  Do(GameTableData::ON_RESET_TABLE);
  if (type == BoardType::Private) {
    Do(GameTableData::ON_CLICK_READY);
  } else {
    Store::Root()->Do(StorePath::BOARD_JOIN_ROOM, MakeObject({{"type", type == BoardType::Gold ? 2 : 3}}));
  }
  // The next round is played at the table, which takes no tile while a window is open.
  engine::SendMessage(gameObject(), "HideWindow", {}, false);
}

}  // namespace qemo::mahjong
