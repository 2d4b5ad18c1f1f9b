/*
 * Turns one meld object into a row of tile widgets. SetData stores the ids, works out the kind and
 * the direction of the claim, then either shows a single winning tile or walks the slots and picks
 * hidden, back or face for each. It turns slots off but never on, which is why it needs a fresh
 * row; SetPengGang is the step that switches the fourth slot on later.
 */
#include "mahjong/hud/ui_fixed_mahjong.h"

#include <string>

#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/widgets/sprite.h"
#include "mahjong/rules/meld_code.h"
#include "mahjong/rules/table_cards.h"

#define PATCH_CLASS UIFixedMahjong

namespace qemo::mahjong {

void UIFixedMahjong::Bind(engine::ClassBinder<UIFixedMahjong>& c) { c.Field("Mahjong", &UIFixedMahjong::Mahjong); }

void UIFixedMahjong::ShowFace(UIMahjong* tile, int32_t id) {
  PATCHABLE_STATIC_VOID(ShowFace, tile, id);
  if (!tile) return;
  if (engine::Sprite* bg = tile->BG.Get()) bg->SetSpriteName(FACE_BACKGROUND);
  if (engine::Sprite* view = tile->View.Get()) view->gameObject()->SetActive(true);
  tile->SetData(id);
}

void UIFixedMahjong::ShowBack(UIMahjong* tile) {
  PATCHABLE_STATIC_VOID(ShowBack, tile);
  if (!tile) return;
  if (engine::Sprite* bg = tile->BG.Get()) bg->SetSpriteName(BACK_BACKGROUND);
  if (engine::Sprite* view = tile->View.Get()) view->gameObject()->SetActive(false);
}

UIMahjong* UIFixedMahjong::Slot(int32_t i) const {
  PATCHABLE(Slot, i);
  // The sign is tested before the cast, since a negative index would become a huge size_t. A
  // template with too few tiles yields null, which the callers skip.
  return i >= 0 && static_cast<size_t>(i) < Mahjong.size() ? Mahjong[static_cast<size_t>(i)].Get() : nullptr;
}

// Computes (index - originIndex) modulo 4, raising the origin by fours first so that the remainder
// cannot be negative. Index 2 with origin 1 gives o = 5, d = 3 and slot 1; index 0 with origin 1
// gives d = 1 and slot 3.
int32_t UIFixedMahjong::ComputerVic(int32_t index, int32_t originIndex) {
  PATCHABLE_STATIC(ComputerVic, index, originIndex);
  int32_t o = originIndex;
  while (o < index) o += 4;
  const int32_t d = (o - index) % 4;
  return d == 0 ? 0 : 4 - d;
}

UIFixedMahjong::ActionType UIFixedMahjong::KindOf(int32_t type) {
  PATCHABLE_STATIC(KindOf, type);
  switch (MeldCode::Decode(type)) {
    case MeldCode::Kind::Pung: return ActionType::Peng;
    case MeldCode::Kind::ConcealedKong: return ActionType::AnGang;
    case MeldCode::Kind::ExposedKong: return ActionType::Gang;
    case MeldCode::Kind::AddedKong: return ActionType::PengGang;
    case MeldCode::Kind::Win: return ActionType::Hu;
    case MeldCode::Kind::RobbedKong: return ActionType::QiangGang;
    default: return ActionType::Chi;  // chows, other kongs, other codes
  }
}

void UIFixedMahjong::SetData(const JsonObjectPtr& meld, int32_t seatIndex) {
  PATCHABLE_VOID(SetData, meld, seatIndex);
  Cards.clear();
  _ids.clear();
  const std::string melds = BoardTree::SeatPath(seatIndex) + ".melds";
  _ids = TableCards::Ids(JsonUtil::GetArray(meld, "cards"), TableCards::Where(melds, "cards"));
  for (int32_t id : _ids) Cards.emplace_back(id);
  const int32_t claimed =
      TableCards::Id(JsonUtil::Get<JsonValue>(meld, "card"), TableCards::Where(melds, "card")).value_or(0);
  const int32_t vic = ComputerVic(seatIndex, BoardRead::Int(meld, "originIndex"));
  Type = KindOf(BoardRead::Int(meld, "type"));

  if (Type == ActionType::Hu) {
    ShowFace(Slot(0), claimed);
    for (int32_t i = 1; i < SLOT_COUNT; ++i) {
      if (UIMahjong* slot = Slot(i)) slot->gameObject()->SetActive(false);
    }
    return;
  }
  for (int32_t i = 0; i < SLOT_COUNT; ++i) {
    UIMahjong* slot = Slot(i);
    if (!slot) continue;
    // With three ids slot 3 is hidden; a QiangGang hides it even when four ids came.
    const bool hidden = static_cast<size_t>(i) >= _ids.size() || (Type == ActionType::QiangGang && i == 3);
    if (hidden) {
      slot->gameObject()->SetActive(false);
      continue;
    }
    const int32_t id = _ids[static_cast<size_t>(i)];
    // An AnGang leaves only its fourth tile face up. For other kinds a vic of 0 compares i with
    // -1, so no tile is turned.
    const bool back = Type == ActionType::AnGang ? i < 3 : i == vic - 1;
    if (back) ShowBack(slot);
    else ShowFace(slot, id);
  }
}

void UIFixedMahjong::SetPengGang(int32_t code) {
  PATCHABLE_VOID(SetPengGang, code);
  // Type leaves Peng here, so a repeated call does nothing. Cards and _ids keep what SetData
  // stored.
  if (Type != ActionType::Peng) return;
  Type = ActionType::PengGang;
  if (UIMahjong* slot = Slot(3)) {
    slot->gameObject()->SetActive(true);
    ShowFace(slot, code);
  }
}

}  // namespace qemo::mahjong
