/*
 * Builds the tiles of one meld, changes its kind as it grows, and tints the tiles that match a
 * selected face. AddAction comes first, since it sets Type and fills MjList, which the other
 * methods read; from there Type can go from Peng to PengGang and then to QiangGang. While enabled,
 * the component also listens to SelectCard, whose two events set and clear the tint.
 */
#include "mahjong/table/mahjong_action_container.h"

#include "board/board_info.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "mahjong/rules/table_cards.h"
#include "mahjong/table/mahjong_creater.h"
#include "mahjong/table/select_card.h"

#define PATCH_CLASS MahjongActionContainer

namespace qemo::mahjong {

using MjState = MahjongView::MjState;

void MahjongActionContainer::AddAction(int32_t id, ActionType type, const std::vector<Card>& cards, int32_t backIndex) {
  PATCHABLE_VOID(AddAction, id, type, cards, backIndex);
  Type = type;
  ID = id;
  // Counts the tiles made, not the cards given, so a tile that cannot be made leaves no gap. With
  // the default CellSize, i = 2 lands at x 0.056, y 0 and i = 3 at x 0.028, y 0.02.
  int32_t i = 0;
  for (const Card& card : cards) {
    const MjState pose = type == ActionType::AnGang ? MjState::Back : MjState::Front;
    MahjongView* view = MahjongCreater::CreateMahjongView(card, gameObject(), pose, "");
    if (!view) continue;
    const float x = i < 3 ? static_cast<float>(i) * CellSize.x : CellSize.x;
    view->gameObject()->SetLocalPosition({x, CellSize.y * static_cast<float>(i / 3), 0});
    MjList.emplace_back(view);
    if (type == ActionType::AnGang) {
      if (i == 3 && (BoardInfo::IsReplay() || IsMe)) view->SetMahjongState(MjState::Front);
    } else if (i + 1 == backIndex) {
      view->SetMahjongState(MjState::Back);
    }
    ++i;
  }
  // Three tiles wide for a kong too, as its fourth tile lies on top.
  if (!MjList.empty() && MjList.front()) Width = 3 * MjList.front()->Width();
}

void MahjongActionContainer::SetPengGang(const Card& card) {
  PATCHABLE_VOID(SetPengGang, card);
  if (Type != ActionType::Peng) return;
  Type = ActionType::PengGang;
  MahjongView* view = MahjongCreater::CreateMahjongView(card, gameObject(), MjState::Front, "");
  if (!view) return;
  view->gameObject()->SetLocalPosition({CellSize.x, CellSize.y, 0});
  MjList.emplace_back(view);
}

void MahjongActionContainer::SetQiangGang() {
  PATCHABLE_VOID(SetQiangGang);
  if (Type != ActionType::PengGang) return;
  Type = ActionType::QiangGang;
  if (!MjList.empty() && MjList.back()) MjList.back()->gameObject()->SetActive(false);
}

void MahjongActionContainer::MarkCard(std::optional<int32_t> code) {
  PATCHABLE_VOID(MarkCard, code);
  for (const auto& view : MjList) {
    // The last digit of the id is ignored: 113 and 111 both give 11. Without a code every tile is
    // unmarked.
    if (view) view->MarkMahjong(code && view->Code() / 10 == *code / 10);
  }
}

void MahjongActionContainer::ResetCard(const Card& card) {
  PATCHABLE_VOID(ResetCard, card);
  // The card is not looked at: whichever tile goes out, the tint goes.
  MarkCard(std::nullopt);
}

void MahjongActionContainer::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Both callbacks hold a raw this, so OnDisable must drop them by the ids kept here.
  _selectedSubscription = SelectCard::OnSelectedCard().Subscribe([this](std::optional<int32_t> code) { MarkCard(code); });
  _outSubscription = SelectCard::OnOutCard().Subscribe([this](const Card& card) { ResetCard(card); });
}

void MahjongActionContainer::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  SelectCard::OnSelectedCard().Unsubscribe(_selectedSubscription);
  SelectCard::OnOutCard().Unsubscribe(_outSubscription);
}

}  // namespace qemo::mahjong
