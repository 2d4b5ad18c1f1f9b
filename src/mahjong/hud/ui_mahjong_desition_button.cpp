/*
 * Collects the declarations of one kind and turns a tap into an answer, or into choice buttons on
 * the board. AddData only appends, so ClearData has to run before the declarations of a new
 * decision are added.
 */
#include "mahjong/hud/ui_mahjong_desition_button.h"

#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "mahjong/hud/ui_mahjong_action_board.h"

#define PATCH_CLASS UIMahjongDesitionButton

namespace qemo::mahjong {

void UIMahjongDesitionButton::Bind(engine::ClassBinder<UIMahjongDesitionButton>& c) {
  c.Field("Board", &UIMahjongDesitionButton::Board).Method("OnClick", &UIMahjongDesitionButton::OnClick);
}

void UIMahjongDesitionButton::AddData(const JsonObjectPtr& declaration) {
  PATCHABLE_VOID(AddData, declaration);
  _data.push_back(declaration);
}

void UIMahjongDesitionButton::ClearData() {
  PATCHABLE_VOID(ClearData);
  _data.clear();
}

void UIMahjongDesitionButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  UIMahjongActionBoard* board = Board.Get();
  // Tested before the choice row opens as well, so a replay or a taken-over seat gets no choices.
  if (!board || _data.empty() || !UIMahjongActionBoard::TakesActions()) return;
  if (_data.size() > 1) {
    board->ShowChildren(_data);
    return;
  }
  board->Declare(BoardRead::Int(_data.front(), "id"));
}

}  // namespace qemo::mahjong
