/*
 * Turns a JSON array of rounds into the score stream, then fills the side panels from the store.
 * SetWindowData does it in one pass: it sorts the rounds, hands the full list to the inherited
 * list code through SetDatas, and has CreateItem clone rows for the top of it. The player lines
 * and the config panel don't depend on the rounds, so they are filled even when the array is
 * missing or empty.
 */
#include "mahjong/hud/ui_result_stream_window.h"

#include <algorithm>
#include <string>

#include "board/board_info.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "board/player_stream_data.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/render/camera.h"
#include "engine/runtime/log.h"
#include "engine/widgets/panel.h"
#include "services/bridge.h"
#include "store/store.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIResultStreamWindow

namespace qemo::mahjong {

void UIResultStreamWindow::Bind(engine::ClassBinder<UIResultStreamWindow>& c) {
  c.Field("Players", &UIResultStreamWindow::Players)
      .Field("Template", &UIResultStreamWindow::Template)
      .Field("DragObject", &UIResultStreamWindow::DragObject)
      .Field("ConfigPanel", &UIResultStreamWindow::ConfigPanel)
      .Method("SetWindowData", &UIResultStreamWindow::SetWindowData)
      .Method("OnClickShare", &UIResultStreamWindow::OnClickShare);
}

void UIResultStreamWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  const JsonArrayPtr array = json ? json->Array() : nullptr;
  if (!array) engine::Log::Error("ResultStreamWindow: the window data is no array");
  std::vector<JsonObjectPtr> rounds;
  if (array) {
    for (const JsonValue& entry : *array) {
      if (JsonObjectPtr round = entry.Object()) rounds.push_back(round);
    }
  }
  // Equal round numbers keep the order they arrived in.
  std::stable_sort(rounds.begin(), rounds.end(), [](const JsonObjectPtr& a, const JsonObjectPtr& b) {
    return BoardRead::Int(a, "round") > BoardRead::Int(b, "round");
  });
  const size_t n = rounds.size();
  SetDatas(rounds);

  // The division rounds down: a clip height of 600 with items of 110 gives 5, so at most 7 rows
  // are made. Without a panel or a positive item size it stays 0, which leaves two rows at most
  // and avoids dividing by zero.
  size_t fit = 0;
  if (UIScrollList* list = Container.Get()) {
    const engine::Panel* panel = list->gameObject()->GetComponentInParent<engine::Panel>();
    const int height = panel ? static_cast<int>(panel->ClipRegion().w) : 0;
    fit = list->ItemSize() > 0 ? static_cast<size_t>(std::max(0, height / list->ItemSize())) : 0;
  }
  // Dragging is offered only when some round doesn't fit: 5 rounds with a fit of 5 leave it off.
  if (DragObject) DragObject->SetActive(fit < n);
  for (size_t i = 0; i < std::min(n, fit + 2); ++i) CreateItem(rounds[i]);
  // The list may have started before these rows existed.
  if (Container) Container->SortBasedOnScrollMovement();

  std::vector<JsonObjectPtr> seated;
  for (int i = 0; i < 4; ++i) {
    JsonObjectPtr player = Store::Root()->GetObject(BoardTree::SeatPath(i));
    if (player && BoardRead::Int(player, "uid") > 0) seated.push_back(player);
  }
  for (size_t k = 0; k < Players.size(); ++k) {
    UIPlayerStream* line = Players[k].Get();
    if (!line) continue;
    if (k < seated.size()) line->SetData(PlayerStreamData(seated[k]));
    else line->Clear();
  }
  if (UIConfigPanel* config = ConfigPanel.Get()) config->SetData(BoardInfo::Config());
}

UIGameRound* UIResultStreamWindow::CreateItem(const JsonObjectPtr& round) {
  PATCHABLE(CreateItem, round);
  if (!Container || !Template) return nullptr;
  UIGameRound* row = GameHelper::CreateChild(Container->gameObject(), Template.Get());
  if (row) row->SetData(this, round);
  return row;
}

void UIResultStreamWindow::OnClickShare() {
  PATCHABLE_VOID(OnClickShare);
  Bridge::Instance()->ShareImage(engine::Camera::Main(), {});
}

}  // namespace qemo::mahjong
