/*
 * Shows the player at one seat and sends the command to kick them. The window data is just a seat
 * index; SetWindowData keeps it in _index, and Seat turns it into the store path from which both
 * the display and the click read. SetWindowData must therefore have accepted an index before
 * OnClickKick can act on the intended seat.
 */
#include "table_windows/ui_kick_user_window.h"

#include <string>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "store/store.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIKickUserWindow

namespace qemo {

void UIKickUserWindow::Bind(engine::ClassBinder<UIKickUserWindow>& c) {
  c.Field("Nickname", &UIKickUserWindow::Nickname)
      .Field("UID", &UIKickUserWindow::UID)
      .Field("Avatar", &UIKickUserWindow::Avatar)
      .Field("Position", &UIKickUserWindow::Position)
      .Field("RoomOwner", &UIKickUserWindow::RoomOwner)
      .Field("Button", &UIKickUserWindow::Button)
      .Method("SetWindowData", &UIKickUserWindow::SetWindowData)
      .Method("OnClickKick", &UIKickUserWindow::OnClickKick);
}

std::string UIKickUserWindow::Seat() const {
  PATCHABLE(Seat);
  return BoardTree::SeatPath(_index);
}

void UIKickUserWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  if (!json || !json->IsNumber()) {
    engine::Log::Error("KickUserWindow: the window data is no seat index");
    return;
  }
  // Must be set before Seat() is called below, which builds its path from it.
  _index = BoardRead::IntOf(*json);
  Store* root = Store::Root();
  const std::string p = Seat();
  if (UID) UID->SetText(std::to_string(BoardRead::IntOf(root->GetObj(p + ".uid"))));
  if (Nickname) Nickname->SetText(root->GetString(p + ".nickname"));
  if (Avatar) GameHelper::SetTexture(Avatar.Get(), root->GetString(p + ".portrait"));
  if (Position) Position->SetText(DataUtil::ToText(root->GetObj(p + ".info[0]")));
  if (RoomOwner) RoomOwner->SetActive(root->GetBool(p + ".isOwner"));
  // Kicking is offered in private rooms only, and not while a replay is shown.
  if (Button) Button->SetActive(BoardInfo::RoomType() == BoardType::Private && !BoardInfo::IsReplay());
}

void UIKickUserWindow::OnClickKick() {
  PATCHABLE_VOID(OnClickKick);
  Store* store = RequireStore();
  // The uid is read again at the click, because the seat may have emptied since the window was
  // filled; uid 0 sends nothing.
  if (!store || BoardRead::IntOf(store->GetObj(Seat() + ".uid")) == 0) return;
  // The command names the seat by its index, not the player by uid.
  Store::Root()->Do(BoardKeys::KICK, MakeObject({{"index", _index}}));
}

}  // namespace qemo
