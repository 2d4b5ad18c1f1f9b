/*
 * Shows the tiles of one alternative and keeps its id for the tap. SetData has to run before
 * OnClick can send anything, since it also supplies the board.
 */
#include "mahjong/hud/ui_mahjong_desition_child_button.h"

#include <string>

#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "mahjong/hud/ui_mahjong_action_board.h"
#include "mahjong/rules/table_cards.h"

#define PATCH_CLASS UIMahjongDesitionChildButton

namespace qemo::mahjong {

void UIMahjongDesitionChildButton::Bind(engine::ClassBinder<UIMahjongDesitionChildButton>& c) {
  c.Field("Container", &UIMahjongDesitionChildButton::Container)
      .Field("CardsView", &UIMahjongDesitionChildButton::CardsView)
      .Method("OnClick", &UIMahjongDesitionChildButton::OnClick);
}

void UIMahjongDesitionChildButton::SetData(const JsonObjectPtr& declaration, UIMahjongActionBoard* board) {
  PATCHABLE_VOID(SetData, declaration, board);
  _board = board;
  _id = BoardRead::Int(declaration, "id");
  const std::vector<int32_t> cards = TableCards::Ids(JsonUtil::GetArray(declaration, "cards"),
                                                     TableCards::Where(BoardKeys::DECIDING, "declarations.cards"));
  const size_t count = cards.size();
  for (size_t i = 0; i < CardsView.size(); ++i) {
    engine::Sprite* sprite = CardsView[i].Get();
    if (!sprite) continue;
    // Frames left over are hidden and not switched on again here, so SetData expects a fresh
    // button. Cards beyond the last slot are not shown.
    if (i < count) {
      // The sprite goes by the id without its last digit: id 123 gives "card_12".
      sprite->SetSpriteName("card_" + std::to_string(cards[i] / 10));
    } else if (engine::GameObject* frame = sprite->gameObject()->Parent()) {
      frame->SetActive(false);
    }
  }
  // Laid out last, once the unused frames are hidden.
  if (engine::Grid* grid = Container.Get()) grid->Reposition();
}

void UIMahjongDesitionChildButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  UIMahjongActionBoard* board = _board.Get();
  if (!board || !UIMahjongActionBoard::TakesActions()) return;
  board->Declare(_id);
}

}  // namespace qemo::mahjong
